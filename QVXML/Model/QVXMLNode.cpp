/*
 * Gives a model node its copies, its text range, the side tables of processing instructions, an
 * XPath query that can end in a namespace step, and its change announcements. Ranges and
 * announcements both depend on the root document: ranges are read and stamped against its edit
 * log, and observers are kept in its hub, or in a shared one for nodes outside a document. A copy
 * is made by a fixed series of overridable steps, so a subclass adds content without changing the
 * order. Two process-wide maps hold what only processing instructions need, and the destructor has
 * to clear their entries.
 */
#include "QVXML/Model/QVXMLNode.h"

#include "QVXML/Model/QVXMLAbstractElement.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLIdentityMap.h"
#include "QVXML/Model/QVXMLObservationHub.h"
#include "platform/Format.h"

using platform::XMLNodeKind;

namespace {

// An instruction's pseudo-attributes as the map keeps them: a node list (one word, no block
// for the usual single pair) where an array took three words and a block.
struct PseudoAttributes {
    QVXMLNodeList list;

    PseudoAttributes() = default;
    explicit PseudoAttributes(const QVXMLNodeArray& nodes)
    {
        list.reserve(nodes.size());
        for (const QVXMLNodePtr& node : nodes)
            list.push_back(node);
    }
    // Copying rebuilds the list through an array. The nodes are shared between the copies, not
    // duplicated.
    PseudoAttributes(const PseudoAttributes& other) : PseudoAttributes(other.list.toArray()) {}
    PseudoAttributes& operator=(const PseudoAttributes& other)
    {
        // The new list is complete before it is moved in, so a failure while copying leaves the
        // old one whole.
        if (this != &other)
            *this = PseudoAttributes(other.list.toArray());
        return *this;
    }
    PseudoAttributes(PseudoAttributes&&) noexcept = default;
    PseudoAttributes& operator=(PseudoAttributes&&) noexcept = default;
};

// The map is never destroyed, so a node released during process exit can still clear its entry in
// its destructor. The same holds for documentMap().
QVXMLIdentityMap<PseudoAttributes>& pseudoAttributeMap()
{
    static auto* map = new QVXMLIdentityMap<PseudoAttributes>;  // lives until exit
    return *map;
}

QVXMLIdentityMap<QVXMLDocument*>& documentMap()
{
    static auto* map = new QVXMLIdentityMap<QVXMLDocument*>;
    return *map;
}

}  // namespace

QVXMLNode::~QVXMLNode()
{
    // The maps are keyed by the node's address. An entry left behind would be found again by a
    // later node allocated at the same address. Other kinds are skipped, which saves them two map
    // accesses.
    if (kind() == XMLNodeKind::ProcessingInstruction) {
        pseudoAttributeMap().setValue(this, std::nullopt);
        documentMap().setValue(this, std::nullopt);
    }
}

QVXMLNodePtr QVXMLNode::nodeWithKindOptions(QVXMLNodeKind kind, quint64 options)
{
    auto platformNode = platform::XMLNode::nodeWithKindOptions(kind, options);
    return platformNode ? QVXMLMakeNode<QVXMLNode>(std::move(platformNode)) : nullptr;
}

QVXMLNodePtr QVXMLNode::nodeWithNSXMLNode(platform::XMLRef<platform::XMLNode> node)
{
    return QVXMLMakeNode<QVXMLNode>(std::move(node));
}

// --- Copies ---------------------------------------------------------------------------------------

QVXMLNodePtr QVXMLNode::copy() const
{
    // The platform subtree is copied once, here at the top; copyWrapping() then wraps the nodes of
    // that copy. A node without a platform node gives a copy without one.
    return copyWrapping(NSXMLNode() ? NSXMLNode()->copy() : platform::XMLRef<platform::XMLNode>());
}

QVXMLNodePtr QVXMLNode::copyWrapping(platform::XMLRef<platform::XMLNode> platformCopy) const
{
    // The order matters: the platform node is in place before the hooks run, and the children come
    // last because their copies wrap nodes found below it.
    QVXMLRef<QVXMLNode> copy = makeEmptyCopy();
    copy->m_NSXMLNode = std::move(platformCopy);
    copyFieldsTo(*copy);
    copyChildrenTo(*copy);
    return copy;
}

QVXMLRef<QVXMLNode> QVXMLNode::makeEmptyCopy() const
{
    // A subclass has to override this, or its copies would be plain QVXMLNodes.
    return QVXMLMakeNode<QVXMLNode>();
}

void QVXMLNode::copyFieldsTo(QVXMLNode& copy) const
{
    // The document serial and stamp are copied too, so the record stays bound to the original's
    // document until replaceRangeDocument() moves it.
    copy.m_range = m_range;
}

// Plain nodes have no model children to copy.
void QVXMLNode::copyChildrenTo(QVXMLNode&) const {}

void QVXMLNode::replaceRangeDocument(const QVXMLDocument* from, const QVXMLDocument* to)
{
    // Records bound to some other document, or to none, are left alone.
    if (m_range.documentSerial == QVXMLDocument::serialOf(from))
        m_range.documentSerial = QVXMLDocument::serialOf(to);
}

// --- Ranges ----------------------------------------------------------------------------------------

platform::Range QVXMLNode::range() const
{
    return rangeAdjustedForDocument(rootDocumentPointer());
}

void QVXMLNode::setRange(const platform::Range& range)
{
    setRangeUnadjustedForDocument(range, rootDocumentPointer());
}

platform::Range QVXMLNode::rangeAdjustedForDocument(const QVXMLDocument* document) const
{
    // Without an edit log the stored record reads as it is.
    const platform::Range result = NSRangeFromQVRange(
        document && document->rangeAdjustments()
            ? document->adjustedStoredRange(m_range, mergeOnOverlapAtStart(), mergeOnOverlapAtEnd())
            : QVMakeRange(m_range.location(), m_range.length));
    QVXMLCheckRange(result, "range after being adjusted for node's document", "-[QVXMLNode rangeAdjustedForDocument:]");
    return result;
}

void QVXMLNode::setRangeUnadjustedForDocument(const platform::Range& range, const QVXMLDocument* document)
{
    QVXMLCheckRange(range, "range before being adjusted for node's document",
                    "-[QVXMLNode setRange:unadjustedForDocument:]");
    // The stored document and stamp stay only when a location was stored.
    if (m_range.location() == platform::NotFound) {
        // The test looks at the old location, so it has to come before store(). A node that had no
        // range thus starts unbound, with no serial or stamp left from earlier.
        m_range.documentSerial = 0;
        m_range.firstAdjustment = -1;
    }
    m_range.store(range);
    // The range is already in terms of the current text. Stamping it after it is stored makes
    // later reads apply only the edits that follow.
    if (document)
        document->stampStoredRange(m_range);
}

bool QVXMLNode::mergeOnOverlapAtStart() const
{
    // For an attribute at {10, 3}, two characters inserted at 10 become part of it and give {10,
    // 5}, while an insertion at 13, just past its end, does not widen it. Text takes in both.
    const QVXMLNodeKind k = kind();
    return k == XMLNodeKind::Attribute || k == XMLNodeKind::Namespace || k == XMLNodeKind::Text;
}

bool QVXMLNode::mergeOnOverlapAtEnd() const
{
    return kind() == XMLNodeKind::Text;
}

void QVXMLNode::removeRange()
{
    // Goes through the virtual setRange(), so a class with its own range handling takes part.
    setRange(platform::Range{platform::NotFound, 0});
}

void QVXMLNode::removeAllRanges()
{
    // The node's subtree: the walk stops at its next sibling, or where it leaves the subtree
    // when the node has none.
    const QVXMLNodePtr stop = nextSibling();
    removeRange();
    // The ancestor test matters when there is no next sibling: stop is then null, and the walk
    // would otherwise run on into the nodes after the parent. nextNode() passes over attribute and
    // namespace nodes, so this loop does not visit them.
    for (QVXMLNodePtr node = nextNode(); node && node != stop && isAncestorOf(node.get()); node = node->nextNode())
        node->removeRange();
}

// --- Processing instructions ------------------------------------------------------------------------

std::optional<QVXMLNodeArray> QVXMLNode::attributesForProcessingInstruction(const QVXMLNode* processingInstruction)
{
    const std::optional<PseudoAttributes> attributes = pseudoAttributeMap().value(processingInstruction);
    // No entry gives nullopt, while an entry with an empty list gives an empty array; callers can
    // tell the two apart.
    return attributes ? std::optional<QVXMLNodeArray>(attributes->list.toArray()) : std::nullopt;
}

void QVXMLNode::setAttributesForProcessingInstruction(const std::optional<QVXMLNodeArray>& attributes,
                                                      const QVXMLNode* processingInstruction)
{
    pseudoAttributeMap().setValue(processingInstruction, attributes ? std::optional<PseudoAttributes>(*attributes)
                                                                    : std::nullopt);
}

QVXMLDocument* QVXMLNode::documentForProcessingInstruction(const QVXMLNode* processingInstruction)
{
    // An instruction without an entry answers null.
    return documentMap().value(processingInstruction).value_or(nullptr);
}

void QVXMLNode::setDocumentForProcessingInstruction(QVXMLDocument* document, const QVXMLNode* processingInstruction)
{
    // A null document becomes an absent value, which removes the entry instead of storing a null
    // pointer. Pass only processing instructions, since the destructor clears entries for that
    // kind alone.
    documentMap().setValue(processingInstruction,
                           document ? std::optional<QVXMLDocument*>(document) : std::optional<QVXMLDocument*>());
}

std::optional<QVXMLNodeArray> QVXMLNode::attributes() const
{
    if (kind() != XMLNodeKind::ProcessingInstruction)
        return std::nullopt;
    return attributesForProcessingInstruction(this);
}

void QVXMLNode::setAttributes(const std::optional<QVXMLNodeArray>& attributes)
{
    // Only processing instructions keep pseudo-attributes: the map never holds other nodes,
    // whose entries nothing would remove.
    if (kind() == XMLNodeKind::ProcessingInstruction)
        setAttributesForProcessingInstruction(attributes, this);
}

// --- Queries ---------------------------------------------------------------------------------------

std::optional<QVXMLNodeArray> QVXMLNode::nodesForXPathIncludeNamespaceNodesError(const QString& xpath,
                                                                                bool includeNamespaceNodes,
                                                                                platform::Error* error) const
{
    // For "/a/b/namespace::x" the last slash is at 4, so the last step is "namespace::x" and the
    // rest is "/a/b". Without a slash the index is -1 and mid(0) takes the whole expression as the
    // last step.
    const qsizetype slash = xpath.lastIndexOf(QLatin1Char('/'));
    const QString lastStep = xpath.mid(slash + 1);
    if (!includeNamespaceNodes || !lastStep.startsWith(QLatin1String("namespace::")))
        return nodesForXPathError(xpath, error);
    // The maximum turns -1 into 0, because left(-1) would return the whole expression, namespace
    // step included.
    const auto elements = nodesForXPathError(xpath.left(std::max<qsizetype>(slash, 0)), error);
    const QStringList parts = lastStep.split(QStringLiteral("::"));
    QVXMLNodeArray found;
    // When the inner query fails the answer is an empty array, not nullopt, so a caller has to
    // look at error to notice it.
    if (!elements || parts.size() < 2)
        return found;
    for (const QVXMLNodePtr& node : *elements) {
        const auto* element = QVXMLNodeAs<QVXMLAbstractElement>(node.get());
        // The rest of the path may select text or other kinds; these, and elements without
        // namespaces, add nothing.
        if (!element || node->kind() != XMLNodeKind::Element || !element->namespacesInternalAPI())
            continue;
        for (const QVXMLNodePtr& aNamespace : *element->namespacesInternalAPI()) {
            // The prefix is compared literally, with no wildcards. Matches are gathered element by
            // element, so a prefix declared on two selected elements appears twice.
            if (aNamespace->name() == parts[1])
                found.push_back(aNamespace);
        }
    }
    return found;
}

QString QVXMLNode::kindLabel() const
{
    switch (kind()) {
    case XMLNodeKind::Document: return QStringLiteral("Document");
    case XMLNodeKind::Element: return QStringLiteral("Element");
    case XMLNodeKind::Attribute: return QStringLiteral("Attribute");
    case XMLNodeKind::ProcessingInstruction: return QStringLiteral("Processing Instruction");
    case XMLNodeKind::Comment: return QStringLiteral("Comment");
    case XMLNodeKind::Text: return QStringLiteral("Text");
    case XMLNodeKind::DTD: return QStringLiteral("Document Type Definition");
    case XMLNodeKind::EntityDeclaration: return QStringLiteral("Entity Declaration");
    case XMLNodeKind::AttributeDeclaration: return QStringLiteral("Attribute List Declaration");
    case XMLNodeKind::ElementDeclaration: return QStringLiteral("Element Type Declaration");
    // Namespace nodes and notation declarations have no label of their own and also end up here.
    default: return QStringLiteral("None");
    }
}

QString QVXMLNode::QVXMLNodeDescription() const
{
    return platform::format("[%s/%@/%p]", className(), kindLabel(), static_cast<const void*>(this));
}

bool QVXMLNode::isDTDNode() const
{
    // Relies on the numbering of the platform's kinds, which ends at 12 with notation
    // declarations. Renumbering them would change the answer without any compile error.
    const auto k = static_cast<quint64>(kind());
    return k >= 8 && k <= 12;
}

bool QVXMLNode::preservesSpaces() const
{
    // The question passes up from parent to parent until a class with its own answer is reached; a
    // node without a parent answers false.
    return m_parent && m_parent->preservesSpaces();
}

QVXMLStringAttributeLink QVXMLNode::attributeLink() const
{
    // The direct parent is tried before the document, so a declaration inside a DTD gets the link
    // of that DTD.
    if (const auto* DTD = QVXMLNodeAs<QVXMLDTD>(m_parent))
        return DTD->attributeLink();
    const QVXMLDocument* document = rootDocumentPointer();
    return document ? document->attributeLink() : QVXMLStringAttributeLink();
}

// --- Change announcements ---------------------------------------------------------------------------

namespace {

QVXMLObservationHub* hubOf(const QVXMLNode& node, bool create)
{
    const QVXMLDocument* document = node.rootDocumentPointer();
    // With create false the result may be null, when the document has no hub yet. The hub for
    // detached nodes is there in either case.
    return document ? document->observationHub(create) : &QVXMLObservationHub::detachedNodesHub();
}

const QStringList& nodeValueKeys()
{
    // Built once on first use. The will and did calls share this list, so each announced key gets
    // both halves.
    static const QStringList keys{QStringLiteral("attributedName"), QStringLiteral("attributedNameUsingUIFont"),
                                  QStringLiteral("attributedValue"), QStringLiteral("attributedValueUsingUIFont"),
                                  QStringLiteral("attributes"),      QStringLiteral("namespaces"),
                                  QStringLiteral("displayName"),     QStringLiteral("XPath")};
    return keys;
}

}  // namespace

QVXMLNode::ObservationToken QVXMLNode::addObserverForKeyPath(const QString& keyPath, Observer observer,
                                                             bool wantsPrior)
{
    // Registering needs a hub, so the document makes one here if necessary; the other callers pass
    // false.
    return hubOf(*this, true)->addObserver(self<QVXMLNode>(), keyPath, std::move(observer), wantsPrior);
}

void QVXMLNode::removeObserverForKeyPath(ObservationToken token, const QString&)
{
    QVXMLObservationHub* hub = hubOf(*this, false);
    // An observer added while the node was outside a document stays in the detached hub after the
    // node is inserted. When the present hub does not know the token, that one is tried too. The
    // key path is not needed, as the token identifies the observer.
    if (!hub || !hub->removeObserver(token))
        QVXMLObservationHub::detachedNodesHub().removeObserver(token);
}

void QVXMLNode::willChangeValueForKey(const QString& key) const
{
    // This process-wide test comes first because finding the hub means looking up the root
    // document, which would be wasted on every change when nobody listens.
    if (!QVXMLObservationHub::anyObservers())
        return;
    // No hub means that nobody has registered with this document, so there is nothing to tell.
    if (QVXMLObservationHub* hub = hubOf(*this, false))
        hub->announce(this, key, true);
}

void QVXMLNode::didChangeValueForKey(const QString& key) const
{
    if (!QVXMLObservationHub::anyObservers())
        return;
    // The hub is looked up afresh, so a node that changed documents since the will call announces
    // this half in its new document's hub.
    if (QVXMLObservationHub* hub = hubOf(*this, false))
        hub->announce(this, key, false);
}

void QVXMLNode::willChangeValuesForNode() const
{
    // Call this before the change and didChangeValuesForNode() after it. Observers run inside the
    // call, so at this point they still read the old values.
    for (const QString& key : nodeValueKeys())
        willChangeValueForKey(key);
}

void QVXMLNode::didChangeValuesForNode() const
{
    for (const QString& key : nodeValueKeys())
        didChangeValueForKey(key);
}
