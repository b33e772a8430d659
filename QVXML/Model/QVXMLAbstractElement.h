// The element node of the model. It keeps the element's namespace declarations, attributes
// and children as model nodes in step with the platform element it wraps: every change made
// through it is made on the platform element too, in the same order and at the same index.
// It answers lookups by name and by local name and namespace URI, resolves prefixes and
// namespace URIs through the enclosing elements, and records the element's own xml:space
// setting.
//
// An element holds at most one child in a single slot (single-child mode, no list) until a
// second child arrives (array mode); only setChildren() with an empty list goes back.
// Changes are announced for the keys "attributes", "namespaces" and "children".
#pragma once

#include "QVXML/Model/QVXMLNodeWithFlags.h"
#include "QVXML/Model/QVXMLChildList.h"
#include "QVXML/Model/QVXMLNodeList.h"

#include <utility>

namespace platform {
class XMLElement;
}

class QVXMLAbstractElement : public QVXMLContainer<QVXMLNodeWithFlags> {
public:
    // Wraps a platform element (a new one, or one parsed elsewhere). Its namespaces,
    // attributes and children are wrapped one level deep, as plain nodes without parent:
    // such a wrapper serves to compare and serialise a parsed fragment.
    explicit QVXMLAbstractElement(platform::XMLRef<platform::XMLNode> element);
    // Wraps a platform element without wrapping its content: the tree builder and copies
    // adopt the content's model nodes themselves.
    struct WithoutContent {};
    QVXMLAbstractElement(platform::XMLRef<platform::XMLNode> element, WithoutContent);
    ~QVXMLAbstractElement() override;

    // --- Attributes ---------------------------------------------------------------------
    // A copy of the list; nullopt when the element never had one.
    std::optional<QVXMLNodeArray> attributes() const override;
    // The live list (null when there is none), for the markup pass.
    const QVXMLNodeList* attributesInternalAPI() const { return m_attributes ? &m_attributes : nullptr; }
    // The attributes without a copy, for loops inside the model, parser and markup: valid
    // until the attributes next change.
    std::span<const QVXMLNodePtr> attributeNodes() const { return m_attributes.view(); }
    // Appends; a second attribute of the same name is not looked for. An xml:space
    // attribute sets the element's space handling.
    void addAttribute(const QVXMLNodePtr& attribute);
    // For an attribute a parser has just made: detaching it finds nothing to do, so this is
    // addAttribute.
    void appendNewAttribute(const QVXMLNodePtr& attribute) { addAttribute(attribute); }
    void removeAttributeForName(const QString& name);
    // Replaces the attributes; with none or an empty list only the model's list is dropped
    // (the platform element keeps its attributes).
    void setAttributes(const std::optional<QVXMLNodeArray>& attributes) override;
    // Adds one new attribute per pair, in order; attributes already present stay.
    void setAttributesAsDictionary(const std::vector<std::pair<QString, QString>>& attributes);
    // By qualified name: a prefixed name is looked up by local name and the URI its prefix
    // is bound to, then by the whole name.
    QVXMLNodePtr attributeForName(const QString& name) const;
    // Without a URI: the first attribute of that qualified name; with one: the first of that
    // local name and URI.
    QVXMLNodePtr attributeForLocalNameURI(const QString& localName, const std::optional<QString>& URI) const;

    // --- Namespaces ---------------------------------------------------------------------
    std::optional<QVXMLNodeArray> namespaces() const;
    const QVXMLNodeList* namespacesInternalAPI() const { return m_namespaces ? &m_namespaces : nullptr; }
    std::span<const QVXMLNodePtr> namespaceNodes() const { return m_namespaces.view(); }
    void addNamespace(const QVXMLNodePtr& aNamespace);
    void removeNamespaceForPrefix(const QString& prefix);
    void setNamespaces(const std::optional<QVXMLNodeArray>& namespaces);
    // The declaration of `prefix` ("" for the default namespace) on this element or the
    // nearest enclosing element that declares it.
    QVXMLNodePtr namespaceForPrefix(const QString& prefix) const;
    QVXMLNodePtr resolveNamespaceForName(const QString& name) const;
    // This element's own declarations first, then "xml" for the XML namespace, then the
    // enclosing elements'; nullopt when none binds the URI.
    std::optional<QString> resolvePrefixForNamespaceURI(const QString& URI) const;

    // --- Children -----------------------------------------------------------------------
    quint64 childCount() const override;
    // A snapshot of the children (empty, never nullopt, for an element).
    std::optional<QVXMLNodeArray> children() const override;
    std::span<const QVXMLNodePtr> childNodes() const override;
    QVXMLNodePtr childAtIndex(quint64 index) const override;
    // Detaches `child` from wherever it is, then inserts it (model and platform); the index
    // counts after that detach. std::out_of_range for an index above the count.
    void insertChildAtIndex(const QVXMLNodePtr& child, quint64 index) override;
    void appendNewChild(const QVXMLNodePtr& child) override;
    // std::out_of_range for an index not below the count.
    void removeChildAtIndex(quint64 index) override;
    // Replaces every child. With none or an empty list in array mode only the model's list
    // is dropped (the platform element keeps its children) and single-child mode returns.
    void setChildren(const std::optional<QVXMLNodeArray>& children);
    bool hasSingleChildSlot() const { return flag(QVXMLNodeFlags::exactlyOneChild); }
    // Not provided: reports "is not yet implemented" and ends the process.
    [[noreturn]] void normalizeAdjacentTextNodesPreservingCDATA(bool preservingCDATA);

    // --- Lookups ------------------------------------------------------------------------
    QVXMLNodeArray elementsForName(const QString& name) const;
    QVXMLNodeArray elementsForLocalNameURI(const QString& localName, const std::optional<QString>& URI) const;
    static bool nodeIsElementForLocalNameURI(const QVXMLNodePtr& node, const QString& localName,
                                             const std::optional<QString>& URI);

    // --- Wrapped node -------------------------------------------------------------------
    // Reports a node that is not an element and takes it all the same.
    void setNSXMLNode(platform::XMLRef<platform::XMLNode> node) override;
    void setNSXMLElement(platform::XMLRef<platform::XMLNode> element);
    platform::XMLElement* NSXMLElement() const;

    // --- Space handling -----------------------------------------------------------------
    // The element's own xml:space setting, else the parent's.
    bool preservesSpaces() const override;
    void setPreservesSpaces(bool preserve);
    bool specifiesSpaceHandling() const override { return flag(QVXMLNodeFlags::isPreserveSpacesSet); }
    void clearSpaceHandlingSpecification() { setFlag(QVXMLNodeFlags::isPreserveSpacesSet, false); }

    const char* className() const override { return "QVXMLAbstractElement"; }

    // Model-only additions for nodes whose platform nodes are already in place (building
    // the model over a platform tree, copies): appended, with this element as parent.
    void adoptNamespace(const QVXMLNodePtr& aNamespace);
    void adoptAttribute(const QVXMLNodePtr& attribute);
    void adoptChild(const QVXMLNodePtr& child);
    // Gives the lists no more room than their entries need (a tree built in one go).
    void trimLists();
    // Makes room for that many more attributes and namespaces before they are added (a
    // parser knows them from the start tag); a list is made only for a count above 0.
    void reserveAttributesAndNamespaces(quint64 attributes, quint64 namespaces);

protected:
    void copyChildrenTo(QVXMLNode& copy) const override;
    // An xml:space attribute's value sets, clears or changes the element's space handling.
    void applySpaceAttribute(const QVXMLNode& attribute);
    QVXMLNodeList* childList() const { return !hasSingleChildSlot() && m_childList ? &m_childList : nullptr; }

private:
    // Whether `node` joins this element in the model only (see the .cpp).
    bool joinsLean(const QVXMLNode& node) const;
    // Array mode from single-child mode: a list made (room for `capacity`) holding the single
    // child, if any.
    void switchToChildList(std::size_t capacity);
    // Single-child mode from array mode, without a child; the list is dropped.
    void switchToSingleChild();
    QVXMLNodeList m_namespaces;  // none until the first
    QVXMLNodeList m_attributes;  // none until the first
    // One word for the children, by mode (the exactlyOneChild flag): a node by the million
    // has one child or none, and the list's word is spare then.
    union {
        QVXMLNodePtr m_child;               // single-child mode: the child or null
        mutable QVXMLNodeList m_childList;  // array mode: the children (may be none)
    };
};
