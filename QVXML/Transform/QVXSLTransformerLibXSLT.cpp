#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Transform/QVLibXSLTMessages.h"
#include "platform/StringEncoding.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/SourceLines.h"
#include "platform/libxml/XSLTGenericErrors.h"

#include <libexslt/exslt.h>
#include <libxml/globals.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>

#include <memory>
#include <mutex>

namespace {

// Entities substituted, external DTD subsets loaded (through the process-wide entity loader)
// and attribute defaults added, no XInclude marker nodes; no DTD validation and no
// XML_PARSE_HUGE. The texts are UTF-8 whatever they declare. libxml2's own network code is
// never reached: the entity loader fetches through the resource cache.
constexpr int ReadOptions = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NOXINCNODE
                          | XML_PARSE_IGNORE_ENC | XML_PARSE_NONET;

constexpr const char* IndentString = "    ";

// libxslt's loading of imported stylesheets and document() reads through the process-wide
// entity loader, which fetches over the network only through the resource cache; should no
// entity loader be installed, libxml2's own may not go to the network either.
xsltDocLoaderFunc g_libxsltLoader = nullptr;

xmlDocPtr loadWithoutNetwork(const xmlChar* URI, xmlDictPtr dictionary, int options, void* context,
                             xsltLoadType type)
{
    return g_libxsltLoader(URI, dictionary, options | XML_PARSE_NONET, context, type);
}

void setUpLibxslt()
{
    static std::once_flag once;
    std::call_once(once, [] {
        exsltRegisterAll();
        g_libxsltLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(&loadWithoutNetwork);
    });
}

// The errors libxml2 raises on this thread outside the two parser contexts (imported
// stylesheets, document(), XPath) go to the record for the length of a transformation; the
// serialisation settings are ours for it. Both are per thread in libxml2 and put back after.
class ThreadSettings {
public:
    explicit ThreadSettings(platform::Error* error)
        : m_structured(xmlStructuredError), m_structuredContext(xmlStructuredErrorContext),
          m_indentTreeOutput(xmlIndentTreeOutput), m_treeIndentString(xmlTreeIndentString),
          m_keepBlanks(xmlKeepBlanksDefault(1))
    {
        xmlSetStructuredErrorFunc(error, &ThreadSettings::record);
        xmlIndentTreeOutput = 1;
        xmlTreeIndentString = IndentString;
    }
    ~ThreadSettings()
    {
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
        xmlIndentTreeOutput = m_indentTreeOutput;
        xmlTreeIndentString = m_treeIndentString;
        xmlKeepBlanksDefault(m_keepBlanks);
    }
    ThreadSettings(const ThreadSettings&) = delete;
    ThreadSettings& operator=(const ThreadSettings&) = delete;

private:
    static void record(void* error, xmlErrorPtr raised) { QVLibXSLTRecordError(raised, static_cast<platform::Error*>(error)); }

    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
    int m_indentTreeOutput;
    const char* m_treeIndentString;
    int m_keepBlanks;
};

// libxml2's own generic messages on this thread (XPath compilation writes some) go to
// `messages` while it lives, beside libxslt's.
class GenericMessages {
public:
    explicit GenericMessages(QVLibXSLTMessages* messages)
        : m_channel(xmlGenericError), m_context(xmlGenericErrorContext), m_xslt(&xsltCollectError, messages)
    {
        xmlSetGenericErrorFunc(messages, &xsltCollectError);
    }
    ~GenericMessages() { xmlSetGenericErrorFunc(m_context, m_channel); }
    GenericMessages(const GenericMessages&) = delete;
    GenericMessages& operator=(const GenericMessages&) = delete;

private:
    xmlGenericErrorFunc m_channel;
    void* m_context;
    platform::libxml::XSLTGenericErrors::Scope m_xslt;
};

struct DocumentDeleter {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;
struct StylesheetDeleter {
    void operator()(xsltStylesheetPtr stylesheet) const { xsltFreeStylesheet(stylesheet); }
};
using Stylesheet = std::unique_ptr<xsltStylesheet, StylesheetDeleter>;
struct TransformContextDeleter {
    void operator()(xsltTransformContextPtr context) const { xsltFreeTransformContext(context); }
};
using TransformContext = std::unique_ptr<xsltTransformContext, TransformContextDeleter>;
struct SecurityDeleter {
    void operator()(xsltSecurityPrefsPtr preferences) const { xsltFreeSecurityPrefs(preferences); }
};
using Security = std::unique_ptr<xsltSecurityPrefs, SecurityDeleter>;

// libxml2 says nothing when the entity loader has no external DTD subset to give; the record
// says it, in libxml2's words, since the document then reads without the DTD's declarations.
void reportMissingExternalSubset(xmlDocPtr document, platform::Error* error)
{
    const xmlDtd* declared = document ? document->intSubset : nullptr;
    if (!declared || document->extSubset || (!declared->SystemID && !declared->ExternalID))
        return;
    const xmlChar* identifier = declared->SystemID ? declared->SystemID : declared->ExternalID;
    QVLibXSLTAddEntry(error,
                      QStringLiteral("I/O warning : failed to load external entity \"%1\"")
                          .arg(QString::fromUtf8(reinterpret_cast<const char*>(identifier))),
                      -1, -1);
}

// Reads one text into a document named `name`, its messages into the record at `error`; its
// elements carry the editor's lines, which compile errors and messages name.
Document readText(const QString& text, const QString& name, platform::Error* error)
{
    const std::unique_ptr<platform::libxml::ParserContext> reader = platform::libxml::ParserContext::createReader();
    if (!reader)
        return nullptr;
    xmlParserCtxtPtr context = reader->context();
    context->sax->serror = &parse_error;
    QByteArray bytes = text.toUtf8();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QVLibXSLTReading reading{error, context, std::make_shared<platform::libxml::SourceLines>(QString::fromUtf8(bytes))};
    reader->setQuorvelData(error ? &reading : nullptr);  // none: the problems are logged
    const QByteArray url = name.toUtf8();
    Document document;
    {
        const platform::libxml::NodeLineScope lines(context, bytes);
        document.reset(xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()),
                                         name.isEmpty() ? nullptr : url.constData(), nullptr, ReadOptions));
    }
    reader->setQuorvelData(nullptr);
    reportMissingExternalSubset(document.get(), error);
    return document;
}

// Compile messages go to an entry of their own; libxslt writes them to its generic channel.
Stylesheet compile(Document& stylesheetDocument, platform::Error* error)
{
    QVLibXSLTMessages messages;
    Stylesheet stylesheet;
    {
        const GenericMessages scope(&messages);
        stylesheet.reset(xsltParseStylesheetDoc(stylesheetDocument.get()));
    }
    if (stylesheet)
        (void)stylesheetDocument.release();  // the stylesheet owns it now
    messages.flushInto(error);
    return stylesheet;
}

// Writing files, making folders and writing to the network are refused; reading is allowed
// (imports and document() read through the entity loader).
Security restrictedSecurity()
{
    Security security(xsltNewSecurityPrefs());
    xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    return security;
}

// The output encoding the stylesheet (or one it imports) names; null for none.
const xmlChar* outputEncoding(xsltStylesheetPtr stylesheet)
{
    const xmlChar* encoding = nullptr;
    XSLT_GET_IMPORT_PTR(encoding, stylesheet, encoding)
    return encoding;
}

// The serialised result as text. The bytes are in the output encoding when libxml2 has a
// converter for it, else (as libxslt then writes them) UTF-8.
bool decodeResult(const QByteArray& bytes, const xmlChar* encodingName, QString* text, platform::Error* error)
{
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    QString name = QStringLiteral("UTF-8");
    if (encodingName) {
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(reinterpret_cast<const char*>(encodingName));
        if (handler) {
            name = QString::fromUtf8(reinterpret_cast<const char*>(encodingName));
            encoding = platform::stringEncodingForIANACharSetName(name);
            xmlCharEncCloseFunc(handler);
        }
    }
    qint64 badOffset = 0;
    if (platform::decodeStrictly(bytes, encoding, text, &badOffset))
        return true;
    *text = QString();
    const QString reason = encoding == platform::InvalidStringEncoding
        ? QStringLiteral("unknown encoding")
        : QVSEncodingUtils::decodingError(encoding, badOffset).localizedDescription();
    QVLibXSLTAddEntry(error, QStringLiteral("The transformation result could not be read as %1: %2").arg(name, reason),
                      -1, -1);
    return false;
}

// Serialises `result` by the stylesheet's output settings into `results`; false when it
// cannot be serialised or decoded.
bool serialise(xmlDocPtr result, xsltStylesheetPtr stylesheet, QString* results, platform::Error* error)
{
    xmlChar* serialised = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&serialised, &length, result, stylesheet) != 0) {
        QVLibXSLTAddEntry(error, QStringLiteral("The transformation result could not be serialised."), -1, -1);
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(serialised), serialised ? length : 0);
    xmlFree(serialised);
    return decodeResult(bytes, outputEncoding(stylesheet), results, error);
}

// Applies the compiled stylesheet; true when the run ended without an error and produced a
// result. xsl:message output is recorded but stops the run only with terminate="yes".
bool apply(xsltStylesheetPtr stylesheet, xmlDocPtr document, QString* results, platform::Error* error)
{
    TransformContext context(xsltNewTransformContext(stylesheet, document));
    if (!context)
        return false;
    const Security security = restrictedSecurity();
    xsltSetCtxtSecurityPrefs(security.get(), context.get());
    QVLibXSLTMessages messages(context.get());
    xsltSetTransformErrorFunc(context.get(), &messages, &xsltCollectError);
    Document result;
    {
        // Messages written without the context (XPath, extension modules) belong to the run too.
        const GenericMessages scope(&messages);
        result.reset(xsltApplyStylesheetUser(stylesheet, document, nullptr, nullptr, nullptr, context.get()));
    }
    const bool ranToItsEnd = context->state == XSLT_STATE_OK;
    messages.flushInto(error);
    if (!result)
        return false;
    const bool serialised = !results || serialise(result.get(), stylesheet, results, error);
    return ranToItsEnd && serialised;
}

}  // namespace

QVXSLTransformerLibXSLT::QVXSLTransformerLibXSLT()
    : QVXSLTransformer(QStringLiteral("LibXSLT"), QString(), QString())
{
}

QVXSLTransformerLibXSLT::QVXSLTransformerLibXSLT(const QString& displayName, const QString& commandPath,
                                                 const QString& argumentString)
    : QVXSLTransformer(displayName, commandPath, argumentString)
{
}

QVXSLTransformerLibXSLT::QVXSLTransformerLibXSLT(const QVariantMap& config) : QVXSLTransformer(config) {}

std::shared_ptr<QVXSLTransformerLibXSLT> QVXSLTransformerLibXSLT::transformerWithDisplayNameCommandPathArgumentString(
    const QString& displayName, const QString& commandPath, const QString& argumentString)
{
    return std::make_shared<QVXSLTransformerLibXSLT>(displayName, commandPath, argumentString);
}

QString QVXSLTransformerLibXSLT::transformerClassName() const { return QStringLiteral("QVXSLTransformerLibXSLT"); }
QString QVXSLTransformerLibXSLT::transformerTypeDisplayName() const { return QStringLiteral("LibXSLT (Built-in)"); }

bool QVXSLTransformerLibXSLT::transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(
    const QString& XMLText, const QString& XMLName, const QString& XSLText, const QString& XSLName, QString* results,
    platform::Error* error)
{
    if (results)
        *results = QString();
    platform::libxml::Library::ensureInitialized();
    setUpLibxslt();

    const ThreadSettings settings(error);
    const Document document = readText(XMLText, XMLName, error);
    Document stylesheetDocument = readText(XSLText, XSLName, error);
    if (!document || !stylesheetDocument)
        return false;
    const Stylesheet stylesheet = compile(stylesheetDocument, error);
    return stylesheet && apply(stylesheet.get(), document.get(), results, error);
}
