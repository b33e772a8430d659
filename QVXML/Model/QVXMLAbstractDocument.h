// The document node of the model: it wraps a platform document and keeps the document's
// top-level children (root element, comments, processing instructions), its root element
// and its DTD as model nodes, in step with the platform document. The document's own
// properties, serialisation, XSLT and validation are the platform document's.
// Changes are announced for the keys "children" and "rootElement". Each document has the
// observation hub of its nodes.
#pragma once

#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLChildList.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLObservationHub.h"

#include <QByteArray>

namespace platform {
class XMLDocument;
}

class QVXMLAbstractDocument : public QVXMLContainer<QVXMLNode> {
public:
    // A new platform document whose only child is `rootElement`'s platform element (none for
    // null). The root element becomes the model's only child; its parent is not set here.
    explicit QVXMLAbstractDocument(const QVXMLRef<QVXMLElement>& rootElement = nullptr);
    ~QVXMLAbstractDocument() override;

    QVXMLNodePtr nextSibling() const override { return nullptr; }
    // The first child: document order starts there.
    QVXMLNodePtr nextNode() const override;

    // Forwarded to the platform document.
    void setCharacterEncoding(const QString& encoding);
    QString characterEncoding() const override;
    void setVersion(const QString& version);
    QString version() const;
    void setStandalone(bool standalone);
    bool isStandalone() const override;
    void setDocumentContentKind(platform::XMLDocumentContentKind kind);
    platform::XMLDocumentContentKind documentContentKind() const;
    void setMIMEType(const QString& type);
    QString MIMEType() const;
    QByteArray XMLData() const;
    QByteArray XMLDataWithOptions(quint64 options) const;
    // The platform's validation against the DTD; the parsed document validates through its
    // grammar specification instead.
    virtual bool validateAndReturnError(platform::Error* error);

    // The DTD, which is not one of the children. Setting another one unbinds the previous
    // DTD from this document; the caller binds the new one (QVXMLDTD::setRootDocument).
    // The parsed document unbinds its DTD and declarations when it goes.
    void setDTD(const QVXMLRef<QVXMLDTD>& DTD);
    QVXMLRef<QVXMLDTD> DTD() const { return m_DTD; }
    // Makes `root` the only child (comments and processing instructions leave, in the model
    // and the platform document); parents are not touched. `root` must not be null.
    virtual void setRootElement(const QVXMLRef<QVXMLElement>& root);
    QVXMLRef<QVXMLElement> rootElement() const { return m_rootElement; }

    quint64 childCount() const override { return m_children.size(); }
    std::optional<QVXMLNodeArray> children() const override { return m_children; }
    std::span<const QVXMLNodePtr> childNodes() const override { return m_children; }
    QVXMLNodePtr childAtIndex(quint64 index) const override;
    // Detaches the node and inserts it; an element becomes the root element (the newest
    // element wins). std::out_of_range for an index above the count.
    void insertChildAtIndex(const QVXMLNodePtr& child, quint64 index) override;
    // Removing any element child leaves the document without a root element.
    void removeChildAtIndex(quint64 index) override;
    // Removes every child (model and platform), then inserts the new ones.
    void setChildren(const std::optional<QVXMLNodeArray>& children);

    // Applies a stylesheet (bytes, text, or a local file path or file URL) to the platform
    // document; the result is parsed into a new model document (see QVXMLDocumentForNSXMLDocument).
    QVXMLRef<QVXMLDocument> objectByApplyingXSLTArgumentsError(const QByteArray& xslt, const QVariantMap& arguments,
                                                               platform::Error* error) const;
    QVXMLRef<QVXMLDocument> objectByApplyingXSLTStringArgumentsError(const QString& xslt, const QVariantMap& arguments,
                                                                     platform::Error* error) const;
    QVXMLRef<QVXMLDocument> objectByApplyingXSLTAtURLArgumentsError(const QString& url, const QVariantMap& arguments,
                                                                    platform::Error* error) const;
    // A model document parsed from the platform document's serialisation, so that its nodes
    // have ranges in its own text.
    static QVXMLRef<QVXMLDocument> QVXMLDocumentForNSXMLDocument(const platform::XMLDocument* document);

    // Reports a node that is not a document and takes it all the same.
    void setNSXMLNode(platform::XMLRef<platform::XMLNode> node) override;
    void setNSXMLDocument(platform::XMLRef<platform::XMLNode> document);
    platform::XMLDocument* NSXMLDocument() const;
    // The platform document for its own settings only (no tree is built for them).
    platform::XMLDocument* settingsDocument() const;

    // The hub of this document's nodes; made on first use when `create` is set.
    QVXMLObservationHub* observationHub(bool create) const;

    // Model-only additions for nodes whose platform nodes are already in place (building
    // the model over a platform tree, copies).
    void adoptChild(const QVXMLNodePtr& child);

    // While a parser builds the document, the nodes QVXMLNodeFactory makes for it are lean
    // (QVXMLLeanContent): they get platform nodes when something first asks for one (the
    // document's own settings, version, DTD..., do not ask: settingsDocument()).
    void beginLeanBuilding();
    void endLeanBuilding();
    // The intern table of the lean nodes being made; null when nodes are made with platform
    // nodes.
    QVXMLLeanStrings* leanStrings() const { return m_buildsLean ? m_leanStrings.get() : nullptr; }
    // A parser's child: a lean child of a building document joins the model only.
    void appendNewChild(const QVXMLNodePtr& child) override;
    void adoptDTD(const QVXMLRef<QVXMLDTD>& DTD) { m_DTD = DTD; }

    const char* className() const override { return "QVXMLAbstractDocument"; }

protected:
    friend class QVXMLLeanTree;
    void copyChildrenTo(QVXMLNode& copy) const override;

    QVXMLRef<QVXMLDTD> m_DTD;  // owned; not one of the children
    QVXMLNodeArray m_children;                     // owned
    QVXMLRef<QVXMLElement> m_rootElement;  // owned; also among the children
    mutable std::unique_ptr<QVXMLObservationHub> m_observationHub;
    std::unique_ptr<QVXMLLeanStrings> m_leanStrings;  // from the building's start to its end
    bool m_buildsLean = false;                        // new nodes are lean
};
