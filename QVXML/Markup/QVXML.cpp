/*
 * Parses a text into a node tree, prepares the coloured copy of that text, and turns single nodes
 * back into standalone XML. A parse leaves the tree, error, version and counter in the object; a
 * fresh marked-up text is made next, and markup() then colours it from the tree, so the order is
 * fixed. Node serialisation wraps a node in a small document and writes it pretty-printed with its
 * content spaces protected. The coloured form runs that result through a temporary object of the
 * same class and cuts the node's range out of it.
 */
#include "QVXML/Markup/QVXML.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Markup/QVMutableAttributedStringExtensions.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"

#include <cmath>
#include <malloc.h>

using platform::Range;
using platform::XMLNodeKind;

namespace {

// Option bits of the platform XML tree: keep a document despite errors; pretty-print with
// compact empty elements.
constexpr quint64 KeepDocumentOnErrors = QVXMLDocument::OptionKeepOnErrors;
constexpr quint64 PrettyPrintCompact = platform::XMLNodeOptions::PrettyPrint | platform::XMLNodeOptions::CompactEmptyElement;

// The path is upper-cased before the test, so "/a/x.dtd" and "/a/x.Dtd" both count as a DTD. A
// null URL or another ending leaves the decision to the parser's detection.
QVXMLDocumentKind documentKindForURL(const platform::URL& url)
{
    if (!url.isNull() && url.path().toUpper().endsWith(QLatin1String(".DTD")))
        return QVXMLDocumentKindDTD;
    return QVXMLDocumentKindDetect;
}

// These four are the only characters XML counts as white space. QChar::isSpace() would also accept
// a no-break space, which XML treats as ordinary content.
bool isLayoutSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// `run` with the XML white space at its two ends written as character references.
void appendWithSpacesAtEndsAsReferences(QString& out, QStringView run)
{
    qsizetype lead = 0;
    while (lead < run.size() && isLayoutSpace(run[lead]))
        ++lead;
    // Stopping at `lead` keeps a run of nothing but spaces from being written twice: for three
    // spaces both marks are 3, the middle is empty and only the first references() call writes. A
    // run of two spaces, "a" and a line feed gives "&#32;&#32;a&#10;".
    qsizetype trail = run.size();
    while (trail > lead && isLayoutSpace(run[trail - 1]))
        --trail;
    const auto references = [&out](QStringView spaces) {
        for (const QChar c : spaces)
            out += QStringLiteral("&#%1;").arg(c.unicode());
    };
    references(run.first(lead));
    out += run.sliced(lead, trail - lead);
    references(run.sliced(trail));
}

// A serialisation whose character data inside elements has the XML white space at the ends of
// each run written as references. Our parser reads written white space there as layout and
// keeps no node for it, while a node that holds such characters holds them as content
// ("<d>&#10;</d>"): written as references, they are read back as content. Markup is copied
// as it stands (comments, instructions, CDATA sections, a DOCTYPE with its internal subset).
QString withContentSpacesAsReferences(const QString& xml)
{
    QString out;
    out.reserve(xml.size());
    const qsizetype n = xml.size();
    qsizetype depth = 0;  // open elements
    qsizetype i = 0;
    // Gives the position just past the closing mark, or the end of the text when the mark is
    // missing, so unfinished markup is copied whole and the loop ends.
    const auto after = [&](QLatin1String closing, qsizetype from) {
        const qsizetype at = xml.indexOf(closing, from);
        return at < 0 ? n : at + closing.size();
    };
    while (i < n) {
        if (xml[i] != u'<') {
            qsizetype next = xml.indexOf(u'<', i);
            if (next < 0)
                next = n;
            const QStringView run = QStringView(xml).sliced(i, next - i);
            // XML allows white space outside the root element but no character references there,
            // so the gaps around the prolog must stay as they are.
            if (depth > 0)
                appendWithSpacesAtEndsAsReferences(out, run);
            else
                out += run;
            i = next;
            continue;
        }
        const QStringView rest = QStringView(xml).sliced(i);
        qsizetype end;
        // Comments and CDATA sections also begin with "<!", so they are tested before the general
        // declaration below. Each search starts behind the opening mark, so that the mark's own
        // characters cannot be taken as part of the closing one.
        if (rest.startsWith(u"<!--")) {
            end = after(QLatin1String("-->"), i + 4);
        } else if (rest.startsWith(u"<![CDATA[")) {
            end = after(QLatin1String("]]>"), i + 9);
        } else if (rest.startsWith(u"<?")) {
            end = after(QLatin1String("?>"), i + 2);
        } else if (rest.startsWith(u"<!")) {
            // Declarations in an internal subset have their own ">". When "[" comes before the
            // first ">", the end is therefore sought as "]>": in "<!DOCTYPE a [<!ELEMENT a ANY>]>"
            // a search for ">" alone would stop inside the subset.
            const qsizetype close = xml.indexOf(u'>', i);
            const qsizetype subset = xml.indexOf(u'[', i);
            end = subset >= 0 && (close < 0 || subset < close) ? after(QLatin1String("]>"), subset)
                                                               : (close < 0 ? n : close + 1);
        } else {
            // A tag: libxml2 writes ">" in attribute values as "&gt;".
            end = after(QLatin1String(">"), i + 1);
            // A tag with "/" just before its ">" opens nothing. In "<a><b/> x</a>" the depth is 1
            // after "<a>" and still 1 after "<b/>", so the space before "x" becomes a reference;
            // "</a>" brings it back to 0. The lower bound keeps a stray end tag from making the
            // depth negative.
            if (rest.startsWith(u"</"))
                depth = qMax<qsizetype>(0, depth - 1);
            else if (end < 2 || xml[end - 2] != u'/')
                ++depth;
        }
        out += QStringView(xml).sliced(i, end - i);
        i = end;
    }
    return out;
}

// Noncharacters that stand for white space at the ends of a temporary document's texts while
// it is written: libxml2 writes white space in text as it stands, which our parser would read
// back as layout (the marked-up serialisation parses the text again).
constexpr char16_t SpaceStandIns[] = {0xFDD0, 0xFDD1, 0xFDD2, 0xFDD3};
// Paired with SpaceStandIns by index, so both arrays must keep the same order and length: a tab
// goes in as U+FDD1 and comes out as "&#9;".
constexpr char16_t StandInSpaces[] = {u' ', u'\t', u'\n', u'\r'};

// A text that already contains one of these characters would have it turned into a white space
// reference on the way back, so the caller leaves out the whole replacement for it.
bool holdsStandIns(const QString& text)
{
    for (const char16_t c : SpaceStandIns) {
        if (text.contains(QChar(c)))
            return true;
    }
    return false;
}

QChar standInFor(QChar space)
{
    for (size_t i = 0; i < std::size(StandInSpaces); ++i) {
        if (space == QChar(StandInSpaces[i]))
            return QChar(SpaceStandIns[i]);
    }
    return space;
}

// The white space at the two ends of every text under `root` (CDATA sections and texts that
// keep their spaces aside) replaced by its stand-in.
void standInForContentSpaces(QVXMLNode& root)
{
    // An explicit stack keeps deep trees from using up the call stack. The order of the visit does
    // not matter, since each text is changed on its own. The raw pointers rely on the caller
    // keeping the tree alive during the walk.
    std::vector<const QVXMLNode*> parents{&root};
    while (!parents.empty()) {
        const QVXMLNode* parent = parents.back();
        parents.pop_back();
        for (const QVXMLNodePtr& child : parent->childNodes()) {
            if (child->kind() != XMLNodeKind::Text) {
                parents.push_back(child.get());
                continue;
            }
            if (child->isCDATA() || child->preservesSpaces())
                continue;
            QString value = child->stringValue();
            qsizetype lead = 0;
            while (lead < value.size() && isLayoutSpace(value[lead]))
                ++lead;
            qsizetype trail = value.size();
            while (trail > lead && isLayoutSpace(value[trail - 1]))
                --trail;
            // Texts without white space at either end are not written back. In a text of white
            // space alone `lead` equals the length, so the first loop below replaces everything
            // and the second does nothing.
            if (lead == 0 && trail == value.size())
                continue;
            for (qsizetype i = 0; i < lead; ++i)
                value[i] = standInFor(value[i]);
            for (qsizetype i = trail; i < value.size(); ++i)
                value[i] = standInFor(value[i]);
            child->setStringValue(value);
        }
    }
}

// Runs on the written text, not on the tree: a reference put into a text node would have its "&"
// escaped by the writer and come out as "&amp;#10;".
QString standInsAsReferences(QString text)
{
    for (size_t i = 0; i < std::size(SpaceStandIns); ++i)
        text.replace(QChar(SpaceStandIns[i]), QStringLiteral("&#%1;").arg(int(StandInSpaces[i])));
    return text;
}

// The range of the part of a temporary document's text that shows `node`.
std::optional<Range> rangeOfNodeIn(const QVXMLNode& node, const QVXMLDocument& document, quint64 length)
{
    // Follows the wrapping done by documentXMLStringForNode(): an element is itself the root, an
    // attribute or namespace sits on the "<root .../>" tag, and other kinds are the content of
    // "<root>". The two switches must change together.
    const QVXMLRef<QVXMLElement> root = document.rootElement();
    switch (node.kind()) {
    case XMLNodeKind::Document:
        return Range{0, length};
    case XMLNodeKind::Element:
        if (root)
            return root->range();
        break;
    case XMLNodeKind::Attribute:
        if (root)
            if (const QVXMLNodePtr attribute = root->attributeForName(node.name()))
                return attribute->range();
        break;
    case XMLNodeKind::Namespace:
        if (root)
            if (const QVXMLNodePtr ns = root->namespaceForPrefix(node.localName()))
                return ns->range();
        break;
    default:
        // Content that was read back as no child or as several has no single range to return.
        if (root && root->childCount() == 1)
            return root->childAtIndex(0)->range();
        break;
    }
    return std::nullopt;
}

}  // namespace

QVXML::QVXML(QVXMLDelegate* delegate, bool ignoreExternalResources)
    : m_delegate(delegate), m_ignoreExternalResources(ignoreExternalResources)
{
    // One snapshot, so that the colours and the font belong together.
    const std::shared_ptr<const QVXMLConstants::Snapshot> constants = QVXMLConstants::sharedConstants();
    m_attributeNameColour = constants->colour(QVSchemeColour::AttributeName);
    m_attributeValueColour = constants->colour(QVSchemeColour::AttributeValue);
    m_commentColour = constants->colour(QVSchemeColour::Comment);
    m_directiveColour = constants->colour(QVSchemeColour::Directive);
    m_elementColour = constants->colour(QVSchemeColour::Element);
    m_namespaceNameColour = constants->colour(QVSchemeColour::NamespaceName);
    m_namespaceValueColour = constants->colour(QVSchemeColour::NamespaceValue);
    m_processingInstructionColour = constants->colour(QVSchemeColour::ProcessingInstruction);
    m_textColour = constants->colour(QVSchemeColour::Text);
    m_invalidXMLColour = constants->colour(QVSchemeColour::InvalidXML);
    m_font = constants->editorFont;
}

QVXML::~QVXML() = default;

std::unique_ptr<QVXML> QVXML::copy() const
{
    auto copy = std::make_unique<QVXML>(m_delegate);
    copy->m_version = m_version;
    copy->m_versionCheck = m_versionCheck;
    // The text is a separate object, but its values are shared: they still refer to nodes of the
    // original tree rather than to the tree copied below, and giving a new node to an existing
    // innermost value shows in both texts.
    if (m_string)
        copy->m_string = std::make_shared<QVMarkedUpText>(*m_string);
    if (m_document)
        copy->m_document = QVXMLStaticCast<QVXMLDocument>(m_document->mutableCopy());
    copy->m_documentParseError = m_documentParseError;
    copy->m_documentValidationError = m_documentValidationError;
    return copy;
}

double QVXML::stages() const
{
    // Halves round away from zero: 499 nodes give 0 and so 3 stages, 500 give 1, 2500 give 3, and
    // 12000 are held at 5. Without a document the count of 1 also leads to 3.
    const qint64 nodes = m_document ? m_document->nodeCount(true) : 1;
    const double thousands = std::round(double(nodes) / 1000.0);
    if (thousands < 1)
        return 3;
    return std::min(thousands, 5.0);
}

void QVXML::parseURLSupplementalDTDVersionVersionCheck(const QString& text, const platform::URL& url,
                                                       const QVXMLRef<QVXMLDTD>& supplementalDTD, qint64 version,
                                                       const std::atomic<qint64>* versionCheck)
{
    m_version = version;
    m_versionCheck = versionCheck;
    std::unique_ptr<QVParser> parser = QVParser::create(m_document, url, version, versionCheck);
    parser->setIgnoreExternalResources(m_ignoreExternalResources);
    parser->setSupplementalDTD(supplementalDTD);
    const QVXMLDocumentKind kind = documentKindForURL(url);
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    m_document = parser->document();
    m_documentParseError = parser->parseError();
    // The results are taken out before the parser goes, and the parser goes before the trim, so
    // that the memory it releases can be among the pages handed back.
    parser.reset();
    releaseParseMemory(text.size());
}

void QVXML::releaseParseMemory(qsizetype textLength)
{
    // A large parse frees its transient buffers (the text's UTF-8, libxml2's input, names and
    // pending texts) between the model's blocks, in pages the colouring's arrays, each mapped
    // on its own, never reuse: hand those pages back before the colouring adds its share.
    constexpr qsizetype LargeText = qsizetype(4) << 20;
    // The limit counts UTF-16 units: 4194304 of them, or 8 MiB of string data. malloc_trim() walks
    // the heap, a cost that smaller parses are spared.
    if (textLength >= LargeText)
        malloc_trim(0);
}

void QVXML::markupURLSupplementalDTDVersionVersionCheck(const QString& text, const platform::URL& url,
                                                        const QVXMLRef<QVXMLDTD>& supplementalDTD, qint64 version,
                                                        const std::atomic<qint64>* versionCheck)
{
    // The first two reports always count 5 stages, whatever stages() will be.
    reportProgress(0, 5);
    parseURLSupplementalDTDVersionVersionCheck(text, url, supplementalDTD, version, versionCheck);
    reportProgress(1, 5);
    initialiseAttributedStringWithString(text);
    markup(versionCheck);
}

void QVXML::initialiseAttributedStringWithString(const QString& text)
{
    // Qt tells a null string from an empty one: an empty text passes this test and gets an empty
    // marked-up text.
    if (text.isNull()) {
        QVReportInternalError("%@", QStringLiteral("string must be non-nil"));
        return;
    }
    // A new object replaces the old one, so anyone still holding the earlier attributedString()
    // keeps it unchanged. Characters that the colouring pass does not reach stay in the
    // invalid-XML colour set here.
    m_string = std::make_shared<QVMarkedUpText>(text, m_font, m_invalidXMLColour);
}

QVXMLRef<QVXMLNode> QVXML::innermostIncompleteNode() const
{
    return m_string ? QVAttributedStringExtensions::innermostIncompleteNode(*m_string) : nullptr;
}

void QVXML::setInnermostIncompleteNode(const QVXMLRef<QVXMLNode>& node)
{
    if (m_string)
        QVMutableAttributedStringExtensions::setInnermostIncompleteNode(*m_string, node);
}

void QVXML::reportProgress(double stage, double stages)
{
    if (m_delegate)
        m_delegate->XMLDidProgressToStageOf(this, stage, stages);
}

// --- Node serialisations -------------------------------------------------------------------

QString QVXML::documentXMLStringForNode(const QVXMLNode& node)
{
    // An attribute or other fragment is no document by itself, so it gets a root: a="1" becomes
    // "<root a="1"/>" and the text "x" becomes "<root>x</root>". A text that preserves its spaces
    // also needs xml:space on that root, or the setting would be lost in the new document.
    QString wrapped;
    switch (node.kind()) {
    case XMLNodeKind::Attribute:
    case XMLNodeKind::Namespace:
        wrapped = QStringLiteral("<root %1/>").arg(node.XMLString());
        break;
    case XMLNodeKind::Document:
    case XMLNodeKind::Element:
        wrapped = node.XMLString();
        break;
    default:
        wrapped = QStringLiteral("<root%1>%2</root>")
                      .arg(node.preservesSpaces() ? QStringLiteral(" xml:space='preserve'") : QString(),
                           node.XMLString());
        break;
    }
    // Content spaces are protected twice, once for this parse and once for the writing after it.
    // For an element "d" holding one line feed, the serialisation has a plain line feed, which
    // becomes "&#10;" so that the parse keeps it as a text node; the node's value is then changed
    // to U+FDD2, written as that character, and finally replaced by "&#10;" in the result.
    platform::Error error;
    const QVXMLRef<QVXMLDocument> document = QVXMLDocument::documentWithXMLStringOptionsError(
        withContentSpacesAsReferences(wrapped), KeepDocumentOnErrors, &error);
    // White space the node holds as content is written as references, as it was read.
    const bool standIns = document && !holdsStandIns(wrapped);
    if (standIns)
        standInForContentSpaces(*document);
    QString text = document ? document->XMLStringWithOptions(PrettyPrintCompact) : QString();
    if (standIns)
        text = standInsAsReferences(std::move(text));
    // An empty result counts as a failure too and is returned as a null string, so callers need
    // only test isNull().
    if (text.isEmpty()) {
        quorvel_log_operation(QVLogLevelInformation, quorvel_operation_name(__PRETTY_FUNCTION__), __LINE__, nullptr,
                              platform::format("couldn't derive XMLString for node \"%@\" with XPath \"%@\": %@",
                                               node.description(), node.XPath(), error.description()));
        return QString();
    }
    return text;
}

std::optional<platform::AttributedString> QVXML::markedUpXMLStringForNode(const QVXMLNode& node)
{
    const QString text = documentXMLStringForNode(node);
    if (text.isNull()) {
        quorvel_log_operation(QVLogLevelInformation, quorvel_operation_name(__PRETTY_FUNCTION__), __LINE__, nullptr,
                              platform::format("nil documentXMLString for node \"%@\" with XPath \"%@\"!",
                                               node.description(), node.XPath()));
        return std::nullopt;
    }
    // Made without a delegate, so this inner markup sends no progress reports.
    QVXML markup;
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    std::optional<Range> part;
    // The ranges count positions in the pretty-printed text made above, not in the document `node`
    // belongs to, so they fit only this object's marked-up text.
    if (markup.document() && markup.attributedString())
        part = rangeOfNodeIn(node, *markup.document(), markup.attributedString()->length());
    // The lookup can fail in two ways, with no range at all or with a range marked as not found;
    // neither can be cut out.
    if (!part || part->isNotFound()) {
        QVReportInternalError("%@", platform::format("Could not generate marked-up XML string for node \"%@\"",
                                                     node.description()));
        return std::nullopt;
    }
    return markup.attributedString()->attributedSubstring(*part);
}

std::unique_ptr<QVXML> QVXML::XMLWithContentsOfURLBlockIfURLNotCachedError(const platform::URL& url, bool block,
                                                                          platform::Error* error)
{
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    platform::Error readError;
    const QString text =
        QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(url, &encoding, true, block, &readError);
    if (!readError.isNull()) {
        if (error)
            *error = readError;
        return nullptr;
    }
    // No text and no error means the read is still under way. `error` is left untouched, so a
    // caller that passes in a null error can tell this result from a failed read.
    if (text.isNull())
        return nullptr;
    auto markup = std::make_unique<QVXML>();
    // The URL served only for the read. The markup gets a null one, so even a path ending in
    // ".dtd" has its kind detected from the text.
    markup->markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    return markup;
}
