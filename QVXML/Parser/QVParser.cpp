/*
 * Holds the state and set-up that parsers share, while the parsing itself is left to the subclass
 * that create() returns. It also closes a loop with the model: initialize() registers
 * parseForModel with QVXMLDocument, and that function creates a parser of its own whenever the
 * model needs a text parsed. Initialisation must therefore precede the first parse, which create()
 * ensures for itself.
 */
#include "QVXML/Parser/QVParser.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "QVXML/Parser/QVParserLibXML.h"

#include <mutex>

namespace {

// The model's parsing seam: `text` as `kind`, from `url`, without cancellation. The document
// comes back whatever happened (partial after errors); `error` receives the parse's record.
QVXMLRef<QVXMLDocument> parseForModel(const QString& text, const platform::URL& url, QVXMLDocumentKind kind,
                                      quint64 parserOptions, platform::Error* error)
{
    // With no version counter, versionChanged() is false throughout, so the version of -1 is never
    // compared.
    const std::unique_ptr<QVParser> parser = QVParser::create(nullptr, url, -1, nullptr);
    // Only the XInclude bit is carried over; the schema options cannot be requested through the
    // model.
    const quint64 options = (parserOptions & QVXMLDocument::ParserOptionXInclude) ? QVParseOptionXInclude : 0;
    parser->parseAsDocumentKindOptions(text, &kind, options);
    // The caller's error is overwritten even after a clean parse, when it becomes null.
    if (error)
        *error = parser->parseError();
    return parser->document();
}

}  // namespace

std::unique_ptr<QVParser> QVParser::create(QVXMLRef<QVXMLDocument> document, const platform::URL& URL, qint64 version,
                                           const std::atomic<qint64>* versionCheck)
{
    initialize();  // external DTDs are read through the model, which parses with us
    return std::make_unique<QVParserLibXML>(std::move(document), URL, version, versionCheck);
}

QVParser::QVParser(QVXMLRef<QVXMLDocument> document, const platform::URL& URL, qint64 version,
                   const std::atomic<qint64>* versionCheck)
    : m_XMLVersion(version),
      m_XMLVersionCheck(versionCheck),
      m_ignoredIncludeSchemaLocations(std::make_shared<QSet<QString>>())
{
    // The document must be in place first, because setURL() passes the URL on to it. A URL equal
    // to the default one changes nothing, and the document then keeps its own.
    setDocument(std::move(document));
    setURL(URL);
    dropPendingText();
}

QVParser::~QVParser() = default;

void QVParser::initialize()
{
    static std::once_flag once;
    // The call only stores a function pointer and parses nothing. parseForModel comes back here
    // through create(), which would deadlock if it happened inside call_once.
    std::call_once(once, [] { QVXMLDocument::setParser(&parseForModel); });
}

std::optional<QMap<QString, QString>> QVParser::parseAttributes(const std::optional<QString>& data)
{
    if (!data)
        return std::nullopt;
    return QVSEncodingUtils::parseAttributes(*data);
}

void QVParser::cleanup()
{
    // Only results are dropped. The URL, text, options, supplemental DTD and handled include
    // locations stay for another parse with the same set-up.
    m_document.reset();
    m_parseError = platform::Error();
    dropPendingText();
    m_subschemas.clear();
    m_subschemaURLs.clear();
}

void QVParser::setURL(const platform::URL& URL)
{
    // An unchanged URL returns early, so a document set after the URL does not receive it by
    // setting the same URL again.
    if (URL == m_URL)
        return;
    m_URL = URL;
    if (m_document)
        m_document->setOriginalURL(URL);
}

void QVParser::addParseErrorWithKindFileLineColumnMessage(const QString& kind, const QString& file, qint64 line,
                                                          qint64 column, const QString& message)
{
    QVParseErrors::addProblem(m_parseError, kind, file, line, column, message);
}

void QVParser::setIgnoredIncludeSchemaLocations(std::shared_ptr<QSet<QString>> locations)
{
    // The set is shared, not copied, so a parser of an included document sees the targets its
    // parent has handled. Null is replaced by a new empty set to keep the pointer valid.
    m_ignoredIncludeSchemaLocations = locations ? std::move(locations) : std::make_shared<QSet<QString>>();
}

bool QVParser::parseAsDocumentKindOptions(const QString& text, const QVXMLDocumentKind* kind, quint64 options)
{
    (void)text;
    (void)kind;
    (void)options;
    return false;
}

void QVParser::dropPendingText()
{
    // The four fields describe one run of character data and are reset together; a leftover range
    // or CDATA mark would otherwise attach to the next run.
    m_currentElementText.clear();
    m_hasCurrentElementText = false;
    m_currentElementTextIsCDATA = false;
    m_currentElementTextRange = platform::Range{platform::NotFound, 0};
}
