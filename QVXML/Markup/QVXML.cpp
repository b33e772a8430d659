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

using platform::Range;
using platform::XMLNodeKind;

namespace {

// Option bits of the platform XML tree: keep a document despite errors; pretty-print with
// compact empty elements.
constexpr quint64 KeepDocumentOnErrors = QVXMLDocument::OptionKeepOnErrors;
constexpr quint64 PrettyPrintCompact = platform::XMLNodeOptions::PrettyPrint | platform::XMLNodeOptions::CompactEmptyElement;

QVXMLDocumentKind documentKindForURL(const platform::URL& url)
{
    if (!url.isNull() && url.path().toUpper().endsWith(QLatin1String(".DTD")))
        return QVXMLDocumentKindDTD;
    return QVXMLDocumentKindDetect;
}

// The range of the part of a temporary document's text that shows `node`.
std::optional<Range> rangeOfNodeIn(const QVXMLNode& node, const QVXMLDocument& document, quint64 length)
{
    const std::shared_ptr<QVXMLElement> root = document.rootElement();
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
    if (m_string)
        copy->m_string = std::make_shared<QVMarkedUpText>(*m_string);
    if (m_document)
        copy->m_document = std::static_pointer_cast<QVXMLDocument>(m_document->mutableCopy());
    copy->m_documentParseError = m_documentParseError;
    copy->m_documentValidationError = m_documentValidationError;
    return copy;
}

double QVXML::stages() const
{
    const qint64 nodes = m_document ? m_document->nodeCount(true) : 1;
    const double thousands = std::round(double(nodes) / 1000.0);
    if (thousands < 1)
        return 3;
    return std::min(thousands, 5.0);
}

void QVXML::parseURLSupplementalDTDVersionVersionCheck(const QString& text, const platform::URL& url,
                                                      const std::shared_ptr<QVXMLDTD>& supplementalDTD,
                                                      qint64 version, const std::atomic<qint64>* versionCheck)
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
}

void QVXML::markupURLSupplementalDTDVersionVersionCheck(const QString& text, const platform::URL& url,
                                                       const std::shared_ptr<QVXMLDTD>& supplementalDTD,
                                                       qint64 version, const std::atomic<qint64>* versionCheck)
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
    if (text.isNull()) {
        QVReportInternalError("%@", QStringLiteral("string must be non-nil"));
        return;
    }
    m_string = std::make_shared<QVMarkedUpText>(text, m_font, m_invalidXMLColour);
}

std::shared_ptr<QVXMLNode> QVXML::innermostIncompleteNode() const
{
    return m_string ? QVAttributedStringExtensions::innermostIncompleteNode(*m_string) : nullptr;
}

void QVXML::setInnermostIncompleteNode(const std::shared_ptr<QVXMLNode>& node)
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
    platform::Error error;
    const std::shared_ptr<QVXMLDocument> document =
        QVXMLDocument::documentWithXMLStringOptionsError(wrapped, KeepDocumentOnErrors, &error);
    const QString text = document ? document->XMLStringWithOptions(PrettyPrintCompact) : QString();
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
    QVXML markup;
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    std::optional<Range> part;
    if (markup.document() && markup.attributedString())
        part = rangeOfNodeIn(node, *markup.document(), markup.attributedString()->length());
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
    if (text.isNull())
        return nullptr;
    auto markup = std::make_unique<QVXML>();
    markup->markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    return markup;
}
