// What a compiled XML Schema allows as a child of an element at one place, found the way
// libxml2's validator would meet that place: walking down from the root element, each element's
// declaration is the one its parent's content automaton hands over for it (local declarations,
// references, substitution-group members and wildcard matches alike), `xsi:type` on the way
// taken into account; at the parent, its element children before the place are replayed and
// the automaton says what may come next.
//
// Rules (the contract of the completions built on this walk):
//   - Document node as parent: every global element declaration that is not abstract.
//   - Root element: the global declaration of its name; an element its parent's automaton
//     refuses at its place falls back to the global declaration of its name (its content is
//     still worth completing); an element matched by a skip wildcard, or by a lax one without a
//     declaration, has no known content: nothing is offered inside it.
//   - `xsi:type` on an element (a QName resolved against the element's namespaces) replaces its
//     declared type when the schema defines that type.
//   - Character content: one candidate without declaration, listed first, when the parent's
//     type is mixed, has simple content, is a simple type, or is xs:anyType.
//   - Element content: the children before the place are replayed up to the first one the
//     model refuses (invalid children before the place: candidates from the last good state);
//     a name is a candidate when the automaton accepts it there. Wildcards offer the global
//     declarations they accept (not abstract). Abstract declarations (substitution-group heads)
//     are never offered; their members are.
//   - Place::BeforeNext (a new element inserted before `next`, or at the end when `next` is
//     null): candidates after which the element children from `next` on are still accepted;
//     when no candidate lets them through (they are already broken), all candidates.
//     Place::AtNext (the place `next` itself stands at, `next` left out): every candidate
//     there, whatever follows; the candidate with `next`'s name takes `next`'s own xsi:type.
//     Children are element nodes only: text, comments, PIs and entity references are skipped.
//   - Order: character content first, then declarations sorted by schema document (main
//     document first, then by URL), then line, name and namespace; each (name, namespace)
//     once.
//
// Uses SchemaComponents (mirrored import buckets): only once SchemaCompletions::isAvailable().
// Read-only on the schema and the tree; one walk per thread. Cost: the children before the
// place are replayed once per candidate (an automaton step each).
#pragma once

#include "platform/libxml/SchemaComponents.h"
#include "platform/libxml/SchemaContentReplay.h"

#include <libxml/tree.h>

#include <vector>

namespace platform::libxml {

// How the schema sees one element of a document.
struct SchemaElementBinding {
    xmlSchemaElementPtr declaration = nullptr;  // null: no declaration (unknown, or matched by a wildcard)
    xmlSchemaTypePtr type = nullptr;            // the type governing its content; null: not known
};

// One thing that may stand at the place.
struct SchemaCandidate {
    xmlSchemaElementPtr declaration = nullptr;  // null: character content
    xmlSchemaTypePtr type = nullptr;            // the element's type (its attributes come from it)
};

class SchemaCompletionWalk {
public:
    enum class Place { BeforeNext, AtNext };

    // `components` must outlive the walk.
    explicit SchemaCompletionWalk(const SchemaComponents& components);

    // Candidates as a child of `parent` (an element or the document node) at the place of
    // `next` (a child of `parent`, or null for the end). Empty when `next` is not a child of
    // `parent` or nothing is known of the parent.
    std::vector<SchemaCandidate> candidates(xmlNodePtr parent, xmlNodePtr next, Place place) const;

    // The declaration and type of an element of a document.
    SchemaElementBinding bindingOf(xmlNodePtr element) const;

private:
    SchemaElementBinding rootBinding(xmlNodePtr root) const;
    SchemaElementBinding childBinding(const SchemaElementBinding& parent, xmlNodePtr parentNode, xmlNodePtr child) const;
    SchemaElementBinding declaredBinding(xmlSchemaElementPtr declaration, xmlNodePtr element) const;
    xmlSchemaTypePtr xsiTypeOf(xmlNodePtr element) const;

    std::vector<SchemaCandidate> globalCandidates() const;
    std::vector<SchemaCandidate> automatonCandidates(xmlSchemaTypePtr type, xmlNodePtr parent, xmlNodePtr next,
                                                     Place place) const;

    const SchemaComponents& m_components;
};

}  // namespace platform::libxml
