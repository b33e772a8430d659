#include "platform/xml/XMLChildList.h"

#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLTree.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace platform::detail {

namespace {

xmlNode* previousListedSibling(const xmlNode* node)
{
    xmlNode* p = node->prev;
    while (p && p->type == XML_DTD_NODE)
        p = p->prev;
    return p;
}

const char* kindText(XMLNodeKind kind)
{
    static const char* const names[] = {"invalid",
                                        "document",
                                        "element",
                                        "attribute",
                                        "namespace",
                                        "processing instruction",
                                        "comment",
                                        "text",
                                        "DTD",
                                        "entity declaration",
                                        "attribute declaration",
                                        "element declaration",
                                        "notation declaration"};
    const auto i = static_cast<quint64>(kind);
    return i < std::size(names) ? names[i] : "unknown";
}

}  // namespace

xmlNode* firstListedChild(const xmlNode* parent)
{
    xmlNode* c = parent->children;
    while (c && c->type == XML_DTD_NODE)
        c = c->next;
    return c;
}

xmlNode* nextListedSibling(const xmlNode* node)
{
    xmlNode* n = node->next;
    while (n && n->type == XML_DTD_NODE)
        n = n->next;
    return n;
}

void XMLChildList::unlinkAttribute(xmlAttr* a)
{
    xmlNode* element = a->parent;
    if (element && element->properties == a)
        element->properties = a->next;
    if (a->prev)
        a->prev->next = a->next;
    if (a->next)
        a->next->prev = a->prev;
    a->parent = nullptr;
    a->next = a->prev = nullptr;
}


void XMLChildList::unlinkNamespace(xmlNode* element, xmlNs* ns)
{
    xmlNs** link = &element->nsDef;
    while (*link && *link != ns)
        link = &(*link)->next;
    if (*link)
        *link = ns->next;
    ns->next = nullptr;
}

void XMLChildList::resetIndex(XMLNode* parent)
{
    if (XMLChildIndex* index = childIndexOf(parent))
        *index = XMLChildIndex();
}

bool XMLChildList::isContainer(XMLNodeKind kind)
{
    return kind == XMLNodeKind::Element || kind == XMLNodeKind::Document || kind == XMLNodeKind::DTD;
}

bool XMLChildList::canHoldChild(XMLNodeKind parent, XMLNodeKind child)
{
    switch (parent) {
    case XMLNodeKind::Element:
    case XMLNodeKind::Document:
        return child == XMLNodeKind::Element || child == XMLNodeKind::Text || child == XMLNodeKind::Comment
            || child == XMLNodeKind::ProcessingInstruction;
    case XMLNodeKind::DTD:
        return child == XMLNodeKind::Comment || child == XMLNodeKind::ProcessingInstruction
            || (child >= XMLNodeKind::EntityDeclaration && child <= XMLNodeKind::NotationDeclaration);
    default:
        return false;
    }
}

XMLChildIndex* XMLChildList::childIndexOf(XMLNode* parent)
{
    switch (parent->kind()) {
    case XMLNodeKind::Element:
        return &static_cast<XMLElement*>(parent)->m_childIndex;
    case XMLNodeKind::Document:
        return &static_cast<XMLDocument*>(parent)->m_childIndex;
    case XMLNodeKind::DTD:
        return &static_cast<XMLDTD*>(parent)->m_childIndex;
    default:
        return nullptr;
    }
}

std::uint32_t XMLChildList::childCount(XMLNode* parent)
{
    XMLChildIndex* index = childIndexOf(parent);
    if (!index)
        return 0;
    if (!index->counted) {
        std::uint32_t count = 0;
        for (xmlNode* c = firstListedChild(XMLTree::xmlNodeOf(parent)); c; c = nextListedSibling(c))
            ++count;
        index->count = count;
        index->counted = 1;
    }
    return index->count;
}

void XMLChildList::renumber(XMLNode* parent)
{
    XMLChildIndex* index = childIndexOf(parent);
    std::uint32_t i = 0;
    for (xmlNode* c = firstListedChild(XMLTree::xmlNodeOf(parent)); c; c = nextListedSibling(c))
        XMLTree::wrap(c)->m_index = i++;
    index->count = i;
    index->counted = 1;
    index->numbered = 1;
}

xmlNode* XMLChildList::childAt(XMLNode* parent, std::uint32_t position)
{
    const std::uint32_t count = childCount(parent);
    if (position >= count)
        return nullptr;
    XMLChildIndex* index = childIndexOf(parent);
    // Walk from the nearest known place: the first child, the last one or the cursor.
    xmlNode* node = firstListedChild(XMLTree::xmlNodeOf(parent));
    std::uint32_t at = 0;
    if (count - 1 - position < position - at) {
        node = XMLTree::xmlNodeOf(parent)->last;
        while (node && node->type == XML_DTD_NODE)
            node = node->prev;
        at = count - 1;
    }
    if (index->cursor) {
        const auto distance = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; };
        if (distance(index->cursorIndex, position) < distance(at, position)) {
            node = static_cast<xmlNode*>(index->cursor);
            at = index->cursorIndex;
        }
    }
    while (at < position) {
        node = nextListedSibling(node);
        ++at;
    }
    while (at > position) {
        node = previousListedSibling(node);
        --at;
    }
    index->cursor = node;
    index->cursorIndex = position;
    return node;
}

std::uint32_t XMLChildList::indexOf(const XMLNode* node)
{
    switch (node->kind()) {
    case XMLNodeKind::Document:
    case XMLNodeKind::DTD:
        return 0;
    case XMLNodeKind::Attribute: {
        auto* a = static_cast<const xmlAttr*>(node->m_node);
        std::uint32_t i = 0;
        for (const xmlAttr* p = a->parent ? a->parent->properties : nullptr; p && p != a; p = p->next)
            ++i;
        return i;
    }
    case XMLNodeKind::Namespace: {
        const xmlNode* owner = XMLTree::namespaceOwner(node);
        std::uint32_t i = 0;
        for (const xmlNs* p = owner ? owner->nsDef : nullptr; p && p != node->m_node; p = p->next)
            ++i;
        return i;
    }
    default:
        break;
    }
    xmlNode* parentNode = XMLTree::xmlNodeOf(node)->parent;
    if (!parentNode)
        return 0;
    XMLNode* parent = XMLTree::wrap(parentNode);
    XMLChildIndex* index = childIndexOf(parent);
    if (!index)
        return 0;
    if (!index->numbered)
        renumber(parent);
    return node->m_index;
}

void XMLChildList::appendRaw(xmlNode* parent, xmlNode* child)
{
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

void XMLChildList::unlinkRaw(xmlNode* child)
{
    xmlNode* parent = child->parent;
    if (parent) {
        if (parent->children == child)
            parent->children = child->next;
        if (parent->last == child)
            parent->last = child->prev;
    }
    if (child->prev)
        child->prev->next = child->next;
    if (child->next)
        child->next->prev = child->prev;
    child->parent = child->next = child->prev = nullptr;
}

void XMLChildList::checkInsertable(const XMLNode* parent, const XMLNode* child)
{
    if (!child)
        throw std::invalid_argument("platform::XMLNode: cannot insert a null child");
    if (!canHoldChild(parent->kind(), child->kind()))
        throw std::invalid_argument(std::string("platform::XMLNode: a ") + kindText(parent->kind())
                                    + " cannot hold a " + kindText(child->kind()));
    if (!XMLTree::isParentless(child))
        throw std::invalid_argument("platform::XMLNode: the node to insert already has a parent");
    // Only a node with children can be an ancestor of another (walking up is costly in
    // deep trees, and the parser inserts elements before their content).
    const xmlNode* c = XMLTree::xmlNodeOf(child);
    const xmlNode* p = XMLTree::xmlNodeOf(parent);
    bool below = c == p;
    for (const xmlNode* up = p; c->children && up && !below; up = up->parent)
        below = up == c;
    if (below)
        throw std::invalid_argument("platform::XMLNode: a node cannot be inserted below itself");
}

void XMLChildList::replaceChild(XMLNode* parent, quint64 position, XMLNode* child)
{
    if (position >= childCount(parent))
        throw std::out_of_range("platform::XMLNode: child index out of range");
    checkInsertable(parent, child);
    removeChild(parent, position);
    insertChild(parent, child, position);
}

void XMLChildList::insertChild(XMLNode* parent, XMLNode* child, quint64 position)
{
    checkInsertable(parent, child);
    xmlNode* p = XMLTree::xmlNodeOf(parent);
    xmlNode* c = XMLTree::xmlNodeOf(child);
    const std::uint32_t count = childCount(parent);
    if (position > count)
        throw std::out_of_range("platform::XMLNode: child index out of range");

    xmlNode* before = position < count ? childAt(parent, std::uint32_t(position)) : nullptr;
    xmlDoc* doc = parent->kind() == XMLNodeKind::DTD ? nullptr
                : parent->kind() == XMLNodeKind::Document ? XMLTree::xmlDocOf(parent)
                                                          : p->doc;
    XMLTree::prepareForInsertion(c, doc);
    if (before) {
        c->parent = p;
        c->next = before;
        c->prev = before->prev;
        if (before->prev)
            before->prev->next = c;
        else
            p->children = c;
        before->prev = c;
    } else {
        appendRaw(p, c);
    }

    XMLChildIndex* index = childIndexOf(parent);
    index->count = count + 1;
    if (position == count) {
        child->m_index = std::uint32_t(position); // later siblings: none, so the numbering holds
    } else {
        index->numbered = 0;
        if (index->cursor && index->cursorIndex >= position)
            ++index->cursorIndex;
    }
    index->cursor = c;
    index->cursorIndex = std::uint32_t(position);

    if (parent->kind() != XMLNodeKind::DTD)
        XMLNamespaces::resolveSubtree(c);
}

void XMLChildList::appendChild(XMLNode* parent, XMLNode* child)
{
    xmlNode* p = XMLTree::xmlNodeOf(parent);
    xmlNode* c = child ? XMLTree::xmlNodeOf(child) : nullptr;
    XMLChildIndex* index = childIndexOf(parent);
    if (!index->counted && !p->children) {  // an element's first child: nothing to count
        index->count = 0;
        index->counted = 1;
    }
    const bool sameDocument = parent->kind() == XMLNodeKind::Element && c && !c->children
                           && XMLTree::dictionaryDocument(c) == p->doc && p->doc && index->counted;
    if (!sameDocument) {
        insertChild(parent, child, childCount(parent));
        return;
    }
    checkInsertable(parent, child);  // no walk up: the child has no children
    // What prepareForInsertion does for a node of this document: it is no longer parentless.
    XMLTree::noteParentless(p->doc, -1);
    appendRaw(p, c);
    child->m_index = index->count;
    index->cursor = c;
    index->cursorIndex = index->count;
    index->count = index->count + 1;
    if (c->type == XML_ELEMENT_NODE)
        XMLNamespaces::resolveSubtree(c);
}

void XMLChildList::removeChild(XMLNode* parent, quint64 position)
{
    const std::uint32_t count = childCount(parent);
    if (position >= count)
        throw std::out_of_range("platform::XMLNode: child index out of range");
    xmlNode* c = childAt(parent, std::uint32_t(position));
    XMLChildIndex* index = childIndexOf(parent);
    unlinkRaw(c);
    index->count = count - 1;
    if (position != count - 1)
        index->numbered = 0;
    if (index->cursor == c)
        index->cursor = nullptr;
    else if (index->cursor && index->cursorIndex > position)
        --index->cursorIndex;
    XMLTree::releaseParentless(c);
}

void XMLChildList::removeAllChildren(XMLNode* parent)
{
    xmlNode* p = XMLTree::xmlNodeOf(parent);
    for (xmlNode* c = firstListedChild(p); c;) {
        xmlNode* next = nextListedSibling(c);
        unlinkRaw(c);
        XMLTree::releaseParentless(c);
        c = next;
    }
    XMLChildIndex* index = childIndexOf(parent);
    *index = XMLChildIndex();
    index->counted = 1;
    index->numbered = 1;
}

xmlDtd* XMLChildList::documentDTD(xmlDoc* doc)
{
    for (xmlNode* c = doc->children; c; c = c->next) {
        if (c->type == XML_DTD_NODE)
            return reinterpret_cast<xmlDtd*>(c);
    }
    return nullptr;
}

void XMLChildList::setDocumentDTD(XMLNode* document, XMLNode* dtd)
{
    xmlDoc* doc = XMLTree::xmlDocOf(document);
    xmlDtd* old = documentDTD(doc);
    xmlDtd* replacement = dtd ? XMLTree::xmlDtdOf(dtd) : nullptr;
    if (old == replacement)
        return;
    if (replacement && replacement->parent)
        throw std::invalid_argument("platform::XMLDocument: the DTD already belongs to a document");
    if (old) {
        unlinkRaw(reinterpret_cast<xmlNode*>(old));
        XMLTree::releaseParentless(old);
    }
    if (replacement) {
        auto* node = reinterpret_cast<xmlNode*>(replacement);
        node->parent = reinterpret_cast<xmlNode*>(doc);
        node->prev = nullptr;
        node->next = doc->children;
        if (doc->children)
            doc->children->prev = node;
        else
            doc->last = node;
        doc->children = node;
    }
}

// --- attributes and namespace declarations

void XMLChildList::appendAttribute(XMLNode* element, XMLNode* attribute)
{
    if (!attribute || attribute->kind() != XMLNodeKind::Attribute)
        throw std::invalid_argument("platform::XMLElement: addAttribute needs an attribute node");
    if (!XMLTree::isParentless(attribute))
        throw std::invalid_argument("platform::XMLElement: the attribute already has an element");
    xmlNode* e = XMLTree::xmlNodeOf(element);
    auto* a = static_cast<xmlAttr*>(XMLTree::object(attribute));
    XMLTree::prepareForInsertion(a, e->doc);
    a->parent = e;
    a->next = nullptr;
    a->prev = nullptr;
    if (!e->properties) {
        e->properties = a;
    } else {
        xmlAttr* last = e->properties;
        while (last->next)
            last = last->next;
        last->next = a;
        a->prev = last;
    }
    XMLNamespaces::resolveSubtree(reinterpret_cast<xmlNode*>(a));
}

void XMLChildList::removeAttribute(XMLNode*, xmlAttr* attribute)
{
    unlinkAttribute(attribute);
    XMLTree::releaseParentless(attribute);
}

void XMLChildList::appendNamespace(XMLNode* element, XMLNode* declaration)
{
    if (!declaration || declaration->kind() != XMLNodeKind::Namespace)
        throw std::invalid_argument("platform::XMLElement: addNamespace needs a namespace node");
    if (!XMLTree::isParentless(declaration))
        throw std::invalid_argument("platform::XMLElement: the namespace already has an element");
    xmlNode* e = XMLTree::xmlNodeOf(element);
    xmlNs* ns = XMLTree::xmlNsOf(declaration);
    ns->next = nullptr;
    xmlNs** link = &e->nsDef;
    while (*link)
        link = &(*link)->next;
    *link = ns;
    XMLTree::setNamespaceOwner(declaration, e);
    XMLNamespaces::resolveSubtree(e);
}

void XMLChildList::removeNamespace(XMLNode* element, xmlNs* declaration)
{
    xmlNode* e = XMLTree::xmlNodeOf(element);
    unlinkNamespace(e, declaration);
    if (XMLNode* wrapper = XMLTree::existingWrapper(declaration))
        XMLTree::setNamespaceOwner(wrapper, nullptr);
    XMLNamespaces::resolveSubtree(e);
    XMLTree::releaseParentless(declaration);
}

}  // namespace platform::detail
