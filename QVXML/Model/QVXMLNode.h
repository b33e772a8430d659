// The concrete base of every node of the document model. On top of the abstract node it
// keeps the parent back pointer and the document-order walks, the node's character range
// in the document text (stamped against the document's edit log, so that a range stored at
// parse time reads back in the current text), index paths of the outline's tree, the
// class-wide maps that give processing instructions their pseudo-attributes and their
// document (also for the XML declaration, which is outside the tree), XPath with a trailing
// namespace step, change announcements through the document's observation hub, kind
// labels, and the names and display names of the outline.
//
// Attribute, namespace, processing-instruction and comment nodes are plain QVXMLNodes.
//
// Locations and lengths count UTF-16 code units of the document text.
//
// Threads: node trees take no locks (one thread at a time, see QVXMLAbstractNode); the two
// class-wide maps have their own locks and are used from any thread.
#pragma once

#include "QVXML/Model/QVStoredRange.h"
#include "QVXML/Model/QVXMLAbstractNode.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLStringAttributeLink.h"
#include "platform/AttributedString.h"
#include "platform/Font.h"
#include "platform/ParagraphStyle.h"

#include <functional>

class QVXMLNode : public QVXMLAbstractNode {
public:
    QVXMLNode() = default;
    explicit QVXMLNode(platform::XMLRef<platform::XMLNode> node) : QVXMLAbstractNode(std::move(node)) {}
    ~QVXMLNode() override;

    // A plain node around a new platform node of `kind`; null for a kind the platform refuses.
    static QVXMLNodePtr nodeWithKindOptions(QVXMLNodeKind kind, quint64 options = 0);
    // A plain node around an existing platform node (no parent is set).
    static QVXMLNodePtr nodeWithNSXMLNode(platform::XMLRef<platform::XMLNode> node);

    QVXMLNodePtr copy() const override;

    // --- Ranges -------------------------------------------------------------------------
    // The whole range in the current text, through the root document's edit log;
    // {NotFound, 0} for a node without a range or whose text was removed.
    virtual platform::Range range() const;
    virtual void setRange(const platform::Range& range);
    // The stored range mapped through `document`'s edit log (the stored range itself for
    // none). Reading never changes what is stored.
    virtual platform::Range rangeAdjustedForDocument(const QVXMLDocument* document) const;
    // Stores a range given in `document`'s current text, stamped with its next edit number;
    // without a document the stored document and stamp are kept.
    virtual void setRangeUnadjustedForDocument(const platform::Range& range, const QVXMLDocument* document);
    // Whether an insertion at the range's first location, or just past its end, widens it
    // (attribute and namespace: start; text: both; others: neither).
    virtual bool mergeOnOverlapAtStart() const;
    virtual bool mergeOnOverlapAtEnd() const;
    void removeRange();
    // This node and the nodes after it in document order up to its next sibling.
    void removeAllRanges();
    // {NotFound, 0}; elements answer their tags.
    virtual platform::Range openingTagRange() const { return platform::Range{platform::NotFound, 0}; }
    virtual platform::Range closingTagRange() const { return platform::Range{platform::NotFound, 0}; }
    // The stored record (document, stamp and all), for copies and the parser.
    QVRange storedRange() const { return m_range.toQVRange(); }

    // --- Navigation ---------------------------------------------------------------------
    // The node itself for a document; else the topmost ancestor when that is a document (or
    // a DTD's document); else, for a processing instruction, its document in the class map.
    QVXMLDocument* rootDocumentPointer() const override;
    QVXMLNodePtr parent() const override;
    // The parent without taking a reference, for walks that do not keep it.
    QVXMLNode* parentNode() const { return m_parent; }
    QVXMLNodePtr previousSibling() const override;
    QVXMLNodePtr nextSibling() const override;
    static QVXMLNodePtr lastChildOf(const QVXMLNodePtr& node);
    static QVXMLNodePtr lastNodeOf(const QVXMLNodePtr& node);
    // One step of document order, attribute and namespace nodes included.
    QVXMLNodePtr _previousNode() const;
    QVXMLNodePtr _nextNode() const;
    // Document order without attribute and namespace nodes.
    QVXMLNodePtr previousNode() const override;
    QVXMLNodePtr nextNode() const override;
    // Document order that visits an element's namespaces and attributes (in text order)
    // right after the element, and a document's XML declaration before its first child.
    QVXMLNodePtr previousNodeIncludingNamespacesAndAttributes() const;
    QVXMLNodePtr nextNodeIncludingNamespacesAndAttributes() const;
    // Removes the node from its parent (model and platform); nothing without a parent.
    void detach() override;
    // detach(), and also takes the platform node out of a platform parent that the model
    // does not know (a wrapper made around a node of another tree), so that it can be
    // inserted elsewhere.
    void detachCompletely();
    // Whether `node` is this node or below it.
    bool isAncestorOf(const QVXMLNode* node) const;

    // --- Outline tree -------------------------------------------------------------------
    virtual quint64 allChildCount() const { return childCount(); }
    virtual QVXMLNodeArray allChildren() const { return children().value_or(QVXMLNodeArray()); }
    quint64 countOfAllChildren() const { return allChildCount(); }
    virtual QVXMLNodePtr objectInAllChildrenAtIndex(quint64 index) const { return childAtIndex(index); }
    QVXMLNodeArray getAllChildrenRange(const platform::Range& range) const;
    // Documents, elements and the DTD are leaves without outline children; others always.
    bool isLeaf() const;
    quint64 indexAmongstAllChildren() const;
    // Nullopt when a step up finds no node.
    std::optional<QVXMLIndexPath> indexPath() const;
    std::optional<QVXMLIndexPath> indexPathForDocument() const { return indexPath(); }
    // The path without its document index; empty for a document.
    std::optional<QVXMLIndexPath> indexPathForDocumentTree() const;
    QVXMLNodePtr nodeAtDocumentIndexPath(const QVXMLIndexPath& path) const;

    // --- Processing instructions --------------------------------------------------------
    // Pseudo-attributes (attribute nodes without parent) and the document of a processing
    // instruction, kept in class-wide maps keyed by the node's identity. A null value removes
    // the entry. The document is not owned.
    static std::optional<QVXMLNodeArray> attributesForProcessingInstruction(const QVXMLNode* processingInstruction);
    static void setAttributesForProcessingInstruction(const std::optional<QVXMLNodeArray>& attributes,
                                                      const QVXMLNode* processingInstruction);
    static QVXMLDocument* documentForProcessingInstruction(const QVXMLNode* processingInstruction);
    static void setDocumentForProcessingInstruction(QVXMLDocument* document, const QVXMLNode* processingInstruction);
    // A processing instruction's pseudo-attributes; elements answer their attribute nodes.
    virtual std::optional<QVXMLNodeArray> attributes() const;
    virtual void setAttributes(const std::optional<QVXMLNodeArray>& attributes);

    // --- Queries ------------------------------------------------------------------------
    // With `includeNamespaceNodes`, an expression whose last step is "namespace::<prefix>"
    // answers the namespace nodes of that prefix of every element the rest selects.
    std::optional<QVXMLNodeArray> nodesForXPathIncludeNamespaceNodesError(const QString& xpath,
                                                                         bool includeNamespaceNodes,
                                                                         platform::Error* error) const;
    QString kindLabel() const;
    // "[<class>/<kind label>/<address>]".
    QString QVXMLNodeDescription() const;
    virtual const char* className() const { return "QVXMLNode"; }
    bool isDTDNode() const;
    virtual bool isStandalone() const { return false; }
    virtual bool preservesSpaces() const;
    virtual bool specifiesSpaceHandling() const { return false; }
    // The liveness link of the object that owns the node's text: the parent DTD's, else the
    // root document's; none outside a document.
    virtual QVXMLStringAttributeLink attributeLink() const;
    virtual QString characterEncoding() const { return QString(); }

    // --- Change announcements -----------------------------------------------------------
    // Observers hear "will change" (prior) and "did change" of a key, synchronously on the
    // announcing thread. They are registered with the observation hub of the node's document
    // (a process-wide hub for nodes outside any document); an observer registered before the
    // node moved to another document must register again.
    using Observer = std::function<void(const QString& key, bool prior)>;
    using ObservationToken = quint64;
    ObservationToken addObserverForKeyPath(const QString& keyPath, Observer observer, bool wantsPrior = false);
    void removeObserverForKeyPath(ObservationToken token, const QString& keyPath);
    void willChangeValueForKey(const QString& key) const;
    void didChangeValueForKey(const QString& key) const;
    // Brackets an in-place change of the node's displayed values (eight keys).
    void willChangeValuesForNode() const;
    void didChangeValuesForNode() const;

    // --- Names and display names --------------------------------------------------------
    // New attributed strings in the markup colours, the name paragraph style and a font;
    // nullopt when the node has no such text.
    std::optional<platform::AttributedString> attributedNameUsingFont(const std::optional<platform::Font>& font) const;
    std::optional<platform::AttributedString> attributedNameUsingUIFont() const;
    virtual std::optional<platform::AttributedString> attributedName() const;
    std::optional<platform::AttributedString> attributedXPathNameUsingFont(
        const std::optional<platform::Font>& font) const;
    std::optional<platform::AttributedString> attributedXPathNameUsingUIFont() const;
    std::optional<platform::AttributedString> attributedXPathName() const;
    std::optional<platform::AttributedString> attributedValueUsingFont(const std::optional<platform::Font>& font) const;
    std::optional<platform::AttributedString> attributedValueUsingUIFont() const;
    std::optional<platform::AttributedString> attributedValue() const;
    // The node's own text in the markup colours (QVXML::markedUpXMLStringForNode); none
    // when it cannot be made.
    std::optional<platform::AttributedString> attributedXMLString() const;
    // The node's one-line rendering for the outline, cut to displayNameMaxLength(true).
    virtual std::optional<platform::AttributedString> displayName() const;
    // The user's maximum, else the document's; NotFound (no limit) outside a document.
    virtual quint64 displayNameMaxLength(bool useCached) const;
    // Identifiers and names of the DTD and its declarations; none for other nodes.
    virtual std::optional<platform::AttributedString> attributedExternalID() const { return std::nullopt; }
    virtual std::optional<platform::AttributedString> attributedExternalIDUsingUIFont() const { return std::nullopt; }
    virtual std::optional<platform::AttributedString> attributedURI() const { return std::nullopt; }
    virtual std::optional<platform::AttributedString> attributedURIUsingUIFont() const { return std::nullopt; }
    virtual std::optional<platform::AttributedString> attributedElementName() const { return std::nullopt; }
    virtual std::optional<platform::AttributedString> attributedElementNameUsingUIFont() const { return std::nullopt; }
    virtual std::optional<platform::AttributedString> attributedAttributeName() const { return std::nullopt; }
    virtual std::optional<platform::AttributedString> attributedAttributeNameUsingUIFont() const { return std::nullopt; }

    // The paragraph style of names and display names: the default with tail truncation.
    static platform::ParagraphStyle nameParagraphStyle();
    // `text` in the directive colour with the name paragraph style and `font` (when given);
    // none for a null or empty text.
    static std::optional<platform::AttributedString> directiveString(const QString& text,
                                                                      const std::optional<platform::Font>& font);

    // A node of this node's class around `platformCopy` (a deep copy of this node's platform
    // node), with this node's fields and copies of its model children wrapping the
    // corresponding platform nodes of the copy. Copies are deep: a copy shares no node with
    // the original, and its model and platform trees have the same shape.
    QVXMLNodePtr copyWrapping(platform::XMLRef<platform::XMLNode> platformCopy) const;

protected:
    friend class QVXMLAbstractElement;
    friend class QVXMLAbstractDocument;
    friend class QVXMLAbstractDTD;
    friend class QVXMLChildList;

    // An empty node of this node's class, for copies.
    virtual QVXMLRef<QVXMLNode> makeEmptyCopy() const;
    // Clears the parent pointer of every node of `nodes` whose parent is `owner`: they leave
    // it (and may outlive it).
    static void releaseNodes(const QVXMLNodeArray* nodes, const QVXMLNode* owner);
    static void releaseNodes(std::span<const QVXMLNodePtr> nodes, const QVXMLNode* owner);
    // Copies this node's own fields (the stored range; subclasses add theirs) into `copy`,
    // whose platform node is set.
    virtual void copyFieldsTo(QVXMLNode& copy) const;
    // Gives `copy` copies of this node's model children (elements, documents and DTDs).
    virtual void copyChildrenTo(QVXMLNode& copy) const;
public:
    // Moves the ranges stored for document `from` to document `to` (a document's copy binds
    // its nodes to itself); stamps are kept.
    virtual void replaceRangeDocument(const QVXMLDocument* from, const QVXMLDocument* to);
    // Called on an element node that was inserted under `document` (null outside one);
    // nothing here (QVXMLElement binds its ranges).
    virtual void documentDidChangeTo(const QVXMLDocument*) {}
protected:

    QVXMLNode* m_parent = nullptr;  // not owned; set by the parent's child operations
    // Last member: a subclass's first small field may sit in its tail padding.
    [[no_unique_address]] mutable QVStoredRange m_range;  // mutable: an element binds an unstamped record on its first read
};
