// Namespaces of elements and attributes in the platform XML tree.
//
// libxml2 gives a namespaced element or attribute a local name and an `ns` pointer; XPath,
// canonical form, validation and XSLT read the URI through it. In our trees that pointer
// never points at a declaration (an xmlNs in some element's nsDef list, which may be
// removed or freed while the node lives on): it points at a binding record, one per
// (prefix, URI) pair, kept in a process-wide table and never freed. So nodes can be
// detached, moved between documents and threads, and declarations removed, without a
// dangling pointer. Declarations (nsDef) are only written out and read for scope.
//
// A node without a binding keeps its qualified name as written ("p:a") and has no URI.
#pragma once

#include <QString>

#include <libxml/tree.h>

namespace platform::detail {

class XMLNamespaces {
public:
    static const xmlChar* XMLNamespaceURI; // http://www.w3.org/XML/1998/namespace

    // The binding record for `prefix` (null or empty for none) and `href`. Thread-safe.
    static xmlNs* binding(const xmlChar* prefix, const xmlChar* href);
    // A new namespace record for `prefix` (null or empty for none) and `href` (null for
    // ""), owned by the caller; null when memory runs out.
    static xmlNs* newDeclaration(const xmlChar* prefix, const xmlChar* href);

    // The URI that `prefix` (null or "" for the default namespace) is bound to at `element`
    // by its own and its ancestors' declarations; "xml" is always bound. Null when unbound
    // (a default declaration with an empty URI unbinds). `element` may be null.
    static const xmlChar* lookup(const xmlNode* element, const xmlChar* prefix);

    // Gives every element and attribute of the subtree at `root` (an element or attribute)
    // the binding its prefix has in scope there, except nodes with an explicit URI.
    static void resolveSubtree(xmlNode* root);
    // The same for one element or attribute (not an element's attributes or children).
    static void resolveOne(xmlNode* node);

    // Points every element's and attribute's `ns` of a tree that libxml2 built at the
    // binding record of the same prefix and URI.
    static void adoptParsedTree(xmlNode* root);

    // Replaces the name of an element, attribute or processing instruction, interning it
    // in the node's document dictionary when there is one.
    static void setNodeName(xmlNode* node, const xmlChar* name);

    // The qualified name as the node writes it (prefix from its binding).
    static QString qualifiedName(const xmlNode* node);
    // The prefix of an element or attribute (from its binding or its name); may be null.
    static QByteArray prefixOf(const xmlNode* node);

private:
    static xmlNs* lookupBinding(const xmlChar* prefix, const xmlChar* href);
};

}  // namespace platform::detail
