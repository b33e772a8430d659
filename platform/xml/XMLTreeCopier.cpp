/*
 * Makes detached deep copies of nodes and compares two nodes by value. Copying starts in copy,
 * which picks a path by kind: a document becomes a new document with its own dictionary, while an
 * element or leaf is copied into the source's own document and counted there as a parentless
 * subtree. copySubtree walks the source and has copyOne build each node, which XMLChildList then
 * links. Comparison starts in equal and uses the same... helpers, with sameTree walking both trees
 * in step. Both walks are loops, so deep nesting does not use up the call stack.
 */
#include "platform/xml/XMLTreeCopier.h"

#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLTree.h"

#include <libxml/hash.h>
#include <libxml/valid.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::detail {

namespace {

xmlNs* newDeclaration(const xmlNs* source)
{
    // Built by hand because the copy belongs to no element yet. xmlMalloc matches the xmlFree used
    // by libxml2's own release functions, and the zeroing leaves next and _private null, so the
    // copy starts unlinked and without a wrapper.
    auto* ns = static_cast<xmlNs*>(xmlMalloc(sizeof(xmlNs)));
    memset(ns, 0, sizeof(xmlNs));
    ns->type = XML_LOCAL_NAMESPACE;
    ns->href = source->href ? xmlStrdup(source->href) : nullptr;
    // A null prefix marks a default namespace declaration and stays null in the copy.
    ns->prefix = source->prefix ? xmlStrdup(source->prefix) : nullptr;
    return ns;
}

QByteArray content(const xmlNode* node)
{
    // xmlNodeGetContent returns a fresh string that has to be freed here. Null becomes an empty
    // array, so a node without content compares equal to one with empty content.
    xmlChar* value = xmlNodeGetContent(node);
    QByteArray result(reinterpret_cast<const char*>(value ? value : BAD_CAST ""));
    xmlFree(value);
    return result;
}

const xmlChar* uriOf(const xmlNode* node)
{
    return node->ns ? node->ns->href : nullptr;
}

// The qualified name and the URI must both agree, so two attributes bound to one URI under
// different prefixes are different. The casts work because xmlAttr and xmlNode share their leading
// fields up to ns.
bool sameAttribute(const xmlAttr* a, const xmlAttr* b)
{
    auto* x = reinterpret_cast<const xmlNode*>(a);
    auto* y = reinterpret_cast<const xmlNode*>(b);
    return XMLNamespaces::qualifiedName(x) == XMLNamespaces::qualifiedName(y) && xmlStrEqual(uriOf(x), uriOf(y))
        && content(x) == content(y);
}

// Compares two lists as multisets, since the order of attributes and namespace declarations
// carries no meaning. A matched right entry is crossed out with null: for left [x, x] and right
// [x, y] the second x finds nothing and the result is false. The cost is quadratic in the list
// length.
template <class T, class Same>
bool sameUnorderedLists(const T* a, const T* b, Same same)
{
    std::vector<const T*> left, right;
    for (; a; a = a->next)
        left.push_back(a);
    for (; b; b = b->next)
        right.push_back(b);
    // With equal lengths, finding a partner for each left entry also uses up the right list, so no
    // second pass is needed.
    if (left.size() != right.size())
        return false;
    for (const T* x : left) {
        auto match = std::find_if(right.begin(), right.end(), [&](const T* y) { return y && same(x, y); });
        if (match == right.end())
            return false;
        *match = nullptr; // each entry matches once
    }
    return true;
}

// A null and an empty prefix count as the same, but the URIs are compared as they stand: a null
// href differs from an empty one.
bool sameNamespace(const xmlNs* a, const xmlNs* b)
{
    const auto orEmpty = [](const xmlChar* s) { return s ? s : BAD_CAST ""; };
    return xmlStrEqual(orEmpty(a->prefix), orEmpty(b->prefix)) && xmlStrEqual(a->href, b->href);
}

// Compares two nodes without their children, which sameTree handles. The test is on our kinds, not
// on libxml2 types: text, CDATA sections and entity references share one kind, so a CDATA section
// can equal a text node with the same characters.
bool sameNode(const xmlNode* a, const xmlNode* b)
{
    if (XMLTree::kindOfType(a->type) != XMLTree::kindOfType(b->type))
        return false;
    switch (a->type) {
    case XML_ELEMENT_NODE:
        return XMLNamespaces::qualifiedName(a) == XMLNamespaces::qualifiedName(b) && xmlStrEqual(uriOf(a), uriOf(b))
            && sameUnorderedLists(a->properties, b->properties, sameAttribute)
            && sameUnorderedLists(a->nsDef, b->nsDef, sameNamespace);
    case XML_PI_NODE:
        return xmlStrEqual(a->name, b->name) && content(a) == content(b);
    // A document node has nothing of its own to compare here; version, encoding and standalone do
    // not count towards equality.
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return true;
    default:
        return content(a) == content(b);
    }
}

bool sameDTD(const xmlDtd* a, const xmlDtd* b)
{
    // Two missing DTDs are equal; a missing one differs from a present one, even an empty one.
    if (!a || !b)
        return a == b;
    if (!xmlStrEqual(a->name, b->name) || !xmlStrEqual(a->ExternalID, b->ExternalID)
        || !xmlStrEqual(a->SystemID, b->SystemID))
        return false;
    const xmlNode* x = a->children;
    const xmlNode* y = b->children;
    // Unlike attributes, declarations are compared in order, so the same declarations in another
    // sequence make a different DTD.
    for (; x && y; x = x->next, y = y->next) {
        if (x->type != y->type)
            return false;
        const bool same = (x->type == XML_COMMENT_NODE || x->type == XML_PI_NODE)
                            ? sameNode(x, y)
                            : XMLDeclarations::textOf(x) == XMLDeclarations::textOf(y);
        if (!same)
            return false;
    }
    // True only if both lists ended together; a longer list leaves one pointer set.
    return !x && !y;
}

// The two values copyParsedEntity needs, bundled because xmlHashScan passes on a single data
// pointer.
struct EntityCopy {
    const xmlDtd* source;
    xmlDoc* doc;
};

// libxml2 reads an entity's text from the nodes its first reference was parsed into, which
// xmlCopyDtd leaves behind.
void copyParsedEntity(void* payload, void* data, const xmlChar* name)
{
    auto* copy = static_cast<xmlEntity*>(payload);
    auto* context = static_cast<EntityCopy*>(data);
    auto* original = static_cast<xmlEntity*>(xmlHashLookup(static_cast<xmlHashTable*>(context->source->entities), name));
    if (!original || !original->children || copy->children)
        return;
    copy->children = xmlDocCopyNodeList(context->doc, original->children);
    // xmlDocCopyNodeList leaves the copied siblings without a parent. Together with owner below,
    // the parent link tells libxml2 that the entity owns these nodes and must free them with
    // itself.
    for (xmlNode* c = copy->children; c; c = c->next) {
        c->parent = reinterpret_cast<xmlNode*>(copy);
        copy->last = c;
    }
    copy->owner = 1;
}

xmlDtd* copyEntityStore(const xmlDtd* store, xmlDoc* doc)
{
    xmlDtd* copy = xmlCopyDtd(const_cast<xmlDtd*>(store));
    // xmlCopyDtd returns a DTD attached to nothing, so the link to the new document is set here;
    // the caller stores the result as intSubset.
    copy->parent = doc;
    if (copy->entities && store->entities) {
        EntityCopy context{store, doc};
        xmlHashScan(static_cast<xmlHashTable*>(copy->entities), copyParsedEntity, &context);
    }
    return copy;
}

bool sameTree(const xmlNode* a, const xmlNode* b)
{
    // Pairs still to be compared. They are taken from the back, so the visiting order is not
    // document order, which does not affect the result.
    std::vector<std::pair<const xmlNode*, const xmlNode*>> work{{a, b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        if (!sameNode(x, y))
            return false;
        // Other nodes were compared in full by sameNode. The children link of an entity reference
        // leads to the entity's declaration, so following it would leave the tree.
        if (x->type != XML_ELEMENT_NODE && x->type != XML_DOCUMENT_NODE)
            continue;
        const xmlNode* cx = firstListedChild(x);
        const xmlNode* cy = firstListedChild(y);
        for (; cx && cy; cx = nextListedSibling(cx), cy = nextListedSibling(cy))
            work.emplace_back(cx, cy);
        // One child list was longer: comparing <a><b/></a> with <a/> leaves cx set and ends here.
        if (cx || cy)
            return false;
    }
    return true;
}

}  // namespace

xmlAttr* XMLTreeCopier::copyAttribute(const xmlAttr* source, xmlDoc* doc)
{
    // Created without a value, then filled node by node, so entity references inside the value
    // survive instead of being flattened to text.
    xmlAttr* attribute = xmlNewDocProp(doc, source->name, nullptr);
    // The binding record is process-wide, so the pointer can be shared, even between documents.
    attribute->ns = source->ns;
    for (const xmlNode* c = source->children; c; c = c->next) {
        xmlNode* copy = copyOne(c, doc);
        XMLChildList::appendRaw(reinterpret_cast<xmlNode*>(attribute), copy);
    }
    // The flag lives in the wrapper, so a copy that needs it gets a wrapper at once; other copies
    // stay unwrapped until requested.
    if (XMLTree::hasExplicitURI(reinterpret_cast<const xmlNode*>(source)))
        XMLTree::setExplicitURI(XMLTree::wrap(attribute), true);
    return attribute;
}

// Copies one node, unlinked. An element brings its namespace declarations and attributes but not
// its children. A type not listed gives null, which callers must expect.
xmlNode* XMLTreeCopier::copyOne(const xmlNode* source, xmlDoc* doc)
{
    switch (source->type) {
    case XML_ELEMENT_NODE: {
        xmlNode* element = xmlNewDocNode(doc, nullptr, source->name, nullptr);
        element->ns = source->ns;
        // Points at the slot the next declaration goes into, first nsDef and then each copy's
        // next, which keeps the source order without a special case for the first one.
        xmlNs** link = &element->nsDef;
        for (const xmlNs* ns = source->nsDef; ns; ns = ns->next) {
            *link = newDeclaration(ns);
            link = &(*link)->next;
        }
        xmlAttr* last = nullptr;
        for (const xmlAttr* a = source->properties; a; a = a->next) {
            xmlAttr* copy = copyAttribute(a, doc);
            copy->parent = element;
            copy->prev = last;
            if (last)
                last->next = copy;
            else
                element->properties = copy;
            last = copy;
        }
        if (XMLTree::hasExplicitURI(source))
            XMLTree::setExplicitURI(XMLTree::wrap(element), true);
        return element;
    }
    case XML_TEXT_NODE:
        return xmlNewDocText(doc, source->content);
    case XML_CDATA_SECTION_NODE:
        return xmlNewCDataBlock(doc, source->content, xmlStrlen(source->content));
    // xmlNewReference looks the name up in doc and links the reference to the entity it finds, so
    // the document's entity store has to be in place by now.
    case XML_ENTITY_REF_NODE:
        return xmlNewReference(doc, source->name);
    case XML_COMMENT_NODE:
        return xmlNewDocComment(doc, source->content);
    case XML_PI_NODE:
        return xmlNewDocPI(doc, source->name, source->content);
    case XML_DTD_NODE:
        return reinterpret_cast<xmlNode*>(copyDTD(reinterpret_cast<const xmlDtd*>(source)));
    default:
        return nullptr;
    }
}

xmlNode* XMLTreeCopier::copySubtree(const xmlNode* source, xmlDoc* doc)
{
    xmlNode* root = copyOne(source, doc);
    if (!root || source->type != XML_ELEMENT_NODE)
        return root;
    // Walk the source in document order, building the copy alongside.
    const xmlNode* s = source;
    // d is the copy of s at each step; the two move down, up and sideways together.
    xmlNode* d = root;
    while (true) {
        // Only elements are entered, which keeps the walk out of the declarations behind entity
        // references.
        if (s->type == XML_ELEMENT_NODE && s->children) {
            s = s->children;
            xmlNode* child = copyOne(s, doc);
            XMLChildList::appendRaw(d, child);
            d = child;
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling. In <a><b><c/></b><d/></a>, after c
        // the walk rises to b, whose sibling d is then appended under the copy of a. This relies
        // on appendRaw having set the parent links.
        while (s != source && !s->next) {
            s = s->parent;
            d = d->parent;
        }
        // Tested before moving sideways, because the source may have siblings of its own that are
        // not part of the subtree.
        if (s == source)
            break;
        s = s->next;
        xmlNode* sibling = copyOne(s, doc);
        XMLChildList::appendRaw(d->parent, sibling);
        d = sibling;
    }
    return root;
}

xmlDtd* XMLTreeCopier::copyDTD(const xmlDtd* dtd)
{
    // No document is passed here or below, so the strings are plainly allocated, as DTDs in our
    // trees require.
    xmlDtd* copy = xmlNewDtd(nullptr, dtd->name, dtd->ExternalID, dtd->SystemID);
    auto* copyNode = reinterpret_cast<xmlNode*>(copy);
    for (const xmlNode* c = dtd->children; c; c = c->next) {
        if (c->type == XML_COMMENT_NODE) {
            XMLChildList::appendRaw(copyNode, xmlNewDocComment(nullptr, c->content));
        } else if (c->type == XML_PI_NODE) {
            XMLChildList::appendRaw(copyNode, xmlNewDocPI(nullptr, c->name, c->content));
        } else if (XMLRef<XMLDTDNode> declaration = XMLDeclarations::copyOf(XMLTree::existingWrapper(c))) {
            // Linked while the reference is still held. It is dropped at the end of this branch,
            // and by then the declaration must have a parent.
            XMLChildList::appendRaw(copyNode, XMLTree::xmlNodeOf(declaration.get()));
        }
    }
    return copy;
}

xmlDoc* XMLTreeCopier::copyDocument(const xmlDoc* doc)
{
    xmlDoc* copy = XMLTree::newDocument();
    XMLDeclarations::replaceField(copy->version, doc->version ? QByteArray(reinterpret_cast<const char*>(doc->version))
                                                              : QByteArray());
    if (doc->encoding)
        copy->encoding = xmlStrdup(doc->encoding);
    copy->standalone = doc->standalone;
    if (doc->intSubset) // the entity store, before the children whose references use it
        copy->intSubset = copyEntityStore(doc->intSubset, copy);
    auto* copyNode = reinterpret_cast<xmlNode*>(copy);
    for (const xmlNode* c = doc->children; c; c = c->next) {
        // Children of a type copyOne does not handle are left out of the new document.
        if (xmlNode* child = copySubtree(c, copy))
            XMLChildList::appendRaw(copyNode, child);
    }
    return copy;
}

XMLRef<XMLNode> XMLTreeCopier::copy(const XMLNode* node)
{
    void* object = XMLTree::object(node);
    switch (node->kind()) {
    case XMLNodeKind::Document: {
        auto* source = node->asDocument();
        XMLRef<XMLNode> copy = XMLTree::adoptNew(copyDocument(XMLTree::xmlDocOf(node)));
        // These two values are kept by the document object rather than the xmlDoc, so copyDocument
        // cannot carry them over.
        copy->asDocument()->setMIMEType(source->MIMEType());
        copy->asDocument()->setDocumentContentKind(source->documentContentKind());
        return copy;
    }
    case XMLNodeKind::DTD:
        return XMLTree::adoptNew(copyDTD(static_cast<const xmlDtd*>(object)));
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        return XMLDeclarations::copyOf(node);
    case XMLNodeKind::Namespace:
        return XMLTree::adoptNew(newDeclaration(static_cast<const xmlNs*>(object)));
    case XMLNodeKind::Attribute: {
        auto* source = static_cast<const xmlAttr*>(object);
        xmlAttr* copy = copyAttribute(source, source->doc);
        // The copy may use names from the dictionary of the source's document, so it is counted
        // there; the count keeps that document's record alive after its tree is freed.
        XMLTree::registerParentless(copy);
        return XMLTree::adoptNew(copy);
    }
    case XMLNodeKind::Invalid:
        return {};
    default: {
        auto* source = static_cast<const xmlNode*>(object);
        xmlNode* copy = copySubtree(source, source->doc);
        XMLTree::registerParentless(copy);
        return XMLTree::adoptNew(copy);
    }
    }
}

// Different kinds are unequal at once, so below one cast fits both objects.
bool XMLTreeCopier::equal(const XMLNode* a, const XMLNode* b)
{
    if (a->kind() != b->kind())
        return false;
    void* x = XMLTree::object(a);
    void* y = XMLTree::object(b);
    switch (a->kind()) {
    case XMLNodeKind::Document:
        // The DTDs are compared first, through sameDTD. The MIME type and content kind take no
        // part.
        return sameDTD(XMLChildList::documentDTD(static_cast<xmlDoc*>(x)), XMLChildList::documentDTD(static_cast<xmlDoc*>(y)))
            && sameTree(static_cast<xmlNode*>(x), static_cast<xmlNode*>(y));
    case XMLNodeKind::DTD:
        return sameDTD(static_cast<xmlDtd*>(x), static_cast<xmlDtd*>(y));
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        return XMLDeclarations::textOf(static_cast<xmlNode*>(x)) == XMLDeclarations::textOf(static_cast<xmlNode*>(y));
    case XMLNodeKind::Namespace:
        return sameNamespace(static_cast<xmlNs*>(x), static_cast<xmlNs*>(y));
    case XMLNodeKind::Attribute:
        return sameAttribute(static_cast<xmlAttr*>(x), static_cast<xmlAttr*>(y));
    default:
        return sameTree(static_cast<xmlNode*>(x), static_cast<xmlNode*>(y));
    }
}

}  // namespace platform::detail
