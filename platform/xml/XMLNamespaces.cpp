#include "platform/xml/XMLNamespaces.h"

#include "platform/xml/XMLTree.h"

#include <libxml/dict.h>
#include <libxml/parserInternals.h>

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

xmlNs* newBindingRecord(const xmlChar* prefix, const xmlChar* href)
{
    auto* ns = static_cast<xmlNs*>(xmlMalloc(sizeof(xmlNs)));
    memset(ns, 0, sizeof(xmlNs));
    ns->type = XML_LOCAL_NAMESPACE;
    ns->href = xmlStrdup(orEmpty(href));
    ns->prefix = (prefix && *prefix) ? xmlStrdup(prefix) : nullptr;
    return ns;
}

bool isStaticName(const xmlChar* name)
{
    return name == xmlStringText || name == xmlStringTextNoenc || name == xmlStringComment;
}

// The part of a qualified name after the first colon (the name itself without one).
const xmlChar* localPart(const xmlChar* name)
{
    const xmlChar* colon = name ? xmlStrchr(name, ':') : nullptr;
    return colon ? colon + 1 : name;
}

bool samePrefix(const xmlChar* a, const xmlChar* b)
{
    const bool aEmpty = !a || !*a;
    const bool bEmpty = !b || !*b;
    return (aEmpty && bEmpty) || (!aEmpty && !bEmpty && xmlStrEqual(a, b));
}

// The declaration of `prefix` among an element's own, or null.
const xmlNs* ownDeclaration(const xmlNode* element, const xmlChar* prefix)
{
    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
        if (samePrefix(ns->prefix, prefix))
            return ns;
    }
    return nullptr;
}

// Looks `prefix` up from `element` upwards. An element on the way that uses the same prefix
// and has no URI of its own already holds the answer for its place (bindings are resolved
// from the top down), so deep trees are not walked to the top for every node. The top of a
// parentless subtree passes on the binding it kept.
const xmlChar* lookupFrom(const xmlNode* element, const xmlChar* prefix)
{
    for (const xmlNode* e = element; e && e->type == XML_ELEMENT_NODE; e = e->parent) {
        if (const xmlNs* declaration = ownDeclaration(e, prefix))
            return (declaration->href && *declaration->href) ? declaration->href : nullptr;
        if (!XMLTree::hasExplicitURI(e) && samePrefix(BAD_CAST XMLNamespaces::prefixOf(e).constData(), prefix))
            return e->ns ? e->ns->href : nullptr;
    }
    return nullptr;
}

void resolveNode(xmlNode* node)
{
    if (XMLTree::hasExplicitURI(node))
        return;
    const bool isAttribute = node->type == XML_ATTRIBUTE_NODE;
    const QByteArray prefix = XMLNamespaces::prefixOf(node);
    const xmlChar* p = prefix.isEmpty() ? nullptr : BAD_CAST prefix.constData();

    // An element looks at its own declarations, then above itself (not at its own
    // binding, which is what is being decided); an attribute starts at its element.
    const xmlChar* href = nullptr;
    if (p && xmlStrEqual(p, BAD_CAST "xml")) {
        href = XMLNamespaces::XMLNamespaceURI;
    } else if (isAttribute) {
        href = p ? lookupFrom(node->parent, p) : nullptr;
    } else if (const xmlNs* declaration = ownDeclaration(node, p)) {
        href = (declaration->href && *declaration->href) ? declaration->href : nullptr;
    } else {
        href = lookupFrom(node->parent, p);
    }
    xmlNs* target = href ? XMLNamespaces::binding(p, href) : nullptr;
    if (target == node->ns)
        return;

    if (target && !node->ns && p) {
        const QByteArray local(reinterpret_cast<const char*>(localPart(node->name)));
        XMLNamespaces::setNodeName(node, BAD_CAST local.constData());
    } else if (!target && node->ns && p) {
        const QByteArray qualified = prefix + ':' + reinterpret_cast<const char*>(node->name);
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

xmlNs* XMLNamespaces::binding(const xmlChar* prefix, const xmlChar* href)
{
    thread_local std::unordered_map<std::string, xmlNs*> cache;
    const std::string& key = bindingKey(prefix, href);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    BindingTable& table = bindingTable();
    std::lock_guard lock(table.mutex);
    xmlNs*& record = table.records[key];
    if (!record)
        record = newBindingRecord(prefix, href);
    cache.emplace(key, record);
    return record;
}

const xmlChar* XMLNamespaces::lookup(const xmlNode* element, const xmlChar* prefix)
{
    if (prefix && xmlStrEqual(prefix, BAD_CAST "xml"))
        return XMLNamespaceURI;
    return lookupFrom(element, prefix);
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
    const xmlChar* colon = node->name ? xmlStrchr(node->name, ':') : nullptr;
    if (!colon)
        return {};
    return QByteArray(reinterpret_cast<const char*>(node->name), int(colon - node->name));
}

}  // namespace platform::detail
