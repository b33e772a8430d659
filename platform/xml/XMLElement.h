// An element of the platform XML tree: its attributes, namespace declarations and children.
// Ownership and threads: see XMLNode.h.
#pragma once

#include "platform/xml/XMLChildIndex.h"
#include "platform/xml/XMLNode.h"

namespace platform {

class XMLElement : public XMLNode {
public:
    // A new parentless element. With a URI the element keeps that namespace wherever it
    // goes; without one it takes the namespace its prefix is bound to where it is inserted.
    static XMLRef<XMLElement> elementWithName(const QString& name);
    static XMLRef<XMLElement> elementWithNameURI(const QString& name, const QString& uri);
    // The element written in `text` (one element, optionally preceded and followed by
    // comments, processing instructions and blanks), as a parentless subtree; null and a
    // parse error when the text is not well-formed.
    static XMLRef<XMLElement> elementWithXMLStringError(const QString& text, Error* error);

    // Attributes in document order. addAttribute appends a parentless attribute node (a
    // second attribute of the same name is not looked for). removeAttributeForName removes
    // the first attribute with that qualified name. setAttributes replaces them all (an
    // empty list removes them all).
    XMLNodeList attributes() const;
    void addAttribute(XMLNode* attribute);
    void removeAttributeForName(const QString& name);
    void setAttributes(const XMLNodeList& attributes);
    // The first attribute with that qualified name, or null.
    XMLRef<XMLNode> attributeForName(const QString& name) const;

    // Namespace declarations of this element, in order. Adding, removing or changing one
    // re-resolves the namespaces of this element's subtree.
    XMLNodeList namespaces() const;
    void addNamespace(XMLNode* aNamespace);
    void removeNamespaceForPrefix(const QString& prefix);
    void setNamespaces(const XMLNodeList& namespaces);
    // This element's own declaration of `prefix` ("" for the default namespace), or null.
    XMLRef<XMLNode> namespaceForPrefix(const QString& prefix) const;
    // The prefix bound to `uri` by the declarations in scope ("xml" for the XML namespace),
    // or a null string.
    QString resolvePrefixForNamespaceURI(const QString& uri) const;
    // Child elements with that qualified name: with a prefix, those whose local name and
    // URI match the prefix's binding in scope; without one, those with that name and no URI.
    XMLNodeList elementsForName(const QString& name) const;

    // Inserts a parentless node (element, text, comment or processing instruction) so that
    // it has `index` (0 to childCount()).
    void insertChildAtIndex(XMLNode* child, quint64 index);
    // insertChildAtIndex(child, childCount()), shorter for a node XMLNodeFactory made for this
    // element's document.
    void appendChild(XMLNode* child);
    void removeChildAtIndex(quint64 index);
    void replaceChildAtIndexWithNode(quint64 index, XMLNode* node);

private:
    friend class detail::XMLTree;
    friend class detail::XMLChildList;
    explicit XMLElement(void* node) : XMLNode(node, XMLNodeKind::Element) {}
    ~XMLElement() = default;

    XMLChildIndex m_childIndex;
};

}  // namespace platform
