/*
 * Keeps the document's child list, root element and DTD in the model while passing edits on to the
 * wrapped platform document. Settings go through settingsDocument(), which reads the wrapped node
 * directly; content operations go through NSXMLDocument(), which may first have to build the
 * platform tree. During lean building, between beginLeanBuilding() and endLeanBuilding(),
 * appendNewChild() can add a lean child to the model alone and mark the document so that a later
 * platform read builds the tree. The DTD is held apart from the children and is therefore set and
 * copied separately.
 */
#include "QVXML/Model/QVXMLAbstractDocument.h"

#include "QVXML/Model/QVXMLObservedKeys.h"
#include "QVXML/Model/QVXMLChildList.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLModelReport.h"
#include "platform/Format.h"
#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <stdexcept>

using platform::XMLNodeKind;

QVXMLAbstractDocument::QVXMLAbstractDocument(const QVXMLRef<QVXMLElement>& rootElement)
{
    // Detached from its old place first, so that the element never stands under two parents.
    if (rootElement)
        rootElement->detachCompletely();
    // The platform document is created with the root already inside, so only the model's side is
    // left to fill in. Without a root element the document starts with no children.
    m_NSXMLNode = platform::XMLDocument::documentWithRootElement(rootElement ? rootElement->NSXMLElement() : nullptr);
    if (rootElement) {
        m_children.push_back(rootElement);
        m_rootElement = rootElement;
        rootElement->m_parent = this;
    }
}

QVXMLAbstractDocument::~QVXMLAbstractDocument()
{
    releaseNodes(&m_children, this);
}

platform::XMLDocument* QVXMLAbstractDocument::NSXMLDocument() const
{
    // Goes through NSXMLNode() and not the member, so that a document with lean nodes gets its
    // platform tree before its content is used.
    return NSXMLNode() ? NSXMLNode()->asDocument() : nullptr;
}

// The document's own settings (version, encoding, DTD...) do not depend on its children:
// reaching them builds no platform tree.
platform::XMLDocument* QVXMLAbstractDocument::settingsDocument() const
{
    return m_NSXMLNode ? m_NSXMLNode->asDocument() : nullptr;
}

QVXMLNodePtr QVXMLAbstractDocument::nextNode() const
{
    // The walk goes on with the first child; the DTD in m_DTD is not part of this list.
    return m_children.empty() ? nullptr : m_children.front();
}

// --- Forwarded properties -------------------------------------------------------------------------

void QVXMLAbstractDocument::setCharacterEncoding(const QString& encoding)
{
    if (auto* d = settingsDocument())
        d->setCharacterEncoding(encoding);
}

QString QVXMLAbstractDocument::characterEncoding() const
{
    return settingsDocument() ? settingsDocument()->characterEncoding() : QString();
}

void QVXMLAbstractDocument::setVersion(const QString& version)
{
    if (auto* d = settingsDocument())
        d->setVersion(version);
}

QString QVXMLAbstractDocument::version() const
{
    return settingsDocument() ? settingsDocument()->version() : QString();
}

void QVXMLAbstractDocument::setStandalone(bool standalone)
{
    if (auto* d = settingsDocument())
        d->setStandalone(standalone);
}

bool QVXMLAbstractDocument::isStandalone() const
{
    return settingsDocument() && settingsDocument()->isStandalone();
}

void QVXMLAbstractDocument::setDocumentContentKind(platform::XMLDocumentContentKind kind)
{
    if (auto* d = settingsDocument())
        d->setDocumentContentKind(kind);
}

platform::XMLDocumentContentKind QVXMLAbstractDocument::documentContentKind() const
{
    // Without a platform document the kind counts as XML.
    return settingsDocument() ? settingsDocument()->documentContentKind() : platform::XMLDocumentContentKind::XML;
}

void QVXMLAbstractDocument::setMIMEType(const QString& type)
{
    if (auto* d = settingsDocument())
        d->setMIMEType(type);
}

QString QVXMLAbstractDocument::MIMEType() const
{
    return settingsDocument() ? settingsDocument()->MIMEType() : QString();
}

QByteArray QVXMLAbstractDocument::XMLData() const
{
    // The output needs the children, hence NSXMLDocument() here instead of settingsDocument().
    return NSXMLDocument() ? NSXMLDocument()->XMLData() : QByteArray();
}

QByteArray QVXMLAbstractDocument::XMLDataWithOptions(quint64 options) const
{
    return NSXMLDocument() ? NSXMLDocument()->XMLDataWithOptions(options) : QByteArray();
}

bool QVXMLAbstractDocument::validateAndReturnError(platform::Error* error)
{
    // Without a platform document the answer is false and `error` is left as it was, so a caller
    // cannot count on an error being filled in.
    return NSXMLDocument() && NSXMLDocument()->validateAndReturnError(error);
}

// --- DTD and root element ---------------------------------------------------------------------------

void QVXMLAbstractDocument::setDTD(const QVXMLRef<QVXMLDTD>& DTD)
{
    // Setting the same DTD again must stop here, or the code below would cut it off from its
    // document and detach it.
    if (DTD == m_DTD)
        return;
    // The outgoing DTD may live on through other references, so its link to this document is
    // cleared before it is replaced.
    if (m_DTD)
        m_DTD->setRootDocument(nullptr);
    if (DTD)
        DTD->detachCompletely();
    if (auto* d = settingsDocument())
        d->setDTD(DTD ? DTD->NSXMLDTD() : nullptr);
    m_DTD = DTD;
}

void QVXMLAbstractDocument::setRootElement(const QVXMLRef<QVXMLElement>& root)
{
    // Thrown before the change is announced, so observers never get a "will change" without its
    // "did change".
    if (!root)
        throw std::invalid_argument("QVXMLAbstractDocument::setRootElement: no element");
    willChangeValueForKey(QVXMLRootElementKey);
    // Setting the current root again changes nothing, though observers are still notified.
    if (root != m_rootElement) {
        // The element may still stand in another tree, or among this document's own children; it
        // has to leave there before it becomes the only child.
        root->detachCompletely();
        if (auto* d = NSXMLDocument())
            d->setRootElement(root->NSXMLElement());
        // The other children leave, in the model as in the platform document.
        releaseNodes(&m_children, this);
        m_children = {root};
        root->m_parent = this;
        m_rootElement = root;
    }
    didChangeValueForKey(QVXMLRootElementKey);
}

// --- Children -----------------------------------------------------------------------------------------

QVXMLNodePtr QVXMLAbstractDocument::childAtIndex(quint64 index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

void QVXMLAbstractDocument::insertChildAtIndex(const QVXMLNodePtr& child, quint64 index)
{
    if (!QVXMLChildList::prepareInsertion(*this, child, index, "QVXMLAbstractDocument::insertChildAtIndex"))
        return;
    willChangeValueForKey(QVXMLChildrenKey);
    // The platform document takes the node before the model's list does, at the same index, which
    // keeps both in the same order.
    if (auto* d = NSXMLDocument())
        d->insertChildAtIndex(child->NSXMLNode().get(), index);
    QVXMLChildList::insert(m_children, *this, child, index);
    // The newest element is the root element.
    if (child->kind() == XMLNodeKind::Element && child != m_rootElement)
        m_rootElement = QVXMLNodeAs<QVXMLElement>(child);
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractDocument::adoptChild(const QVXMLNodePtr& child)
{
    // Model only and unannounced: the caller sees to the platform side and to any notification. An
    // adopted element becomes the root, so with several the last one adopted counts.
    QVXMLChildList::insert(m_children, *this, child, m_children.size());
    if (child->kind() == XMLNodeKind::Element)
        m_rootElement = QVXMLNodeAs<QVXMLElement>(child);
}

void QVXMLAbstractDocument::beginLeanBuilding()
{
    // A second call before endLeanBuilding() keeps the existing string store instead of replacing
    // it.
    if (!m_leanStrings)
        m_leanStrings = std::make_unique<QVXMLLeanStrings>();
    m_buildsLean = true;
}

void QVXMLAbstractDocument::endLeanBuilding()
{
    // This ends only the building mode. Lean nodes already in the tree stay, and so does the
    // document's mark that it has them.
    m_buildsLean = false;
    m_leanStrings.reset();
}

void QVXMLAbstractDocument::appendNewChild(const QVXMLNodePtr& child)
{
    // The short path needs building mode and a lean child without a parent. The rest, null
    // included, takes addChild(); null is tested before the child is asked anything.
    if (!m_buildsLean || !child || !child->isLean() || child->parent()) {
        addChild(child);
        return;
    }
    willChangeValueForKey(QVXMLChildrenKey);
    adoptChild(child);
    setHasLeanNodes(true);  // from now on a platform read of the document builds its tree
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractDocument::removeChildAtIndex(quint64 index)
{
    QVXMLChildList::checkRemoval(*this, index, "QVXMLAbstractDocument::removeChildAtIndex");
    willChangeValueForKey(QVXMLChildrenKey);
    if (auto* d = NSXMLDocument())
        d->removeChildAtIndex(index);
    // The reference returned by erase() keeps the node alive, so its kind can still be read after
    // it has left the list.
    const QVXMLNodePtr removed = QVXMLChildList::erase(m_children, index);
    if (removed->kind() == XMLNodeKind::Element)
        m_rootElement.reset();
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractDocument::setChildren(const std::optional<QVXMLNodeArray>& children)
{
    willChangeValueForKey(QVXMLChildrenKey);
    // The old children go even when none are given. The single removals announce themselves inside
    // the outer pair.
    while (!m_children.empty())
        removeChildAtIndex(0);
    if (children)
        insertChildrenAtIndex(*children, 0);
    didChangeValueForKey(QVXMLChildrenKey);
}

QVXMLRef<QVXMLDocument> QVXMLAbstractDocument::QVXMLDocumentForNSXMLDocument(const platform::XMLDocument* document)
{
    if (!document)
        return nullptr;
    // The text is parsed anew, so the result does not wrap the given platform document and later
    // changes to one do not reach the other. With a null error pointer the caller learns no parse
    // details.
    return QVXMLDocument::documentWithXMLStringOptionsError(document->XMLString(), 0, nullptr);
}

// --- Wrapped node, observation and copies ----------------------------------------------------------------

void QVXMLAbstractDocument::setNSXMLNode(platform::XMLRef<platform::XMLNode> node)
{
    // Unlike the DTD's setter, this one takes null without a report.
    if (node && node->kind() != XMLNodeKind::Document)
        QVXMLModelReport("QVXMLAbstractDocument", __LINE__, "-[QVXMLAbstractDocument setNSXMLNode:]",
                         platform::format("Passed a node type %lu, expected an NSXMLDocumentKind!",
                                          static_cast<quint64>(node->kind())));
    setNSXMLDocument(std::move(node));
}

void QVXMLAbstractDocument::setNSXMLDocument(platform::XMLRef<platform::XMLNode> document)
{
    QVXMLNode::setNSXMLNode(std::move(document));
}

QVXMLObservationHub* QVXMLAbstractDocument::observationHub(bool create) const
{
    // Made on the first request with `create` set; otherwise the answer is null for a document
    // that has no hub yet, and callers must expect that.
    if (!m_observationHub && create)
        m_observationHub = std::make_unique<QVXMLObservationHub>();
    return m_observationHub.get();
}

void QVXMLAbstractDocument::copyChildrenTo(QVXMLNode& copy) const
{
    auto& target = static_cast<QVXMLAbstractDocument&>(copy);
    const platform::XMLDocument* source = NSXMLDocument();
    const platform::XMLDocument* copied = target.NSXMLDocument();
    const platform::XMLNodeList copies = copied ? copied->children() : platform::XMLNodeList();
    // The platform copy already has its children, so the model's copies are adopted; inserting
    // them would add them to the platform document a second time. Adoption also sets the copy's
    // root element.
    for (const QVXMLNodePtr& child : m_children)
        target.adoptChild(QVXMLChildList::copyInPlace(child, source, copies));
    if (m_DTD) {
        const platform::XMLRef<platform::XMLDTD> copiedDTD = copied ? copied->DTD() : nullptr;
        // When the platform copy has its own DTD, the model's copy wraps that one, so both sides
        // share the same node. Otherwise the DTD is copied on its own.
        auto DTDCopy = QVXMLStaticCast<QVXMLDTD>(
            copiedDTD ? m_DTD->copyWrapping(platform::XMLRef<platform::XMLNode>(copiedDTD)) : m_DTD->copy());
        target.adoptDTD(DTDCopy);
    }
}
