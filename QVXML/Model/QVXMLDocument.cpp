/*
 * Keeps the model of one XML text: its leading declaration, DTD and children presented as one
 * outline, its log of range adjustments, its grammar and its shared strings. A document enters a
 * class-wide registry when constructed and leaves it as the first step of its destruction, so a
 * serial number can be turned back into a live document. Text comes in through an installed
 * parser, copied out under a lock before it runs. Schema locations are read from the root element,
 * completed from the catalog, and then matched against the root's namespace. Lean roots take
 * separate paths that avoid building the platform tree.
 */
#include "QVXML/Model/QVXMLDocument.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTreeBuilder.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/xml/XMLDocument.h"

#include <QRegularExpression>
#include <atomic>
#include <mutex>

using platform::XMLNodeKind;

namespace {

// Location attributes are looked for in this namespace first and in the schema namespace second.
const QString SchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
// Also what isSchema compares the root's namespace with.
const QString SchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

std::mutex g_parserMutex;  // guards g_parser
QVXMLDocument::Parser g_parser;

// Live documents by serial number.
struct DocumentRegistry {
    std::mutex mutex;
    // Atomic because serials are drawn before the mutex is taken.
    std::atomic<quint32> lastSerial{0};
    QHash<quint32, QVXMLDocument*> documents;  // guarded by mutex
};

DocumentRegistry& registry()
{
    static auto* documents = new DocumentRegistry;  // lives until exit: documents may go that late
    return *documents;
}

// Serials start at 1: fetch_add returns the old value, 0 for the first document, and 1 is added.
// At the wrap the old value 4294967295 plus 1 gives 0, so a second draw returns 0 and yields 1.
// Relaxed order is enough for the counter, as the map has its own lock.
quint32 registerDocument(QVXMLDocument* document)
{
    DocumentRegistry& r = registry();
    quint32 serial = r.lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    if (serial == 0)  // wrapped after four billion documents: 0 means none
        serial = r.lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.documents.insert(serial, document);
    return serial;
}

// The root element's namespace URI, as the element's own URI() gives it, without making a
// platform node: asking a lean root for its platform node builds the whole document's platform
// tree (seconds and hundreds of megabytes for a large text), and the markup thread asks this of
// every document. The root has no enclosing element: only its own declarations and the DTD's
// default of xmlns can name its namespace.
QString rootNamespaceURI(const QVXMLElement& root, const QVXMLRef<QVXMLDTD>& DTD)
{
    if (!root.isLean())
        return root.URI();
    const QString prefix = root.prefix();
    // A declaration on the root wins over both the fixed xml prefix and the DTD's default.
    if (const QVXMLNodePtr declaration = root.namespaceForPrefix(prefix))
        return declaration->stringValue();
    // The XML namespaces standard binds this prefix without any declaration.
    if (prefix == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    if (!DTD)
        return QString();
    const auto declaration = DTD->attributeDeclarationForNameElementName(QStringLiteral("xmlns"), root.name());
    // A null string means that nothing names a namespace; schemaURL tests for it.
    return declaration ? declaration->stringValue() : QString();
}

}  // namespace

QVXMLDocument::QVXMLDocument()
    : m_serial(registerDocument(this)),
      m_link(QVXMLStringAttributeLink::liveStringAttributeLink()),
      m_nodeDisplayNameMaxLength(QVXMLConstants::nodeDisplayNameMaxLength())
{
    // Only a starting capacity for the two intern tables; both grow beyond it.
    m_internedStrings.reserve(50);
    m_internedValues.reserve(100);
}

// Delegates to the default constructor so that a wrapping document also gets its serial, its link
// and its display name limit.
QVXMLDocument::QVXMLDocument(platform::XMLRef<platform::XMLNode> document) : QVXMLDocument()
{
    m_NSXMLNode = std::move(document);
}

QVXMLDocument::~QVXMLDocument()
{
    {
        // Leaving the registry comes first, so that documentWithSerial cannot hand out a document
        // that is already being taken apart. The inner block releases the lock before the nodes
        // are touched.
        DocumentRegistry& r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        r.documents.remove(m_serial);
    }
    if (m_XMLProcessingInstruction) {
        // Others may still hold the declaration, so its pointer to this document is cleared
        // whatever its use count.
        setDocumentForProcessingInstruction(nullptr, m_XMLProcessingInstruction.get());
        // Nobody else holds the declaration: its pseudo-attributes go with it.
        if (m_XMLProcessingInstruction.use_count() == 1)
            m_XMLProcessingInstruction->setAttributes(std::nullopt);
    }
    // The DTD and its declarations may outlive the document: they must not point at it.
    if (m_DTD && m_DTD->rootDocumentPointer() == this) {
        // Only bindings to this document are undone. A DTD that has since been bound to another
        // document fails the outer test and keeps its binding, and a declaration bound elsewhere
        // is passed over in the loop.
        for (const QVXMLNodePtr& child : m_DTD->childNodes()) {
            auto* declaration = QVXMLNodeAs<QVXMLDTDNode>(child.get());
            if (declaration && declaration->rootDocumentPointer() == this)
                declaration->setRootDocument(nullptr);
        }
        m_DTD->setRootDocument(nullptr);
    }
    // Tells holders of the link, such as text attributes, that the document they refer to is gone.
    m_link.setReferencedObjectIsLive(false);
}

// Gives null for serial 0 and for a document that no longer exists. The lock covers the lookup
// only and the pointer is not owned, so the caller must know that the document stays alive while
// it is used.
QVXMLDocument* QVXMLDocument::documentWithSerial(quint32 serial)
{
    if (serial == 0)
        return nullptr;
    DocumentRegistry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return r.documents.value(serial, nullptr);
}

QVXMLRef<QVXMLDocument> QVXMLDocument::document()
{
    return QVXMLMakeNode<QVXMLDocument>();
}

QVXMLRef<QVXMLDocument> QVXMLDocument::documentWithNSXMLDocument(platform::XMLRef<platform::XMLNode> document)
{
    return QVXMLTreeBuilder::documentWithNSXMLDocument(std::move(document));
}

QVXMLDocument::Parser QVXMLDocument::parser()
{
    // Returns a copy made under the lock. The caller then parses without holding it, so a long
    // parse does not block setParser or other parses.
    std::lock_guard<std::mutex> lock(g_parserMutex);
    return g_parser;
}

void QVXMLDocument::setParser(Parser parser)
{
    std::lock_guard<std::mutex> lock(g_parserMutex);
    g_parser = std::move(parser);
}

// Parses with the installed parser and reports its error even when a document is returned as well.
// With OptionKeepOnErrors the caller gets whatever the parser made, plus the error; without it,
// any error turns the result into null.
QVXMLRef<QVXMLDocument> QVXMLDocument::documentWithXMLStringOptionsError(const QString& text, quint64 options,
                                                                         platform::Error* error)
{
    const Parser parse = parser();
    if (!parse) {
        platform::setError(error, platform::errorWithDescription(QVErrorDomain, -1,
                                                                 QStringLiteral("No XML parser is available.")));
        return nullptr;
    }
    // Of the caller's option bits only XInclude reaches the parser.
    platform::Error parseError;
    // The error is collected in a local, because the choice below needs it even if the caller
    // passed no place for one.
    auto document = parse(text, platform::URL(), QVXMLDocumentKindXML,
                          (options & OptionXInclude) ? ParserOptionXInclude : 0, &parseError);
    if (!parseError.isNull())
        platform::setError(error, parseError);
    if ((options & OptionKeepOnErrors) || parseError.isNull())
        return document;
    return nullptr;
}

QString QVXMLDocument::originalXMLStringFallingBackToGeneratedXMLString(bool fallBack) const
{
    // Tests for null, not for empty: an empty original text is still the original and is returned
    // as it is.
    if (!m_originalXMLString.isNull())
        return m_originalXMLString;
    return fallBack ? XMLString() : QString();
}

platform::StringEncoding QVXMLDocument::stringEncoding() const
{
    const QString name = characterEncoding();
    // Without a named encoding, UTF-8 is assumed.
    return name.isEmpty() ? platform::UTF8StringEncoding : platform::stringEncodingForIANACharSetName(name);
}

// --- Edit log and ranges -----------------------------------------------------------------------------

void QVXMLDocument::addRangeAdjustment(const QVRange& adjustment)
{
    // An empty adjustment is not logged. The log itself is created by the first real one, so a
    // null m_rangeAdjustments means that nothing has been logged.
    if (adjustment.length == 0)
        return;
    if (!m_rangeAdjustments)
        m_rangeAdjustments = std::make_unique<QVRangeAdjustments>();
    m_rangeAdjustments->addRangeAdjustment(adjustment);
}

quint64 QVXMLDocument::adjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location,
                                                                                          bool atStart,
                                                                                          bool atEnd) const
{
    // A location is mapped as a range of length 0, so 40 becomes the range at 40 with no length,
    // and the range version does the work with the same merge flags. Only the location of its
    // result is used.
    QVRange range = QVMakeRange(location, 0);
    range.document = this;  // unset stamp: the location is in the current text
    return adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(range, atStart, atEnd).location;
}

quint64 QVXMLDocument::unadjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location,
                                                                                            bool atStart,
                                                                                            bool atEnd) const
{
    // Same approach as for the adjusted location, through the opposite mapping.
    QVRange range = QVMakeRange(location, 0);
    range.document = this;
    return unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(range, atStart, atEnd).location;
}

void QVXMLDocument::dumpRangeAdjustments() const
{
    if (m_rangeAdjustments)
        m_rangeAdjustments->dump();
}

// --- Outline children --------------------------------------------------------------------------------

quint64 QVXMLDocument::allChildCount() const
{
    // The XML declaration and the DTD are kept in their own fields, outside childCount. With both
    // present and three children the outline has 5 entries.
    return childCount() + (m_XMLProcessingInstruction ? 1 : 0) + (m_DTD ? 1 : 0);
}

// The order here, XML declaration, DTD, then children, must match the index arithmetic of
// objectInAllChildrenAtIndex and removeObjectFromAllChildrenAtIndex.
QVXMLNodeArray QVXMLDocument::allChildren() const
{
    QVXMLNodeArray all;
    all.reserve(allChildCount());
    if (m_XMLProcessingInstruction)
        all.push_back(m_XMLProcessingInstruction);
    if (m_DTD)
        all.push_back(m_DTD);
    all.insert(all.end(), m_children.begin(), m_children.end());
    return all;
}

QVXMLNodePtr QVXMLDocument::objectInAllChildrenAtIndex(quint64 index) const
{
    // Counts the entries before the ordinary children. With both present it is 2, so index 0 is
    // the XML declaration, 1 the DTD and 2 is child 0. With a DTD alone it is 1, and index 0 is
    // the DTD.
    const quint64 leading = (m_XMLProcessingInstruction ? 1 : 0) + (m_DTD ? 1 : 0);
    if (index >= leading)
        return childAtIndex(index - leading);
    if (m_XMLProcessingInstruction && index == 0)
        return m_XMLProcessingInstruction;
    // An index below the leading count that is not the XML declaration can only be the DTD.
    return m_DTD;
}

void QVXMLDocument::removeObjectFromAllChildrenAtIndex(quint64 index)
{
    const quint64 leading = (m_XMLProcessingInstruction ? 1 : 0) + (m_DTD ? 1 : 0);
    if (index >= leading) {
        removeChildAtIndex(index - leading);
    } else if (m_XMLProcessingInstruction && index == 0) {
        // Unbinds before the reset: afterwards the node could not be reached from here, while
        // another holder might still have it with its old document.
        setDocumentForProcessingInstruction(nullptr, m_XMLProcessingInstruction.get());
        m_XMLProcessingInstruction.reset();
    } else {
        setDTD(nullptr);
    }
}

void QVXMLDocument::addChild(const QVXMLNodePtr& child)
{
    // The base class attaches the child first, and only then is an element told of its new
    // document. Other kinds of node are not told, and a null child is left to the base class.
    QVXMLAbstractDocument::addChild(child);
    if (child && child->kind() == XMLNodeKind::Element)
        child->documentDidChangeTo(this);
}

void QVXMLDocument::setRootElement(const QVXMLRef<QVXMLElement>& root)
{
    // The root must not be null, as it is used right after the base class has taken it.
    QVXMLAbstractDocument::setRootElement(root);
    root->documentDidChangeTo(this);
}

// --- Grammar and schema locations ----------------------------------------------------------------------

namespace {

QStringList piecesOf(const QVXMLNode& attribute)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Splits at any run of blanks, line breaks included. A value of nothing but blanks gives an
    // empty list.
    return attribute.stringValueResolvingEntities().split(blanks, Qt::SkipEmptyParts);
}

// The namespace URI of an attribute of a lean root, as the attribute's own URI() gives it once
// built: its prefix's declaration on the root, else the DTD's default of xmlns for the root.
QString rootAttributeURI(const QVXMLElement& root, const QVXMLNode& attribute, const QVXMLRef<QVXMLDTD>& DTD)
{
    // Tries the fixed xml prefix, then a declaration on the root, then the DTD. Unlike
    // rootNamespaceURI, an attribute without a prefix skips the root's declarations, and a
    // declared but empty URI falls through to the DTD's default.
    const QString prefix = attribute.prefix();
    if (prefix == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    if (!prefix.isEmpty()) {
        if (const QVXMLNodePtr declaration = root.namespaceForPrefix(prefix)) {
            if (QString URI = declaration->stringValue(); !URI.isEmpty())
                return URI;
        }
    }
    if (!DTD)
        return QString();
    const auto declaration = DTD->attributeDeclarationForNameElementName(QStringLiteral("xmlns"), root.name());
    return declaration ? declaration->stringValue() : QString();
}

QVXMLNodePtr locationAttribute(const QVXMLElement& root, const QString& localName, const QVXMLRef<QVXMLDTD>& DTD)
{
    // Read from a lean root without building the document's platform tree (the markup thread
    // asks this of every result).
    if (root.isLean()) {
        // The namespaces form the outer loop so that an attribute in the instance namespace wins
        // even when one in the schema namespace stands before it. This is the same preference as
        // the two lookups for a root that is not lean.
        for (const QString& URI : {SchemaInstanceNamespace, SchemaNamespace}) {
            for (const QVXMLNodePtr& attribute : root.attributeNodes()) {
                if (attribute->localName() == localName && rootAttributeURI(root, *attribute, DTD) == URI)
                    return attribute;
            }
        }
        return nullptr;
    }
    if (QVXMLNodePtr found = root.attributeForLocalNameURI(localName, SchemaInstanceNamespace))
        return found;
    return root.attributeForLocalNameURI(localName, SchemaNamespace);
}

}  // namespace

// Maps namespace URIs to schema locations, with the empty string as the key for a location that
// names no namespace. The steps run in order of precedence: noNamespaceSchemaLocation replaces an
// empty key set by schemaLocation, and the catalog only fills gaps. Without a root element the map
// is empty.
QMap<QString, platform::URL> QVXMLDocument::schemaURLs() const
{
    QMap<QString, platform::URL> URLs;
    if (!m_rootElement)
        return URLs;
    // Locations are taken as written, not resolved against the document's URL.
    if (const QVXMLNodePtr attribute = locationAttribute(*m_rootElement, QStringLiteral("schemaLocation"), DTD())) {
        const QStringList pieces = piecesOf(*attribute);
        // A single piece cannot be a pair, so it is taken as a location without a namespace.
        if (pieces.size() == 1) {
            const platform::URL url = platform::URL::URLWithString(pieces.front());
            if (!url.isNull())
                URLs.insert(QStringLiteral(""), url);
        } else {
            // Pieces are read in pairs of namespace and location. "A a.xsd B b.xsd" gives entries
            // for A and B at i = 0 and 2; a fifth piece would be left out, since 4 + 1 is not
            // below 5. When a namespace is repeated, its last usable location stays.
            for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
                const platform::URL url = platform::URL::URLWithString(pieces[i + 1]);
                if (!pieces[i].isEmpty() && !url.isNull())
                    URLs.insert(pieces[i], url);
            }
        }
    }
    if (const QVXMLNodePtr attribute = locationAttribute(*m_rootElement, QStringLiteral("noNamespaceSchemaLocation"), DTD())) {
        const QStringList pieces = piecesOf(*attribute);
        // Only the first piece counts here, and an empty value gives a null URL that is not
        // entered.
        const platform::URL url = pieces.isEmpty() ? platform::URL() : platform::URL::URLWithString(pieces.front());
        if (!url.isNull())
            URLs.insert(QStringLiteral(""), url);
    }
    // Namespaces without a location: the catalog may know a schema for them.
    for (const QVXMLNodePtr& aNamespace : m_rootElement->namespaceNodes()) {
        const QString name = aNamespace->stringValue();
        // A location written in the document takes precedence over the catalog's.
        if (URLs.contains(name))
            continue;
        const platform::URL mapped = QVCatalog::sharedCatalog()->mappingForURI(name);
        if (!mapped.isNull())
            URLs.insert(name, mapped);
    }
    return URLs;
}

// Picks the one schema that suits the root. With entries for A and B and a root in B, the result
// is B's location. A root whose namespace has no entry gets the location under the empty key, or a
// default URL when there is none.
platform::URL QVXMLDocument::schemaURL() const
{
    const QMap<QString, platform::URL> URLs = schemaURLs();
    const QString rootNamespace = m_rootElement ? rootNamespaceURI(*m_rootElement, DTD()) : QString();
    if (!rootNamespace.isNull() && URLs.contains(rootNamespace))
        return URLs.value(rootNamespace);
    return URLs.value(QStringLiteral(""));
}

// Reuses the stored grammar for as long as it says that it applies to this document, and otherwise
// makes a new one. The result can be null, which validateAndReturnError checks for.
std::shared_ptr<QVXMLSpecification> QVXMLDocument::XMLSpecification()
{
    if (m_XMLSpecification && m_XMLSpecification->appliesToDocument(*this))
        return m_XMLSpecification;
    // Dropped before the new one is made, so the document does not carry the outdated grammar
    // while its replacement is being built.
    m_XMLSpecification.reset();
    m_XMLSpecification = QVXMLSpecification::XMLSpecificationForDocument(*this);
    return m_XMLSpecification;
}

// Never builds a grammar. One that no longer applies is dropped, and the answer is then null.
std::shared_ptr<QVXMLSpecification> QVXMLDocument::XMLSpecificationIfAvailable()
{
    if (m_XMLSpecification && !m_XMLSpecification->appliesToDocument(*this))
        m_XMLSpecification.reset();
    return m_XMLSpecification;
}

std::shared_ptr<QVXMLSpecification> QVXMLDocument::XMLSpecificationWithUpdatedDocumentXMLString(const QString& text)
{
    // The text is stored first, so that both the check of the old grammar and the making of a new
    // one see the document with its new text. The node tree is not parsed again here.
    m_originalXMLString = text;
    return XMLSpecification();
}

void QVXMLDocument::setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification)
{
    // A caller that still holds the old one keeps it alive.
    m_XMLSpecification = specification;
}

bool QVXMLDocument::validateAndReturnError(platform::Error* error)
{
    // Goes through XMLSpecification, so an outdated grammar is replaced before the document is
    // validated against it.
    const std::shared_ptr<QVXMLSpecification> specification = XMLSpecification();
    if (!specification) {
        return platform::setError(error,
                                  platform::errorWithDescription(
                                      QVErrorDomain, -1, QStringLiteral("No grammar is available to validate the document.")));
    }
    return specification->isValidDocumentError(*this, error);
}

bool QVXMLDocument::isDTD() const
{
    // An XML declaration in front is enough to make the answer no. Other children are not looked
    // at.
    return m_DTD && !m_XMLProcessingInstruction && !m_rootElement;
}

bool QVXMLDocument::isSchema() const
{
    return m_rootElement && rootNamespaceURI(*m_rootElement, DTD()) == SchemaNamespace;
}

bool QVXMLDocument::hasSchema() const
{
    // Asks only whether a location is known, not whether a schema can be read from it.
    return !schemaURL().absoluteURL().absoluteString().isEmpty();
}

// --- Size measures and interning ----------------------------------------------------------------------

qint64 QVXMLDocument::nodeCount(bool useCached)
{
    // A negative stored count means not counted yet. Otherwise the stored number is returned until
    // a caller passes false to have the nodes counted again.
    if (m_nodeCount < 0 || !useCached) {
        // Starts at 1 for the document itself, so a walk that meets 3 nodes gives 4.
        qint64 count = 1;
        for (QVXMLNodePtr node = nextNode(); node; node = node->nextNode())
            ++count;
        m_nodeCount = static_cast<qint32>(count);
    }
    return m_nodeCount;
}

// Stored 0 means no limit chosen yet. A computed limit is stored even though the method is const,
// and later calls with useStored return it. The node count is used as it stands, so an uncounted
// document passes none of the node thresholds. For example, 30000 nodes set 250, a text of 12
// million characters then sets 350, and a root with 100 children leaves it at 350.
quint64 QVXMLDocument::displayNameMaxLength(bool useStored) const
{
    if (m_nodeDisplayNameMaxLength != 0 && useStored)
        return m_nodeDisplayNameMaxLength;
    // Each measure that passes a threshold replaces what an earlier one set.
    quint64 limit = 500;
    if (m_nodeCount > 100000)
        limit = 100;
    else if (m_nodeCount > 25000)
        limit = 250;
    else if (m_nodeCount > 10000)
        limit = 350;
    const qsizetype textLength = m_originalXMLString.size();
    if (textLength > 25000000)
        limit = 100;
    else if (textLength > 15000000)
        limit = 250;
    else if (textLength > 10000000)
        limit = 350;
    const quint64 rootChildren = m_rootElement ? m_rootElement->childCount() : 0;
    if (rootChildren > 5000)
        limit = 100;
    else if (rootChildren > 1000)
        limit = 250;
    else if (rootChildren > 250)
        limit = 350;
    m_nodeDisplayNameMaxLength = limit;
    return limit;
}

// Returns the first equal string seen, so that equal strings share one buffer through Qt's
// implicit sharing.
QString QVXMLDocument::internedStringForString(const QString& string)
{
    // QString treats null and empty as equal, so a null string must stay out of the table: a
    // lookup could otherwise turn it into an empty one.
    if (string.isNull())
        return string;
    const auto it = m_internedStrings.constFind(string);
    if (it != m_internedStrings.constEnd())
        return it.value();
    m_internedStrings.insert(string, string);
    return string;
}

QString QVXMLDocument::internedStringForValue(const QString& value)
{
    // Entries stay in the table as long as the document does, so long values are kept out: 128
    // characters are still shared, 129 are not.
    if (value.isNull() || value.size() > 128)
        return value;
    const auto it = m_internedValues.constFind(value);
    if (it != m_internedValues.constEnd())
        return it.value();
    m_internedValues.insert(value, value);
    return value;
}

// --- Copies ------------------------------------------------------------------------------------------------

void QVXMLDocument::copyFieldsTo(QVXMLNode& copy) const
{
    QVXMLAbstractDocument::copyFieldsTo(copy);
    // The copy must be a QVXMLDocument, as the cast is not checked. Its serial is not overwritten,
    // so it stays registered under its own.
    auto& target = static_cast<QVXMLDocument&>(copy);
    target.m_documentKind = m_documentKind;
    target.m_originalURL = m_originalURL;
    target.m_originalXMLString = m_originalXMLString;
    if (m_XMLProcessingInstruction) {
        target.m_XMLProcessingInstruction = m_XMLProcessingInstruction->copy();
        // The pseudo-attributes are copied one by one and set on the new declaration, so that the
        // two documents do not share these nodes.
        if (const auto pseudoAttributes = m_XMLProcessingInstruction->attributes()) {
            QVXMLNodeArray copies;
            for (const QVXMLNodePtr& attribute : *pseudoAttributes)
                copies.push_back(attribute->copy());
            target.m_XMLProcessingInstruction->setAttributes(copies);
        }
        setDocumentForProcessingInstruction(&target, target.m_XMLProcessingInstruction.get());
    }
    // The copy gets a grammar of its own rather than a share in this one.
    target.m_XMLSpecification = m_XMLSpecification ? m_XMLSpecification->mutableCopy() : nullptr;
    target.m_link = m_link.copy();
    // The log is duplicated, so later edits to one document do not shift ranges in the other.
    if (m_rangeAdjustments)
        target.m_rangeAdjustments = std::make_unique<QVRangeAdjustments>(*m_rangeAdjustments);
    target.m_includes = m_includes;
    target.m_nodeCount = m_nodeCount;
    target.m_nodeDisplayNameMaxLength = m_nodeDisplayNameMaxLength;
    target.m_internedStrings = m_internedStrings;
    target.m_internedValues = m_internedValues;
}

void QVXMLDocument::copyChildrenTo(QVXMLNode& copy) const
{
    // The children must exist in the copy before the binding step below can walk them.
    QVXMLAbstractDocument::copyChildrenTo(copy);
    auto& target = static_cast<QVXMLDocument&>(copy);
    // The copy's nodes read their ranges through the copy (and its copy of the log).
    QVXMLTreeBuilder::bindSubtreeToDocument(target, this);
}
