/*
 * Finds what may stand at a place in a document by replaying element names through libxml2's
 * compiled content models. The path from the root down to the parent is bound first, each step
 * giving an element its declaration and type, since a child's declaration can depend on its
 * parent's model. The parent's type then decides whether character data, the global elements or
 * the names its automaton accepts are offered. Names are judged by pushing them into a replay, so
 * the answer is libxml2's own. The methods are const and share only the schema components.
 */
#include "platform/libxml/SchemaCompletionWalk.h"

#include <libxml/xmlschemastypes.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace platform::libxml {

namespace {

const xmlChar* const XSINamespace = reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema-instance");

// The strings are borrowed from the tree, so the name is good only while the node lives. An
// element without a namespace gets a null URI.
SchemaElementName nameOfElement(xmlNodePtr element)
{
    return {element->name, element->ns ? element->ns->href : nullptr};
}

bool isAnyType(xmlSchemaTypePtr type)
{
    return type->builtInType == XML_SCHEMAS_ANYTYPE;
}

bool takesCharacters(xmlSchemaTypePtr type)
{
    return isAnyType(type) || type->contentType == XML_SCHEMA_CONTENT_MIXED
           || type->contentType == XML_SCHEMA_CONTENT_SIMPLE || type->contentType == XML_SCHEMA_CONTENT_BASIC;
}

// Callers hand contModel to a replay right after this test, so the null check here is what keeps a
// type without an automaton away from it.
bool takesElements(xmlSchemaTypePtr type)
{
    return type->type == XML_SCHEMA_TYPE_COMPLEX && type->contModel
           && (type->contentType == XML_SCHEMA_CONTENT_ELEMENTS || type->contentType == XML_SCHEMA_CONTENT_MIXED);
}

bool isAbstract(xmlSchemaElementPtr declaration)
{
    return declaration->flags & XML_SCHEMAS_ELEM_ABSTRACT;
}

// The element children of `parent` before `next` and from `next` on (all before when `next` is
// null).
void splitElementChildren(xmlNodePtr parent, xmlNodePtr next, std::vector<SchemaElementName>& before,
                          std::vector<SchemaElementName>& from)
{
    bool reachedNext = false;
    // The boundary may be any kind of node: for the children a, text, b with the text as next, a
    // goes to before and b to from.
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        reachedNext = reachedNext || child == next;
        if (child->type == XML_ELEMENT_NODE)
            (reachedNext ? from : before).push_back(nameOfElement(child));
    }
}

// A name the automaton offers ("local" or "local|namespace"), split for pushing: a namespace
// must be pushed apart, or libxml2 never matches it against a negated wildcard.
struct OfferedName {
    std::string localName;
    std::string namespaceURI;
    bool hasNamespace = false;

    // The pointers lead into this object's own strings, so it must outlive the push that uses
    // them.
    SchemaElementName name() const
    {
        return {reinterpret_cast<const xmlChar*>(localName.c_str()),
                hasNamespace ? reinterpret_cast<const xmlChar*>(namespaceURI.c_str()) : nullptr};
    }
};

// Wildcard entries are patterns and cannot be pushed as names; the names they would admit are
// tried from the schema's own lists instead.
bool isWildcardValue(const xmlChar* value)
{
    return value[0] == '*' || std::strncmp(reinterpret_cast<const char*>(value), "not ", 4) == 0;
}

OfferedName offeredName(const xmlChar* value)
{
    const std::string text(reinterpret_cast<const char*>(value));
    // "item|urn:x" becomes the name item in urn:x; a plain "item" is pushed with a null namespace.
    const size_t separator = text.find('|');  // libxml2's XML_REG_STRING_SEPARATOR
    if (separator == std::string::npos)
        return {text, {}, false};
    return {text.substr(0, separator), text.substr(separator + 1), true};
}

// A replay standing where `names` lead, or, when the model refuses one of them, where the
// names before it lead (the last good state); `accepted` tells how many were taken.
std::unique_ptr<SchemaContentReplay> replayToLastGoodState(xmlRegexpPtr model, const std::vector<SchemaElementName>& names,
                                                           size_t& accepted)
{
    auto replay = std::make_unique<SchemaContentReplay>(model);
    accepted = replay->pushAll(names);
    if (accepted < names.size()) {
        // A replay that has refused a name is not used further, so a new one takes the accepted
        // names again. For a, b, x, c with x refused, accepted is 2 and the new replay stands
        // after b; c is not tried.
        replay = std::make_unique<SchemaContentReplay>(model);
        replay->pushAll(std::vector<SchemaElementName>(names.begin(), names.begin() + long(accepted)));
    }
    return replay;
}

}  // namespace

SchemaCompletionWalk::SchemaCompletionWalk(const SchemaComponents& components)
    : m_components(components)
{
}

// ---- Bindings ---------------------------------------------------------------------------------

xmlSchemaTypePtr SchemaCompletionWalk::xsiTypeOf(xmlNodePtr element) const
{
    xmlChar* value = xmlGetNsProp(element, reinterpret_cast<const xmlChar*>("type"), XSINamespace);
    if (!value)
        return nullptr;
    xmlChar* prefix = nullptr;
    // For a name without a prefix xmlSplitQName2 returns null and leaves prefix null: the whole
    // value is then the local name, and xmlSearchNs looks for the default namespace.
    const xmlChar* localName = xmlSplitQName2(value, &prefix);
    const xmlNsPtr ns = xmlSearchNs(element->doc, element, prefix);
    xmlSchemaTypePtr type = nullptr;
    // A prefix that is not declared names no type. An unprefixed name is still looked up when no
    // default namespace is in scope, with a null URI.
    if (!prefix || ns)
        type = m_components.globalType(localName ? localName : value, ns ? ns->href : nullptr);
    if (localName)
        xmlFree(const_cast<xmlChar*>(localName));
    if (prefix)
        xmlFree(prefix);
    xmlFree(value);
    return type;
}

// A known xsi:type replaces the declared type, and gives a type even when there is no declaration;
// an unknown one leaves the declared type standing.
SchemaElementBinding SchemaCompletionWalk::declaredBinding(xmlSchemaElementPtr declaration, xmlNodePtr element) const
{
    SchemaElementBinding binding;
    binding.declaration = declaration;
    binding.type = declaration ? declaration->subtypes : nullptr;
    if (xmlSchemaTypePtr xsiType = xsiTypeOf(element))
        binding.type = xsiType;
    return binding;
}

SchemaElementBinding SchemaCompletionWalk::rootBinding(xmlNodePtr root) const
{
    const SchemaElementName name = nameOfElement(root);
    return declaredBinding(m_components.globalElement(name.localName, name.namespaceURI), root);
}

// The parent's model is replayed over the siblings before the child, then the child's name is
// pushed; the component on the transition taken says which declaration applies. This way a local
// element gets its local declaration even when a global one has the same name.
SchemaElementBinding SchemaCompletionWalk::childBinding(const SchemaElementBinding& parent, xmlNodePtr parentNode,
                                                        xmlNodePtr child) const
{
    const SchemaElementName name = nameOfElement(child);
    xmlSchemaElementPtr global = m_components.globalElement(name.localName, name.namespaceURI);
    if (!parent.type)
        return {};
    if (isAnyType(parent.type)) {
        // libxml2 gives xs:anyType no automaton: a lax wildcard over every global element.
        SchemaElementBinding binding = declaredBinding(global, child);
        // A child unknown to the schema is itself taken as xs:anyType, so the descent can go on
        // below it.
        if (!binding.type)
            binding.type = xmlSchemaGetBuiltInType(XML_SCHEMAS_ANYTYPE);
        return binding;
    }
    if (!takesElements(parent.type))
        return {};
    std::vector<SchemaElementName> before;
    std::vector<SchemaElementName> from;
    splitElementChildren(parentNode, child, before, from);
    size_t accepted = 0;
    const auto replay = replayToLastGoodState(parent.type->contModel, before, accepted);
    if (replay->push(name)) {
        // The component is an element declaration or a wildcard. Both structures begin with their
        // type tag, so it is read before deciding which one this is.
        const auto* component = static_cast<const xmlSchemaElement*>(replay->lastTransitionData());
        if (component && component->type == XML_SCHEMA_TYPE_ELEMENT)
            return declaredBinding(const_cast<xmlSchemaElementPtr>(component), child);
        if (component && component->type == XML_SCHEMA_TYPE_ANY) {
            const auto* wildcard = reinterpret_cast<const xmlSchemaWildcard*>(component);
            // Skipped content is not checked against declarations, so the child stays unbound,
            // which ends the descent in bindingOf().
            if (wildcard->processContents == XML_SCHEMAS_ANY_SKIP)
                return {};
            return declaredBinding(global, child);  // strict and lax: the global declaration, if any
        }
        return {};
    }
    // Refused at its place: libxml2 would not look inside; its name's global declaration still
    // says what its content may be.
    return global ? declaredBinding(global, child) : SchemaElementBinding();
}

// Collects the ancestors from the element upwards, reverses them and binds from the root down: b,
// a, root becomes root, a, b. The descent stops at the first element without a type, and that
// typeless binding is the result.
SchemaElementBinding SchemaCompletionWalk::bindingOf(xmlNodePtr element) const
{
    std::vector<xmlNodePtr> chain;
    for (xmlNodePtr node = element; node && node->type == XML_ELEMENT_NODE; node = node->parent)
        chain.push_back(node);
    if (chain.empty())
        return {};
    std::reverse(chain.begin(), chain.end());
    SchemaElementBinding binding = rootBinding(chain.front());
    for (size_t i = 1; i < chain.size() && binding.type; ++i)
        binding = childBinding(binding, chain[i - 1], chain[i]);
    return binding;
}

}  // namespace platform::libxml

// ---- Candidates -------------------------------------------------------------------------------

namespace platform::libxml {

namespace {

struct TriedCandidate {
    SchemaCandidate candidate;
    bool followersAccepted = false;  // the element children from `next` on still fit after it
};

// xmlStrEqual takes two null pointers as equal, so two declarations without a namespace can match.
bool sameDeclarationName(xmlSchemaElementPtr a, xmlSchemaElementPtr b)
{
    return xmlStrEqual(a->name, b->name) && xmlStrEqual(a->targetNamespace, b->targetNamespace);
}

}  // namespace

std::vector<SchemaCandidate> SchemaCompletionWalk::globalCandidates() const
{
    std::vector<SchemaCandidate> candidates;
    for (const xmlSchemaElementPtr declaration : m_components.instantiableGlobalElements())
        candidates.push_back({declaration, declaration->subtypes});
    return candidates;
}

// Replays the children before the place, tries each known name there, and keeps those after which
// the following children still fit. In a model of a, optional b, c, with a before and c after, b
// is kept because c can follow it, while a second c is dropped.
std::vector<SchemaCandidate> SchemaCompletionWalk::automatonCandidates(xmlSchemaTypePtr type, xmlNodePtr parent,
                                                                       xmlNodePtr next, Place place) const
{
    std::vector<SchemaElementName> before;
    std::vector<SchemaElementName> followers;
    splitElementChildren(parent, next, before, followers);
    size_t accepted = 0;
    const auto state = replayToLastGoodState(type->contModel, before, accepted);
    // Only the children up to the first refused one count, so a misplaced element earlier on does
    // not empty the offer.
    const std::vector<SchemaElementName> good(before.begin(), before.begin() + long(accepted));

    // The automaton's own offer from the state reached is incomplete where its model is not
    // deterministic (libxml2 keeps one of the possible states): every name the schema can give
    // an element is tried as well, and the push decides.
    std::vector<OfferedName> offered;
    for (const xmlChar* value : state->nextValues()) {
        if (!isWildcardValue(value))
            offered.push_back(offeredName(value));
    }

    std::vector<TriedCandidate> tried;
    // Pushes `name` where the good children lead: libxml2's own answer whether it may stand
    // there, and with which declaration.
    const auto attempt = [&](const SchemaElementName& name) {
        // Each name gets its own replay, because a push moves the state and the next name must
        // start from the same place.
        SchemaContentReplay replay(type->contModel);
        replay.pushAll(good);
        if (!replay.push(name))
            return;
        const auto* component = static_cast<const xmlSchemaElement*>(replay.lastTransitionData());
        xmlSchemaElementPtr declaration = nullptr;
        if (component && component->type == XML_SCHEMA_TYPE_ELEMENT)
            declaration = const_cast<xmlSchemaElementPtr>(component);
        else if (component && component->type == XML_SCHEMA_TYPE_ANY)
            declaration = m_components.globalElement(name.localName, name.namespaceURI);
        // An abstract element cannot appear in a document, and a name let in by a wildcard without
        // a global declaration leaves nothing to offer.
        if (!declaration || isAbstract(declaration))
            return;
        // The three lists of names overlap, so the same declaration name can come up more than
        // once; the first one accepted stays.
        if (std::any_of(tried.begin(), tried.end(),
                        [declaration](const TriedCandidate& t) { return sameDeclarationName(t.candidate.declaration, declaration); }))
            return;
        // At Place::AtNext the followers are not pushed and every accepted name counts as fitting.
        // Elsewhere all of them must pass; with no followers, 0 equals 0 and the name fits.
        const bool fits = place == Place::AtNext || replay.pushAll(followers) == followers.size();
        tried.push_back({{declaration, declaration->subtypes}, fits});
    };
    for (const OfferedName& name : offered)
        attempt(name.name());
    for (const xmlSchemaElementPtr global : m_components.instantiableGlobalElements())
        attempt({global->name, global->targetNamespace});
    for (const SchemaNameKey& local : m_components.localElementNames())
        attempt({local.localName, local.namespaceURI});

    // When no candidate leaves the followers acceptable, all are kept, as the filter would
    // otherwise return an empty list.
    const bool someFit = std::any_of(tried.begin(), tried.end(), [](const TriedCandidate& t) { return t.followersAccepted; });
    std::vector<SchemaCandidate> candidates;
    for (const TriedCandidate& t : tried) {
        if (t.followersAccepted || !someFit)
            candidates.push_back(t.candidate);
    }
    // The candidates were found in the order of the three lists; sorting makes the result
    // independent of which list supplied a name.
    std::sort(candidates.begin(), candidates.end(), [this](const SchemaCandidate& a, const SchemaCandidate& b) {
        return m_components.precedes(a.declaration, b.declaration);
    });
    return candidates;
}

std::vector<SchemaCandidate> SchemaCompletionWalk::candidates(xmlNodePtr parent, xmlNodePtr next, Place place) const
{
    // A next node under another parent would never be reached when the children are split, and
    // every child would count as standing before the place.
    if (!parent || (next && next->parent != parent))
        return {};
    std::vector<SchemaCandidate> result;
    if (parent->type == XML_DOCUMENT_NODE || parent->type == XML_HTML_DOCUMENT_NODE) {
        result = globalCandidates();
    } else if (parent->type == XML_ELEMENT_NODE) {
        const SchemaElementBinding binding = bindingOf(parent);
        if (!binding.type)
            return {};
        // The empty candidate, with a null declaration, stands for character data and comes first.
        // Code that goes through the result must test the declaration before using it, as the loop
        // below does.
        if (takesCharacters(binding.type))
            result.push_back({});
        std::vector<SchemaCandidate> elements;
        if (isAnyType(binding.type))
            elements = globalCandidates();
        else if (takesElements(binding.type))
            elements = automatonCandidates(binding.type, parent, next, place);
        result.insert(result.end(), elements.begin(), elements.end());
    }
    // The element already at the place may carry an xsi:type. The candidate with its name then
    // gets that type instead of the declared one, while the other candidates keep theirs.
    if (place == Place::AtNext && next && next->type == XML_ELEMENT_NODE) {
        const SchemaElementName name = nameOfElement(next);
        for (SchemaCandidate& candidate : result) {
            if (candidate.declaration && xmlStrEqual(candidate.declaration->name, name.localName)
                && xmlStrEqual(candidate.declaration->targetNamespace, name.namespaceURI))
                candidate.type = declaredBinding(candidate.declaration, next).type;
        }
    }
    return result;
}

}  // namespace platform::libxml
