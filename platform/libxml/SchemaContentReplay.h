// One run of a complex type's compiled content automaton (`xmlSchemaType.contModel`) over the
// element children of an element, as libxml2's validator runs it: each child pushed as
// "local name" and namespace, the declaration (or wildcard) of the transition taken handed
// over by the automaton's callback.
//
// Only public API (xmlregexp.h). Read-only on the automaton; one object per thread.
#pragma once

#include <libxml/xmlregexp.h>

#include <vector>

namespace platform::libxml {

// An element child's name as the automaton sees it.
struct SchemaElementName {
    const xmlChar* localName = nullptr;
    const xmlChar* namespaceURI = nullptr;  // null: no namespace
};

class SchemaContentReplay {
public:
    // `contentModel` must outlive the replay.
    explicit SchemaContentReplay(xmlRegexpPtr contentModel);
    ~SchemaContentReplay();
    SchemaContentReplay(const SchemaContentReplay&) = delete;
    SchemaContentReplay& operator=(const SchemaContentReplay&) = delete;

    // Pushes one element; false when the model refuses it (the replay is then spent: every
    // later push is refused).
    bool push(const SchemaElementName& name);
    // Pushes names in order; answers how many were accepted before the first refusal.
    size_t pushAll(const std::vector<SchemaElementName>& names);

    // The component on the transition the last accepted push took: an xmlSchemaElement
    // (`type` XML_SCHEMA_TYPE_ELEMENT) or an xmlSchemaWildcard (XML_SCHEMA_TYPE_ANY); null when
    // the automaton carried none.
    void* lastTransitionData() const { return m_lastData; }

    // What the automaton offers next from where the replay stands: "local" or "local|namespace"
    // for elements; wildcards as "*", "*|namespace" or "not …" (a negated namespace). Texts
    // belong to the automaton. Only the current state's transitions: with counted particles an
    // offered name may still be refused (push to check). Empty after a refusal.
    std::vector<const xmlChar*> nextValues() const;

private:
    static void onTransition(xmlRegExecCtxtPtr, const xmlChar*, void* transitionData, void* inputData);

    xmlRegExecCtxtPtr m_exec = nullptr;
    void* m_lastData = nullptr;
    bool m_refused = false;
};

}  // namespace platform::libxml
