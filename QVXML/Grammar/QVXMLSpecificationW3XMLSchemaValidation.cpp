// QVXMLSpecificationW3XMLSchema: validation against the compiled schema.
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Grammar/QVXMLValidationReport.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/SchemaParser.h"
#include "platform/libxml/SchemaValidator.h"
#include "platform/libxml/SilentReader.h"
#include "platform/libxml/StructuredErrorScope.h"
#include "platform/libxml/ValidationStop.h"

#include <climits>

namespace {

const char* kindOfLevel(int level, const char* error, const char* warning)
{
    if (level == XML_ERR_ERROR || level == XML_ERR_FATAL)
        return error;
    if (level == XML_ERR_WARNING)
        return warning;
    return "Schema Error";
}

bool isInMasterSchema(const char* file)
{
    return file && QString::fromUtf8(file).section(QLatin1Char('/'), -1) == QLatin1String("QuorvelMasterSchema.xsd");
}

// Restores the callbacks' empty destination on every way out of a validation.
class ResetErrorHandlers {
public:
    explicit ResetErrorHandlers(QVXMLSpecificationW3XMLSchema& specification) : m_specification(specification) {}
    ~ResetErrorHandlers() { m_specification.resetSchemaErrorHandlers(); }
    ResetErrorHandlers(const ResetErrorHandlers&) = delete;
    ResetErrorHandlers& operator=(const ResetErrorHandlers&) = delete;

private:
    QVXMLSpecificationW3XMLSchema& m_specification;
};

// The text read with libxml2 (entities substituted, external DTD loaded for its defaults);
// its well-formedness problems are not reported here (the markup parse reports them). Null
// when libxml2 makes no document.
platform::libxml::OwnedTree readInstance(const QByteArray& utf8, const QString& documentURL)
{
    using platform::libxml::SilentReader;
    // A newer edit ends the read of a stale validation (ValidationStop): the answer is dropped.
    return SilentReader::readUnlessStopped(utf8, QVXMLValidationReport::documentURLText(documentURL),
                                           XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR,
                                           SilentReader::stockValidity());
}

}  // namespace

// The two structured callbacks; their user data is the error destination of the operation
// that registered them last (a platform::Error*, possibly null).
extern "C" {

static void schema_parser_error_callback(void* destination, xmlErrorPtr error)
{
    if (!error)
        return;
    const char* kind = kindOfLevel(error->level, "Schema Validation Error", "Schema Validation Warning");
    // A problem inside the master schema is the document's, not a place the user can open.
    const bool inMaster = isInMasterSchema(error->file);
    QVXMLValidationReport::reportProblem(static_cast<platform::Error*>(destination), kind,
                                         inMaster ? nullptr : error->file, inMaster ? -1 : error->line, error->int2,
                                         error->message);
}

static void schema_validity_error_callback(void* destination, xmlErrorPtr error)
{
    if (!error)
        return;
    QVXMLValidationReport::reportLibxmlError(static_cast<platform::Error*>(destination),
                                             kindOfLevel(error->level, "Validation Error", "Validation Warning"), *error);
}

}  // extern "C"

bool QVXMLSpecificationW3XMLSchema::initialiseSchemaParserWithError(platform::Error* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    platform::libxml::Library::ensureInitialized();
    if (!m_parser)
        makeSchemaParser(error);
    if (m_parser)
        m_parser->setErrors(schema_parser_error_callback, error);
    if (m_parser && !m_schema)
        m_schema = m_parser->parse();
    if (m_schema && !m_validation) {
        m_validation = std::make_unique<platform::libxml::SchemaValidator>(m_schema.get());
        if (!m_validation->isValid())
            m_validation.reset();
    }
    if (m_validation)
        m_validation->setErrors(schema_validity_error_callback, error);
    return m_validation != nullptr;
}

// With the main text: a context over it that resolves its relative locations against the main
// URL. Without it (not downloaded yet): a context over the URL, which libxml2 reads itself
// through the entity loader and reports as not loadable while the cache lacks it.
void QVXMLSpecificationW3XMLSchema::makeSchemaParser(platform::Error* error)
{
    const QString text = XML();
    if (!m_URL.isNull() && m_schemaURLText.isNull())
        m_schemaURLText = m_URL.absoluteString().toUtf8();
    if (m_schemaURLText.isNull()) {
        QVXMLRef<QVXMLDocument> loaded;
        {
            std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
            loaded = m_schemaDocument;
        }
        if (loaded && !loaded->originalURL().absoluteString().isEmpty())
            m_schemaURLText = loaded->originalURL().absoluteString().toUtf8();
    }
    const QString URLText = QString::fromUtf8(m_schemaURLText);
    if (text.isNull()) {
        if (!m_URL.isNull() && !m_schemaURLText.isNull())
            m_parser = platform::libxml::SchemaParser::parserForURL(URLText, schema_parser_error_callback, error);
    } else {
        if (m_schemaXMLText.isNull())
            m_schemaXMLText = text.toUtf8();
        if (m_schemaXMLText.size() < INT_MAX)
            m_parser = std::make_unique<platform::libxml::SchemaParser>(
                m_schemaXMLText.constData(), int(m_schemaXMLText.size()) + 1, URLText, schema_parser_error_callback, error);
    }
    if (m_parser && !m_parser->context())
        m_parser.reset();
}

xmlSchemaPtr QVXMLSpecificationW3XMLSchema::xmlSchemaWithError(platform::Error* error)
{
    initialiseSchemaDocuments();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return initialiseSchemaParserWithError(error) ? m_schema.get() : nullptr;
}

void QVXMLSpecificationW3XMLSchema::resetSchemaErrorHandlers()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_parser)
        m_parser->setErrors(schema_parser_error_callback, nullptr);
    if (m_validation)
        m_validation->setErrors(schema_validity_error_callback, nullptr);
}

bool QVXMLSpecificationW3XMLSchema::isValidDocumentError(QVXMLDocument& document, platform::Error* error)
{
    if (isDerivedFromSourceDocument())
        return true;
    return isValidXMLStringDocumentURLError(document.originalXMLStringFallingBackToGeneratedXMLString(true),
                                            document.originalURL().absoluteString(), error);
}

bool QVXMLSpecificationW3XMLSchema::isValidXMLStringDocumentURLError(const QString& text, const QString& documentURL,
                                                                     platform::Error* error)
{
    if (isDerivedFromSourceDocument())
        return true;
    return isValidXMLUTF8DataDocumentURLError(text.toUtf8(), documentURL, error);
}

bool QVXMLSpecificationW3XMLSchema::isValidXMLUTF8DataDocumentURLError(const QByteArray& utf8,
                                                                       const QString& documentURL,
                                                                       platform::Error* error)
{
    if (isDerivedFromSourceDocument())
        return true;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const ResetErrorHandlers reset(*this);
    if (!initialiseSchemaParserWithError(error)) {
        if (!m_parser)
            reportMissingSchema(documentURL, error);
        return false;
    }
    // No thread-wide handler may see the instance's own problems.
    const platform::libxml::StructuredErrorScope scope(nullptr, nullptr);
    platform::libxml::OwnedTree instance = readInstance(utf8, documentURL);
    if (!instance)
        return false;
    // libxml2's walk over the tree cannot be stopped midway: a validation already stale is not begun.
    if (platform::libxml::ValidationStop::requested()) {
        QVDocumentCloser::closeTree(std::move(instance));
        return false;
    }
    const int result = m_validation->validate(instance.get());
    // Freeing a large instance takes a fifth of a validation: the answer does not wait for it.
    QVDocumentCloser::closeTree(std::move(instance));
    if (result < 0)
        QVLog(QVLogLevelInformation, "document validation failed, with internal error %d", result);
    return result == 0;
}

void QVXMLSpecificationW3XMLSchema::reportMissingSchema(const QString& documentURL, platform::Error* error)
{
    const QByteArray file = documentURL.isEmpty() ? QByteArray() : documentURL.toUtf8();
    const char* fileText = file.isNull() ? nullptr : file.constData();
    QString text;
    platform::Error downloadError;
    {
        std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
        text = m_XML;
        downloadError = m_URLDownloadError;
    }
    if (!text.isNull()) {
        QVXMLValidationReport::reportProblem(error, "Error", fileText, 0, 0, "Could not parse schema XML");
    } else if (!m_URL.isNull() && !downloadError.isNull()) {
        QVXMLError::addErrorToXMLError(downloadError, error);
    } else if (!m_URL.isNull()) {
        const QByteArray download = m_URL.displayString().toUtf8();
        const QByteArray message = platform::format("Retrieving schema %@...", m_URL).toUtf8();
        QVXMLError::downloadingNotificationWithDocumentFileDownloadURLLineColMessageError(
            fileText, download.constData(), 0, 0, message.constData(), error);
    } else {
        QVXMLValidationReport::reportProblem(error, "Error", fileText, 0, 0, "No XML or URL provided for schema!");
    }
}
