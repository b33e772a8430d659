#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLStrings.h"

#include "platform/xml/XMLTree.h"

#include <libxml/dict.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::detail {

const xmlChar* XMLNamespaces::XMLNamespaceURI = BAD_CAST "http://www.w3.org/XML/1998/namespace";

namespace {

const xmlChar* orEmpty(const xmlChar* s)
{
    return s ? s : BAD_CAST "";
}

// The table key of a binding, written into a buffer kept per thread so that a lookup
// allocates nothing once the buffer has grown.
const std::string& bindingKey(const xmlChar* prefix, const xmlChar* href)
{
    thread_local std::string key;
    key.assign(reinterpret_cast<const char*>(orEmpty(prefix)));
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(orEmpty(href)));
    return key;
}

// Binding records live for the whole process; the table is reachable from a static
// pointer, so it is never reported as a leak.
struct BindingTable {
    std::mutex mutex;
    std::unordered_map<std::string, xmlNs*> records;
};

BindingTable& bindingTable()
{
    static auto* table = new BindingTable;
    return *table;
}

// The first colon of a name, or null: strchr (vectorised by the C library) rather than
// libxml2's byte loop, since every inserted element and attribute asks.
const xmlChar* colonIn(const xmlChar* name)
{
    return name ? reinterpret_cast<const xmlChar*>(std::strchr(reinterpret_cast<const char*>(name), ':')) : nullptr;
}

// The part of a qualified name after the first colon (the name itself without one).
const xmlChar* localPart(const xmlChar* name)
{
    const xmlChar* colon = colonIn(name);
    return colon ? colon + 1 : name;
}

// A prefix as written in a name or kept in a binding record, without copying it; empty
// (length 0) for none.
struct Prefix {
    const xmlChar* text = nullptr;
    int length = 0;

    bool isEmpty() const { return length == 0; }
    bool operator==(const Prefix& other) const
    {
        return length == other.length && (length == 0 || std::memcmp(text, other.text, size_t(length)) == 0);
    }
};

Prefix prefixOfText(const xmlChar* prefix)
{
    return Prefix{prefix, prefix ? int(std::strlen(reinterpret_cast<const char*>(prefix))) : 0};
}

// The prefix of an element or attribute: its binding's, else the part of its name before a
// colon.
Prefix prefixOfNode(const xmlNode* node)
{
    if (node->ns)
        return prefixOfText(node->ns->prefix);
    const xmlChar* colon = colonIn(node->name);
    return colon ? Prefix{node->name, int(colon - node->name)} : Prefix{};
}

// The binding record of `prefix` and `href`; the prefix is copied out of a name when it is not
// NUL-terminated there.
xmlNs* bindingFor(const Prefix& prefix, const xmlChar* href)
{
    if (prefix.isEmpty())
        return XMLNamespaces::binding(nullptr, href);
    if (prefix.text[prefix.length] == '\0')
        return XMLNamespaces::binding(prefix.text, href);
    xmlChar buffer[64];
    if (prefix.length < int(sizeof buffer)) {
        std::memcpy(buffer, prefix.text, size_t(prefix.length));
        buffer[prefix.length] = '\0';
        return XMLNamespaces::binding(buffer, href);
    }
    const QByteArray copy(reinterpret_cast<const char*>(prefix.text), prefix.length);
    return XMLNamespaces::binding(BAD_CAST copy.constData(), href);
}

// The declaration of `prefix` among an element's own, or null.
const xmlNs* ownDeclaration(const xmlNode* element, const Prefix& prefix)
{
    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
        if (prefixOfText(ns->prefix) == prefix)
            return ns;
    }
    return nullptr;
}

// Where a prefix is bound: the URI (null when unbound), and the binding record when one with
// the same prefix and URI is already at hand.
struct Binding {
    const xmlChar* href = nullptr;
    xmlNs* record = nullptr;
};

Binding declared(const xmlNs* declaration)
{
    return Binding{(declaration->href && *declaration->href) ? declaration->href : nullptr, nullptr};
}

// Looks `prefix` up from `element` upwards. An element on the way that uses the same prefix
// and has no URI of its own already holds the answer for its place (bindings are resolved
// from the top down), so deep trees are not walked to the top for every node; its binding
// record is the one for the prefix there. The top of a parentless subtree passes on the
// binding it kept.
Binding lookupFrom(const xmlNode* element, const Prefix& prefix)
{
    for (const xmlNode* e = element; e && e->type == XML_ELEMENT_NODE; e = e->parent) {
        if (const xmlNs* declaration = e->nsDef ? ownDeclaration(e, prefix) : nullptr)
            return declared(declaration);
        if (prefixOfNode(e) == prefix && !XMLTree::hasExplicitURI(e))
            return e->ns ? Binding{e->ns->href, e->ns} : Binding{};
    }
    return {};
}

void resolveNode(xmlNode* node)
{
    if (XMLTree::hasExplicitURI(node))
        return;
    const bool isAttribute = node->type == XML_ATTRIBUTE_NODE;
    const Prefix prefix = prefixOfNode(node);
    static const Prefix xmlPrefix{BAD_CAST "xml", 3};

    // An element looks at its own declarations, then above itself (not at its own
    // binding, which is what is being decided); an attribute starts at its element.
    Binding found;
    if (prefix == xmlPrefix) {
        static xmlNs* const xmlBinding = XMLNamespaces::binding(BAD_CAST "xml", XMLNamespaces::XMLNamespaceURI);
        found = Binding{XMLNamespaces::XMLNamespaceURI, xmlBinding};
    } else if (isAttribute) {
        if (!prefix.isEmpty())
            found = lookupFrom(node->parent, prefix);
    } else if (const xmlNs* declaration = node->nsDef ? ownDeclaration(node, prefix) : nullptr) {
        found = declared(declaration);
    } else {
        found = lookupFrom(node->parent, prefix);
    }
    xmlNs* target = found.record ? found.record : found.href ? bindingFor(prefix, found.href) : nullptr;
    if (target == node->ns)
        return;

    if (target && !node->ns && !prefix.isEmpty()) {
        XMLNamespaces::setNodeName(node, localPart(node->name));
    } else if (!target && node->ns && !prefix.isEmpty()) {
        const QByteArray qualified = QByteArray(reinterpret_cast<const char*>(prefix.text), prefix.length) + ':'
                                   + reinterpret_cast<const char*>(node->name);
        XMLNamespaces::setNodeName(node, BAD_CAST qualified.constData());
    }
    node->ns = target;
}

void resolveElementAndAttributes(xmlNode* element)
{
    resolveNode(element);
    for (xmlAttr* a = element->properties; a; a = a->next)
        resolveNode(reinterpret_cast<xmlNode*>(a));
}

}  // namespace

xmlNs* XMLNamespaces::newDeclaration(const xmlChar* prefix, const xmlChar* href)
{
    auto* ns = static_cast<xmlNs*>(xmlMalloc(sizeof(xmlNs)));
    if (!ns)
        return nullptr;
    memset(ns, 0, sizeof(xmlNs));
    ns->type = XML_LOCAL_NAMESPACE;
    ns->href = xmlStrdup(orEmpty(href));
    ns->prefix = (prefix && *prefix) ? xmlStrdup(prefix) : nullptr;
    return ns;
}

xmlNs* XMLNamespaces::binding(const xmlChar* prefix, const xmlChar* href)
{
    // A tree asks for the same binding many times in a row: the last answer first.
    thread_local xmlNs* last = nullptr;
    if (last && xmlStrEqual(orEmpty(last->href), orEmpty(href))
        && xmlStrEqual(orEmpty(last->prefix), orEmpty(prefix)))
        return last;
    last = lookupBinding(prefix, href);
    return last;
}

xmlNs* XMLNamespaces::lookupBinding(const xmlChar* prefix, const xmlChar* href)
{
    thread_local std::unordered_map<std::string, xmlNs*> cache;
    const std::string& key = bindingKey(prefix, href);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    BindingTable& table = bindingTable();
    std::lock_guard lock(table.mutex);
    xmlNs*& record = table.records[key];
    if (!record)
        record = newDeclaration(prefix, href);
    cache.emplace(key, record);
    return record;
}

const xmlChar* XMLNamespaces::lookup(const xmlNode* element, const xmlChar* prefix)
{
    if (prefix && xmlStrEqual(prefix, BAD_CAST "xml"))
        return XMLNamespaceURI;
    return lookupFrom(element, prefixOfText(prefix)).href;
}

void XMLNamespaces::resolveOne(xmlNode* node)
{
    if (node && (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE))
        resolveNode(node);
}

void XMLNamespaces::resolveSubtree(xmlNode* root)
{
    if (!root)
        return;
    if (root->type == XML_ATTRIBUTE_NODE) {
        resolveNode(root);
        return;
    }
    if (root->type != XML_ELEMENT_NODE)
        return;
    xmlNode* node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            resolveElementAndAttributes(node);
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node != root && !node->next)
            node = node->parent;
        node = node == root ? nullptr : node->next;
    }
}

void XMLNamespaces::adoptParsedTree(xmlNode* root)
{
    // Parsed nodes point at a few declarations: each is looked up once.
    std::unordered_map<const xmlNs*, xmlNs*> bindings;
    auto rebind = [&bindings](xmlNode* n) {
        if (!n->ns)
            return;
        xmlNs*& record = bindings[n->ns];
        if (!record)
            record = binding(n->ns->prefix, n->ns->href);
        n->ns = record;
    };
    xmlNode* node = root;
    while (node) {
        node->_private = nullptr;
        if (node->type == XML_ELEMENT_NODE) {
            rebind(node);
            for (xmlAttr* a = node->properties; a; a = a->next) {
                a->_private = nullptr;
                rebind(reinterpret_cast<xmlNode*>(a));
                for (xmlNode* c = a->children; c; c = c->next)
                    c->_private = nullptr;
            }
            for (xmlNs* ns = node->nsDef; ns; ns = ns->next)
                ns->_private = nullptr;
        }
        const bool descend = node->children && node->type != XML_ENTITY_REF_NODE && node->type != XML_DTD_NODE;
        if (descend) {
            node = node->children;
            continue;
        }
        while (node != root && !node->next)
            node = node->parent;
        node = node == root ? nullptr : node->next;
    }
}

void XMLNamespaces::setNodeName(xmlNode* node, const xmlChar* name)
{
    const xmlChar* old = node->name;
    xmlDict* dict = node->doc ? node->doc->dict : nullptr;
    if (dict)
        node->name = xmlDictLookup(dict, name, -1);
    else
        node->name = xmlStrdup(name);
    if (old && !isStaticName(old) && !(dict && xmlDictOwns(dict, old)))
        xmlFree(const_cast<xmlChar*>(old));
}

QString XMLNamespaces::qualifiedName(const xmlNode* node)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(node->name ? node->name : BAD_CAST ""));
    if (node->ns && node->ns->prefix && *node->ns->prefix)
        return QString::fromUtf8(reinterpret_cast<const char*>(node->ns->prefix)) + QLatin1Char(':') + name;
    return name;
}

QByteArray XMLNamespaces::prefixOf(const xmlNode* node)
{
    if (node->ns)
        return QByteArray(reinterpret_cast<const char*>(node->ns->prefix));
    const xmlChar* colon = colonIn(node->name);
    if (!colon)
        return {};
    return QByteArray(reinterpret_cast<const char*>(node->name), int(colon - node->name));
}

}  // namespace platform::detail
