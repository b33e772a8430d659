/*
 * Implements the common base of the model's nodes, which holds its content either as a lean record
 * (a name string plus one word packing value and kind) or as a reference to a platform node. Reads
 * try the record first; what it cannot answer goes through NSXMLNode(), for which a lean node gets
 * its platform node built. Some edits of a lean node rewrite the record, while the others change
 * the platform node. XPath and XQuery run on the platform tree and their node results are mapped
 * back to model nodes by path. Tree operations such as parent() or detach() end the process here
 * unless a concrete class overrides them.
 */
#include "QVXML/Model/QVXMLAbstractNode.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLLeanTree.h"
#include "QVXML/Model/QVXMLModelReport.h"
#include "QVXML/Model/QVXMLNodeFactory.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/Format.h"

#include <algorithm>

using platform::XMLNodeKind;

namespace {

// `text` in UTF-8, as QString::toUtf8() writes it, kept on the stack when short: the
// factories' arguments are mostly names and short values.
class UTF8 {
public:
    // Text of up to 85 characters (255 / 3) is tried inline: three bytes is the most a character
    // encoded there takes, so 85 of them fill 255 bytes and the terminator takes the last of the
    // 256. The loop therefore needs no bounds check. A null string has size 0 and ends up as an
    // empty, terminated string.
    explicit UTF8(const QString& text)
    {
        if (text.size() <= Capacity / 3 && encodeInline(text))
            return;
        // The byte array is kept as a member because m_data points into it and must stay valid as
        // long as this object.
        m_heap = text.toUtf8();
        m_data = m_heap.constData();
        m_size = m_heap.size();
    }
    // No copies: m_data may point at this object's own m_inline, and a copied pointer would still
    // refer to the source's buffer.
    UTF8(const UTF8&) = delete;
    UTF8& operator=(const UTF8&) = delete;

    const char* data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    static constexpr qsizetype Capacity = 255;

    // Characters of the Basic Multilingual Plane only: anything with a surrogate (astral
    // characters, broken pairs) goes through toUtf8().
    bool encodeInline(const QString& text)
    {
        char* out = m_inline;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // One, two or three bytes by range: "A" stays 41, U+00E9 becomes C3 A9 and U+20AC
            // becomes E2 82 AC (hexadecimal).
            if (u < 0x80) {
                *out++ = char(u);
            } else if (u < 0x800) {
                *out++ = char(0xC0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3F));
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                // Bytes already written inline are simply abandoned: m_size is set only on
                // success, and the constructor then points m_data at the heap copy.
                return false;
            } else {
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            }
        }
        *out = '\0';
        m_size = out - m_inline;
        return true;
    }

    char m_inline[Capacity + 1];
    const char* m_data = m_inline;
    qsizetype m_size = 0;
    QByteArray m_heap;
};

}  // namespace

// --- Factories ------------------------------------------------------------------------------

QVXMLRef<QVXMLDocument> QVXMLAbstractNode::document()
{
    return QVXMLDocument::document();
}

QVXMLRef<QVXMLDocument> QVXMLAbstractNode::documentWithRootElement(const QVXMLRef<QVXMLElement>& root)
{
    // A null root is allowed and gives the document as document() makes it, without a root element
    // set.
    auto document = QVXMLDocument::document();
    if (root)
        document->setRootElement(root);
    return document;
}

QVXMLRef<QVXMLElement> QVXMLAbstractNode::elementWithName(const QString& name)
{
    return QVXMLElement::elementWithName(name);
}

QVXMLRef<QVXMLElement> QVXMLAbstractNode::elementWithNameURI(const QString& name, const QString& URI)
{
    return QVXMLElement::elementWithNameURI(name, URI);
}

QVXMLRef<QVXMLElement> QVXMLAbstractNode::elementWithNameStringValue(const QString& name, const QString& value)
{
    return QVXMLElement::elementWithNameStringValue(name, value);
}

QVXMLRef<QVXMLElement> QVXMLAbstractNode::elementWithNameChildrenAttributes(const QString& name,
                                                                            const QVXMLNodeArray& children,
                                                                            const QVXMLNodeArray& attributes)
{
    return QVXMLElement::elementWithNameChildrenAttributes(name, children, attributes);
}

QVXMLNodePtr QVXMLAbstractNode::attributeWithNameStringValue(const QString& name, const QString& value)
{
    // The null QString means "no URI given", which the function below tells apart from an empty
    // one.
    return attributeWithNameURIStringValue(name, QString(), value);
}

QVXMLNodePtr QVXMLAbstractNode::attributeWithNameURIStringValue(const QString& name, const QString& URI,
                                                                const QString& value)
{
    // The value gets a name of its own because both its pointer and its length are passed. The
    // temporary made for the name lives until the end of the full expression, so its pointer is
    // valid during the factory call.
    const UTF8 utf8Value(value);
    QVXMLNodePtr node = QVXMLNodeFactory().attribute(UTF8(name).data(), utf8Value.data(), utf8Value.size());
    // Tests for null, not for empty: an empty but non-null URI is still set. Setting one goes
    // through the platform node, so an attribute without a URI avoids that step.
    if (node && !URI.isNull())
        node->setURI(URI);
    return node;
}

QVXMLNodePtr QVXMLAbstractNode::namespaceWithNameStringValue(const QString& name, const QString& value)
{
    return QVXMLNodeFactory().namespaceDeclaration(UTF8(name).data(), UTF8(value).data());
}

QVXMLNodePtr QVXMLAbstractNode::processingInstructionWithNameStringValue(const QString& target, const QString& data)
{
    return QVXMLNodeFactory().processingInstruction(UTF8(target).data(), UTF8(data).data());
}

QVXMLNodePtr QVXMLAbstractNode::commentWithStringValue(const QString& text)
{
    return QVXMLNodeFactory().comment(UTF8(text).data());
}

QVXMLRef<QVXMLTextNode> QVXMLAbstractNode::textWithStringValue(const QString& text)
{
    const UTF8 utf8(text);
    return QVXMLNodeFactory().text(utf8.data(), utf8.size());
}

QVXMLRef<QVXMLTextNode> QVXMLAbstractNode::textWithStringValueIsCDATA(const QString& text, bool isCDATA)
{
    const UTF8 utf8(text);
    QVXMLRef<QVXMLTextNode> node = QVXMLNodeFactory().text(utf8.data(), utf8.size());
    // The CDATA state is set after creation, for false as well as true, so the result does not
    // depend on what the factory starts with.
    if (node)
        node->setIsCDATA(isCDATA);
    return node;
}

QVXMLRef<QVXMLDTDNode> QVXMLAbstractNode::DTDNodeWithXMLString(const QString& text)
{
    return QVXMLDTDNode::DTDNodeWithXMLString(text);
}

// --- Qualified names --------------------------------------------------------------------------

std::optional<QString> QVXMLAbstractNode::localNameForName(const std::optional<QString>& name)
{
    // Null and empty names come back unchanged, so a caller can still tell nullopt from "".
    if (!name || name->isEmpty())
        return name;
    return platform::XMLNode::localNameForName(*name);
}

QString QVXMLAbstractNode::prefixForName(const std::optional<QString>& name)
{
    // Both a missing and an empty name give an empty, non-null string, unlike localNameForName,
    // which keeps the difference.
    if (!name || name->isEmpty())
        return QStringLiteral("");
    return platform::XMLNode::prefixForName(*name);
}

QVXMLNodePtr QVXMLAbstractNode::predefinedNamespaceForPrefix(const QString& prefix)
{
    // A namespace node is returned for every prefix. When the platform knows no predefined
    // namespace for it, the node keeps the content it was created with, so a non-null result does
    // not prove that the prefix is predefined.
    QVXMLNodePtr node = QVXMLNode::nodeWithKindOptions(XMLNodeKind::Namespace);
    if (auto predefined = platform::XMLNode::predefinedNamespaceForPrefix(prefix))
        node->setNSXMLNode(std::move(predefined));
    return node;
}

// --- Wrapped node and forwarded operations --------------------------------------------------------

namespace {

// The kinds a node can be lean as, by their codes 1 to 6.
constexpr XMLNodeKind leanKinds[] = {XMLNodeKind::Invalid,   XMLNodeKind::Element, XMLNodeKind::Attribute,
                                     XMLNodeKind::Namespace, XMLNodeKind::ProcessingInstruction,
                                     XMLNodeKind::Comment,   XMLNodeKind::Text};

// Position in the table is the code: Element gives 1, Comment 5, Text 6. The search starts at 1
// because entry 0 is a placeholder, so Invalid throws just as Document or DTD does. The table's
// order and setLeanContent's packing belong together.
quintptr leanCodeOfKind(XMLNodeKind kind)
{
    for (quintptr code = 1; code < std::size(leanKinds); ++code) {
        if (leanKinds[code] == kind)
            return code;
    }
    throw std::invalid_argument("QVXMLAbstractNode: no node of that kind is lean");
}

}  // namespace

QVXMLAbstractNode::~QVXMLAbstractNode()
{
    // Exactly one of m_leanName and m_NSXMLNode is alive, so the destructor has to run the
    // matching one by hand. The value's word owns its string: the code bits are masked off first,
    // then the temporary made from the word releases it.
    if (isLean()) {
        m_leanName.~QVXMLLeanString();
        QVXMLLeanString::fromWord(m_leanWord & ~LeanCodeBits);  // dropped here
    } else {
        m_NSXMLNode.~XMLRef();
    }
}

void QVXMLAbstractNode::buildPlatformTree() const
{
    QVXMLLeanTree::build(*this);
}

std::optional<QVXMLLeanContent> QVXMLAbstractNode::leanContent() const
{
    // The result is built from views of the name and value, not copies, so it must not be used
    // after the record is changed or dropped.
    if (!isLean())
        return std::nullopt;
    return QVXMLLeanContent(leanKinds[leanCode()], m_leanName.view(),
                            QVXMLLeanString::viewOfStoredWord(m_leanWord));
}

void QVXMLAbstractNode::setLeanContent(QVXMLNodeKind kind, QVXMLLeanString name, QVXMLLeanString value)
{
    // The kind is checked before anything is touched, so a kind that cannot be lean throws and
    // leaves the node as it was.
    const quintptr code = leanCodeOfKind(kind);
    // Drops whatever the node held, record or platform reference, and leaves an empty reference.
    // That is destroyed next so the name can be constructed in its place.
    becomeNonLean({});
    m_NSXMLNode.~XMLRef();
    new (&m_leanName) QVXMLLeanString(std::move(name));
    // Ownership of the value passes into the plain word. From here on only fromWord() on the
    // masked word can release it, as the destructor and becomeNonLean do.
    const quintptr word = value.releaseToWord();
    // Code and value share one word: codes go up to 6, so they need the three lowest bits, and the
    // value's word must leave all code bits clear for the OR below to be reversible.
    Q_ASSERT((word & LeanCodeBits) == 0);
    m_leanWord = word | code;
}

// Turns the node into one holding `node`, which may be null, and hands the old record to the
// caller, who may reuse or drop it. A node that was not lean gives back kind Invalid with empty
// strings, and its former platform reference is released.
QVXMLAbstractNode::LeanParts QVXMLAbstractNode::becomeNonLean(platform::XMLRef<platform::XMLNode> node) const
{
    LeanParts parts{XMLNodeKind::Invalid, {}, {}};
    if (isLean()) {
        // Kind and value are both read out of m_leanWord, so this has to happen before the word is
        // overwritten with NotLean below. Otherwise the value's string would never be released.
        parts.kind = leanKinds[leanCode()];
        parts.name = std::move(m_leanName);
        parts.value = QVXMLLeanString::fromWord(m_leanWord & ~LeanCodeBits);
        m_leanName.~QVXMLLeanString();
        // The assignment further down needs a live reference to assign to, so an empty one is
        // constructed where the name was.
        new (&m_NSXMLNode) platform::XMLRef<platform::XMLNode>();
    }
    m_leanWord = NotLean;
    m_NSXMLNode = std::move(node);
    return parts;
}

void QVXMLAbstractNode::setNSXMLNode(platform::XMLRef<platform::XMLNode> node)
{
    becomeNonLean(std::move(node));
}

bool QVXMLAbstractNode::isEquivalentTo(const QVXMLAbstractNode& other) const
{
    // False whenever either side has no platform node, even when both lack one. Comparing lean
    // nodes goes through NSXMLNode() for both.
    return NSXMLNode() && other.NSXMLNode() && NSXMLNode()->isEqual(*other.NSXMLNode());
}

QVXMLNodeKind QVXMLAbstractNode::kind() const
{
    if (isLean())
        return leanKinds[leanCode()];
    // A document's own kind needs none of its lean nodes built.
    return m_NSXMLNode ? m_NSXMLNode->kind() : XMLNodeKind::Invalid;
}

// A lean node answers the reads its record can answer; the others read the platform node,
// built first.
QString QVXMLAbstractNode::readLeanOrPlatform(std::optional<QString> (QVXMLLeanContent::*leanRead)() const,
                                              QString (platform::XMLNode::*platformRead)() const) const
{
    if (const std::optional<QVXMLLeanContent> lean = leanContent()) {
        // An empty optional means the record cannot answer, which is different from an empty
        // string: that is a valid answer and is returned without looking at the platform node.
        if (std::optional<QString> answer = ((*lean).*leanRead)())
            return *answer;
    }
    const auto& node = NSXMLNode();
    // With neither a record nor a platform node the result is a null QString.
    return node ? ((*node).*platformRead)() : QString();
}

QString QVXMLAbstractNode::name() const
{
    return readLeanOrPlatform(&QVXMLLeanContent::nameRead, &platform::XMLNode::name);
}

QString QVXMLAbstractNode::stringValue() const
{
    return readLeanOrPlatform(&QVXMLLeanContent::stringValueRead, &platform::XMLNode::stringValue);
}

QString QVXMLAbstractNode::localName() const
{
    return readLeanOrPlatform(&QVXMLLeanContent::localNameRead, &platform::XMLNode::localName);
}

QString QVXMLAbstractNode::prefix() const
{
    return readLeanOrPlatform(&QVXMLLeanContent::prefixRead, &platform::XMLNode::prefix);
}

void QVXMLAbstractNode::setName(const QString& name)
{
    // A lean element, attribute or instruction takes its new name into its record, as
    // setStringValue takes a value (the platform node built later resolves its namespace).
    const XMLNodeKind leanKind = isLean() ? kind() : XMLNodeKind::Invalid;
    // Namespaces, texts and comments are not in this list, so a lean one goes on to its platform
    // node below.
    if (leanKind == XMLNodeKind::Element || leanKind == XMLNodeKind::Attribute
        || leanKind == XMLNodeKind::ProcessingInstruction) {
        const QByteArray bytes = name.toUtf8();
        // Between this call and setLeanContent the node has neither record nor platform node, so
        // the new name is encoded beforehand and nothing may read the node in between. Kind and
        // value are carried over, and only the name is replaced.
        LeanParts parts = becomeNonLean({});
        setLeanContent(parts.kind, QVXMLLeanString(bytes.constData(), bytes.size()), std::move(parts.value));
        return;
    }
    if (NSXMLNode())
        NSXMLNode()->setName(name);
}
// This and the other one-line forwarders down to XMLString() go through NSXMLNode(), so using one
// on a lean node costs building its platform node. Without a platform node the getters return an
// empty value or 0 and the setters do nothing.
QVariant QVXMLAbstractNode::objectValue() const { return NSXMLNode() ? NSXMLNode()->objectValue() : QVariant(); }
void QVXMLAbstractNode::setObjectValue(const QVariant& value) { if (NSXMLNode()) NSXMLNode()->setObjectValue(value); }
quint64 QVXMLAbstractNode::index() const
{
    // A lean child of an element finds itself in the element's child list, which the platform
    // element's (built from it) would repeat: sibling steps need no platform tree.
    if (isLean() && kind() != XMLNodeKind::Attribute && kind() != XMLNodeKind::Namespace) {
        // Attributes and namespaces are excluded above because an element keeps them in lists of
        // their own, and a search of childNodes() would not find them. Under any other parent,
        // such as a document, the platform node is asked.
        const QVXMLNodePtr owner = parent();
        if (owner && owner->kind() == XMLNodeKind::Element) {
            const std::span<const QVXMLNodePtr> children = owner->childNodes();
            // Compares identity, not content, so two equal texts keep different indexes. The cost
            // grows with the position: visiting all siblings by index() is quadratic in their
            // number.
            for (size_t i = 0; i < children.size(); ++i) {
                if (children[i].get() == this)
                    return quint64(i);
            }
        }
    }
    // 0 stands both for the first position and for a node without a platform node.
    return NSXMLNode() ? NSXMLNode()->index() : 0;
}
quint64 QVXMLAbstractNode::level() const { return NSXMLNode() ? NSXMLNode()->level() : 0; }
QString QVXMLAbstractNode::XPath() const { return NSXMLNode() ? NSXMLNode()->XPath() : QString(); }
void QVXMLAbstractNode::setURI(const QString& URI) { if (NSXMLNode()) NSXMLNode()->setURI(URI); }
QString QVXMLAbstractNode::description() const { return NSXMLNode() ? NSXMLNode()->description() : QString(); }
QString QVXMLAbstractNode::XMLString() const { return NSXMLNode() ? NSXMLNode()->XMLString() : QString(); }

void QVXMLAbstractNode::setStringValueResolvingEntities(const QString& value, bool resolvingEntities)
{
    if (NSXMLNode())
        NSXMLNode()->setStringValueResolvingEntities(value, resolvingEntities);
}

QString QVXMLAbstractNode::XMLStringWithOptions(quint64 options) const
{
    return NSXMLNode() ? NSXMLNode()->XMLStringWithOptions(options) : QString();
}

QString QVXMLAbstractNode::canonicalXMLStringPreservingComments(bool comments) const
{
    return NSXMLNode() ? NSXMLNode()->canonicalXMLStringPreservingComments(comments) : QString();
}

// --- Operations with logic of their own --------------------------------------------------------

void QVXMLAbstractNode::setStringValue(const QString& value)
{
    // A lean text, comment, instruction or attribute takes the value into its record: the edit
    // engine sets one per keystroke, and building a large document's platform tree for it
    // would take seconds (a tree built later is made from the record).
    const XMLNodeKind leanKind = isLean() ? kind() : XMLNodeKind::Invalid;
    // An xml:space attribute is kept out of the quick path because its owner's space handling must
    // change with it, which happens below. Lean elements and namespaces also go on to the platform
    // node.
    if (leanKind == XMLNodeKind::Text || leanKind == XMLNodeKind::Comment
        || leanKind == XMLNodeKind::ProcessingInstruction
        || (leanKind == XMLNodeKind::Attribute && name() != QLatin1String("xml:space"))) {
        const QByteArray bytes = value.toUtf8();
        // Name and kind are moved over from the old record; the old value is released together
        // with `parts`.
        LeanParts parts = becomeNonLean({});
        setLeanContent(parts.kind, std::move(parts.name), QVXMLLeanString(bytes.constData(), bytes.size()));
        return;
    }
    // kind() reports Attribute only for a lean node or one that has a platform node, which is why
    // the pointer is used without a test here.
    if (kind() == XMLNodeKind::Attribute && NSXMLNode()->hasPrefixAndLocalName("xml", "space")) {
        const QVXMLNodePtr owner = parent();
        // A detached attribute has no owner to update. When it is later added, addAttribute
        // applies its value to the new element.
        if (auto* element = QVXMLNodeAs<QVXMLAbstractElement>(owner.get())) {
            // The comparison is exact: "preserve" and "default" set the element's own handling,
            // while anything else, "Preserve" or "" for instance, clears it, so the element
            // follows its parent again.
            if (value == QLatin1String("preserve"))
                element->setPreservesSpaces(true);
            else if (value == QLatin1String("default"))
                element->setPreservesSpaces(false);
            else
                element->clearSpaceHandlingSpecification();
        }
    }
    if (NSXMLNode())
        NSXMLNode()->setStringValue(value);
}

QString QVXMLAbstractNode::stringValueResolvingEntities() const
{
    // The resolving is done on a scratch text node because it is a setter: this node's own value
    // stays as it is.
    const auto text = textWithStringValue(QStringLiteral(""));
    text->setStringValueResolvingEntities(stringValue(), true);
    return text->stringValue();
}

bool QVXMLAbstractNode::isCDATA() const
{
    // The state is read from the serialised form, since the base class keeps no flag for it. The
    // kind is tested first so that elements and documents are not serialised just to answer false.
    return kind() == XMLNodeKind::Text && XMLString().startsWith(QLatin1String("<![CDATA["));
}

QString QVXMLAbstractNode::URI() const
{
    // Only a null URI leads to the DTD lookup; an empty one counts as the node's own answer.
    const QString own = NSXMLNode() ? NSXMLNode()->URI() : QString();
    if (!own.isNull())
        return own;
    const QVXMLNodeKind k = kind();
    if (k != XMLNodeKind::Element && k != XMLNodeKind::Attribute)
        return QString();
    // A namespace may also come from a default that the DTD declares for xmlns on the element. The
    // lookup needs a document with a DTD, so a node outside any document gets a null string.
    const QVXMLDocument* document = rootDocumentPointer();
    const QVXMLRef<QVXMLDTD> DTD = document ? document->DTD() : nullptr;
    if (!DTD)
        return QString();
    QString elementName = name();
    if (k == XMLNodeKind::Attribute) {
        const QVXMLNodePtr owner = parent();
        elementName = owner ? owner->name() : QString();
    }
    const auto declaration = DTD->attributeDeclarationForNameElementName(QStringLiteral("xmlns"), elementName);
    return declaration ? declaration->stringValue() : QString();
}

// --- Tree operations a concrete class supplies ------------------------------------------------------

void QVXMLAbstractNode::overrideMe(const char* operation) const
{
    // The kind is put in the message because the same operation can fail for nodes of several
    // classes.
    QVXMLModelFatal("QVXMLAbstractNode", __LINE__, operation,
                    platform::format("Override me (node kind is %lu)!", static_cast<quint64>(kind())));
}

void QVXMLAbstractNode::notYetImplemented(const char* file, int line, const QString& operation)
{
    QVXMLModelFatal(file, line, operation.toUtf8().constData(),
                    platform::format("%@: is not yet implemented!", operation));
}

QVXMLRef<QVXMLDocument> QVXMLAbstractNode::rootDocument() const
{
    QVXMLDocument* document = rootDocumentPointer();
    if (!document)
        return nullptr;
    // The raw pointer owns nothing, so a reference is handed out only if the document can still be
    // retained. adopt() takes over the count retainIfAlive has just added; constructing an
    // ordinary reference would add a second one and the document would never be released.
    return QVXMLNodeCounts::retainIfAlive(document) ? QVXMLRef<QVXMLDocument>::adopt(document) : nullptr;
}

// The value-returning functions in this group have no return statement: they rely on overrideMe
// never returning, so it must stay that way.
QVXMLDocument* QVXMLAbstractNode::rootDocumentPointer() const { overrideMe("-[QVXMLAbstractNode rootDocument]"); }
QVXMLNodePtr QVXMLAbstractNode::parent() const { overrideMe("-[QVXMLAbstractNode parent]"); }
QVXMLNodePtr QVXMLAbstractNode::childAtIndex(quint64) const { overrideMe("-[QVXMLAbstractNode childAtIndex:]"); }
void QVXMLAbstractNode::insertChildAtIndex(const QVXMLNodePtr&, quint64)
{
    overrideMe("-[QVXMLAbstractNode insertChild:atIndex:]");
}
void QVXMLAbstractNode::insertChildrenAtIndex(const QVXMLNodeArray&, quint64)
{
    overrideMe("-[QVXMLAbstractNode insertChildren:atIndex:]");
}
void QVXMLAbstractNode::addChild(const QVXMLNodePtr&) { overrideMe("-[QVXMLAbstractNode addChild:]"); }
void QVXMLAbstractNode::replaceChildAtIndexWithNode(quint64, const QVXMLNodePtr&)
{
    overrideMe("-[QVXMLAbstractNode replaceChildAtIndex:withNode:]");
}
void QVXMLAbstractNode::removeChildAtIndex(quint64) { overrideMe("-[QVXMLAbstractNode removeChildAtIndex:]"); }
QVXMLNodePtr QVXMLAbstractNode::previousSibling() const { overrideMe("-[QVXMLAbstractNode previousSibling]"); }
QVXMLNodePtr QVXMLAbstractNode::nextSibling() const { overrideMe("-[QVXMLAbstractNode nextSibling]"); }
QVXMLNodePtr QVXMLAbstractNode::previousNode() const { overrideMe("-[QVXMLAbstractNode previousNode]"); }
QVXMLNodePtr QVXMLAbstractNode::nextNode() const { overrideMe("-[QVXMLAbstractNode nextNode]"); }
void QVXMLAbstractNode::detach() { overrideMe("-[QVXMLAbstractNode detach]"); }

// --- Mapping platform results to model nodes -----------------------------------------------------

QVXMLNodePtr QVXMLAbstractNode::QVXMLNodeForNSXMLNode(const platform::XMLNode* node) const
{
    // The result is a node of this node's document; without one there is no tree to look in and
    // the result is null.
    const QVXMLRef<QVXMLDocument> document = rootDocument();
    if (!node || !document)
        return nullptr;
    std::vector<platform::XMLRef<platform::XMLNode>> chain;
    // The chain runs from the node up to its root: for b inside the root element a it is b, a,
    // document. The const_cast is only there to hold counted references; the nodes are not
    // changed.
    for (auto step = platform::makeXMLRef(const_cast<platform::XMLNode*>(node)); step; step = step->parent())
        chain.push_back(step);
    // The platform root stands for the model document: it must be the document's own node.
    if (chain.back().get() != document->NSXMLNode().get())
        return nullptr;
    // Walks the chain backwards, from root to node, one model step per platform step. The last
    // entry is the document itself and is skipped, so asking for the document's own node returns
    // the document. A step without a counterpart makes `current` null and ends the loop.
    QVXMLNodePtr current = document;
    for (auto it = chain.rbegin() + 1; it != chain.rend() && current; ++it) {
        const platform::XMLNode& step = **it;
        auto* element = QVXMLNodeAs<QVXMLAbstractElement>(current.get());
        switch (step.kind()) {
        case XMLNodeKind::Namespace:
            // Namespaces and attributes are found by name because they have no place among the
            // children.
            current = element ? element->namespaceForPrefix(step.name()) : nullptr;
            break;
        case XMLNodeKind::Attribute:
            current = element ? element->attributeForName(step.name()) : nullptr;
            break;
        default: {
            // Only documents, elements and DTDs have children to step into.
            const QVXMLNodeKind k = current->kind();
            const bool container = k == XMLNodeKind::Document || k == XMLNodeKind::Element || k == XMLNodeKind::DTD;
            // Finding a child by position works because model and platform children stand in the
            // same order at the same index. An edit made on one side only would make this return a
            // different node or none.
            current = container ? current->childAtIndex(step.index()) : nullptr;
            break;
        }
        }
    }
    return current;
}

std::optional<QVXMLResult> QVXMLAbstractNode::QVXMLResultForNSXMLResult(const platform::XMLQueryValue& value) const
{
    return std::visit(
        [this](const auto& v) -> std::optional<QVXMLResult> {
            // Only node results need mapping; strings, numbers and other values are passed on as
            // they are. A node without a model counterpart gives nullopt rather than a null node
            // inside a result.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, platform::XMLRef<platform::XMLNode>>) {
                QVXMLNodePtr mapped = QVXMLNodeForNSXMLNode(v.get());
                if (!mapped)
                    return std::nullopt;
                return std::make_optional<QVXMLResult>(std::move(mapped));
            } else {
                return std::make_optional<QVXMLResult>(v);
            }
        },
        value);
}

std::optional<std::vector<QVXMLResult>> QVXMLAbstractNode::arrayOfQVXMLResultForArrayOfNSXMLResult(
    const std::optional<std::vector<platform::XMLQueryValue>>& values) const
{
    // No list gives nullopt, while an empty list gives an empty list, so "failed" and "nothing
    // found" stay distinct.
    if (!values)
        return std::nullopt;
    std::vector<QVXMLResult> results;
    results.reserve(values->size());
    for (const auto& value : *values) {
        auto mapped = QVXMLResultForNSXMLResult(value);
        // All or nothing: one result that cannot be mapped discards those already mapped, so a
        // caller never gets a shortened list.
        if (!mapped)
            return std::nullopt;
        results.push_back(std::move(*mapped));
    }
    return results;
}

namespace {

platform::Error undeterminedValueError(const QString& expression)
{
    return platform::Error(QVErrorDomain, 2,
                           QVariantMap{{platform::LocalizedDescriptionKey,
                                        platform::format("Unable to determine value of XPath \"%@\"", expression)}});
}

}  // namespace

std::optional<QVXMLNodeArray> QVXMLAbstractNode::nodesForXPathError(const QString& xpath, platform::Error* error) const
{
    if (!NSXMLNode())
        return std::nullopt;
    try {
        const auto nodes = NSXMLNode()->nodesForXPathError(xpath, error);
        // The platform call was given `error` itself, so its own report is passed on and not
        // replaced.
        if (!nodes)
            return std::nullopt;
        QVXMLNodeArray mapped;
        mapped.reserve(nodes->size());
        for (const auto& node : *nodes) {
            QVXMLNodePtr modelNode = QVXMLNodeForNSXMLNode(node.get());
            // The query succeeded but a node found has no model node, so the failure is reported
            // here, as the platform has set no error for it.
            if (!modelNode) {
                platform::setError(error, undeterminedValueError(xpath));
                return std::nullopt;
            }
            mapped.push_back(std::move(modelNode));
        }
        // An exception from the query or from the mapping ends in the handler below and reaches
        // the caller as an error with nullopt.
        return mapped;
    } catch (const std::exception&) {
        platform::setError(error, undeterminedValueError(xpath));
        return std::nullopt;
    }
}

std::optional<std::vector<QVXMLResult>> QVXMLAbstractNode::objectsForXQueryError(const QString& query,
                                                                                  platform::Error* error) const
{
    return objectsForXQueryConstantsError(query, QVariantMap(), error);
}

std::optional<std::vector<QVXMLResult>> QVXMLAbstractNode::objectsForXQueryConstantsError(const QString& query,
                                                                                           const QVariantMap& constants,
                                                                                           platform::Error* error) const
{
    if (!NSXMLNode())
        return std::nullopt;
    // Without constants the simpler platform query is used, so objectsForXQueryError, which passes
    // an empty map, ends up there.
    const auto values = constants.isEmpty() ? NSXMLNode()->objectsForXQueryError(query, error)
                                            : NSXMLNode()->objectsForXQueryConstantsError(query, constants, error);
    if (!values)
        return std::nullopt;
    auto mapped = arrayOfQVXMLResultForArrayOfNSXMLResult(values);
    // Reached only after a successful query, so this error means that a node in the result could
    // not be mapped.
    if (!mapped)
        platform::setError(error, undeterminedValueError(query));
    return mapped;
}

// --- Entity names -------------------------------------------------------------------------------------

const QSet<QString>& QVXMLAbstractNode::predefinedEntityNames()
{
    // Built once, on the first call, and shared by reference with every caller.
    static const QSet<QString> names{QStringLiteral("amp"), QStringLiteral("apos"), QStringLiteral("gt"),
                                     QStringLiteral("lt"), QStringLiteral("quot")};
    return names;
}

std::optional<QSet<QString>> QVXMLAbstractNode::generalEntityNames() const
{
    return generalEntityNamesIncludingPredefinedEntities(true);
}

std::optional<QSet<QString>> QVXMLAbstractNode::generalEntityNamesIncludingPredefinedEntities(
    bool includingPredefined) const
{
    const QVXMLDocument* document = rootDocumentPointer();
    const QVXMLRef<QVXMLDTD> DTD = document ? document->DTD() : nullptr;
    std::optional<QSet<QString>> names = DTD ? DTD->generalEntityNames() : std::nullopt;
    // Here the caller still sees the difference between no names known (nullopt) and an empty set;
    // with the predefined names included the result is always a set.
    if (!includingPredefined)
        return names;
    // unite() changes the local set, not the shared one. A DTD declaring "logo" gives six names;
    // one that declares "amp" again still gives five, as a set holds it once.
    if (names && !names->isEmpty())
        return names->unite(predefinedEntityNames());
    return predefinedEntityNames();
}

std::optional<QSet<QString>> QVXMLAbstractNode::parameterEntityNames() const
{
    const QVXMLDocument* document = rootDocumentPointer();
    const QVXMLRef<QVXMLDTD> DTD = document ? document->DTD() : nullptr;
    // nullopt without a document or DTD; no predefined names are added, as XML has none for
    // parameter entities.
    return DTD ? DTD->parameterEntityNames() : std::nullopt;
}
