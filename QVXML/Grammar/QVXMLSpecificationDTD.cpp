#include "QVXML/Grammar/QVXMLSpecificationDTD.h"

#include "QVXML/Grammar/QVXMLValidationReport.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "platform/libxml/DTDValidator.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/SilentReader.h"
#include "platform/libxml/StructuredErrorScope.h"

#include <QSet>

#include <cstdarg>
#include <cstdio>

namespace {

// Where the callbacks record. libxml2 passes it as the validity contexts' user data; it
// lives on the validating thread's stack, never just before a validity context in memory
// (libxml2 would then take it for the parser context that holds one).
struct ValiditySink {
    platform::Error* error;
    // Problems recorded so far (file, line, message): libxml2 reports some twice, once while
    // reading and once while validating (a duplicate ID); the record keeps the first.
    QSet<QString> reported;
    // The URL of the tree being validated (null while it is read): its problems' file
    // (DTDValidator lifts the URL from the tree while it validates).
    QByteArray validatedURL;
};

// libxml2 formats the message and hands it over with "%s"; the problem's file, line and
// column are in this thread's last error, which libxml2 fills before it calls.
void recordValidityProblem(void* context, const char* kind, const char* format, va_list arguments)
{
    char buffer[1024];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (length < 0)
        return;
    const QByteArray message = QVXMLValidationReport::UTF8PrefixOfLengthAtMost(buffer, length, sizeof buffer - 1);
    auto* sink = static_cast<ValiditySink*>(context);
    if (!sink)
        return;
    const xmlError* last = xmlGetLastError();
    const char* file = platform::libxml::DTDValidator::fileOfProblem(
        last, sink->validatedURL.isNull() ? nullptr : sink->validatedURL.constData());
    const int line = last ? last->line : -1;
    const QString key = QString::fromUtf8(file) + u'\n' + QString::number(line) + u'\n' + QString::fromUtf8(message);
    if (sink->reported.contains(key))
        return;
    sink->reported.insert(key);
    QVXMLValidationReport::reportProblem(sink->error, kind, file, line, last ? last->int2 : -1, message.constData());
}

}  // namespace

// The four validity callbacks: the first two serve the parser's own validity context (the
// document and its DTD being read), the last two the validation pass.
extern "C" {

static void dtd_validity_error_callback(void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    recordValidityProblem(context, "DTD Validity Error", format, arguments);
    va_end(arguments);
}

static void dtd_validity_warning_callback(void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    recordValidityProblem(context, "DTD Validity Warning", format, arguments);
    va_end(arguments);
}

static void dtd_validation_error_callback(void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    recordValidityProblem(context, "DTD Validation Error", format, arguments);
    va_end(arguments);
}

static void dtd_validation_warning_callback(void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    recordValidityProblem(context, "DTD Validation Warning", format, arguments);
    va_end(arguments);
}

}  // extern "C"

namespace {

// The text read again with its external subset (default attributes filled in), well-formedness
// problems unreported; null when libxml2 makes no document, or when a newer edit made the
// validation stale during the read (ValidationStop: the answer is dropped anyway).
platform::libxml::OwnedTree readWithDTD(const QByteArray& bytes, const QByteArray& URL, ValiditySink* sink)
{
    return platform::libxml::SilentReader::readUnlessStopped(
        bytes, URL, XML_PARSE_DTDATTR, {sink, dtd_validity_error_callback, dtd_validity_warning_callback});
}

}  // namespace

QVXMLSpecificationDTD::QVXMLSpecificationDTD(QVXMLDocument& document)
{
    setSpecification(document.DTD());
}

QVXMLRef<QVXMLDTD> QVXMLSpecificationDTD::DTD() const
{
    return QVXMLNodeAs<QVXMLDTD>(specification());
}

bool QVXMLSpecificationDTD::appliesToDocument(const QVXMLDocument& document) const
{
    const QVXMLRef<QVXMLDTD> current = document.DTD();
    return current && specification() && specification()->isEquivalentTo(*current);
}

bool QVXMLSpecificationDTD::isValidDocumentError(QVXMLDocument& document, platform::Error* error)
{
    const QByteArray bytes = document.originalXMLStringFallingBackToGeneratedXMLString(true).toUtf8();
    const QByteArray URL = QVXMLValidationReport::documentURLText(document.originalURL().absoluteString());
    if (bytes.size() > INT_MAX)
        return false;
    platform::libxml::Library::ensureInitialized();
    // No thread-wide handler may take the problems away from the validity callbacks.
    platform::libxml::StructuredErrorScope scope(nullptr, nullptr);
    ValiditySink sink{error, {}, QByteArray()};
    const platform::libxml::OwnedTree parsed = readWithDTD(bytes, URL, &sink);
    if (!parsed)
        return false;
    if (parsed->URL)
        sink.validatedURL = QByteArray(reinterpret_cast<const char*>(parsed->URL));
    const bool valid = platform::libxml::DTDValidator::validate(parsed.get(), &sink, dtd_validation_error_callback,
                                                                dtd_validation_warning_callback);
    return valid;
}

bool QVXMLSpecificationDTD::isValidXMLStringDocumentURLError(const QString& text, const QString& documentURL,
                                                             platform::Error* error)
{
    // Parsed as coming from its own URL, so that a relative DTD identifier resolves against it
    // (not against the working folder).
    const QVXMLDocument::Parser parse = QVXMLDocument::parser();
    if (!parse) {
        QVXMLDocument::documentWithXMLStringOptionsError(text, 0, error);  // records that there is no parser
        return false;
    }
    const platform::URL url = documentURL.isEmpty() ? platform::URL() : platform::URL::URLWithString(documentURL);
    platform::Error parseError;
    const QVXMLRef<QVXMLDocument> document = parse(text, url, QVXMLDocumentKindXML, 0, &parseError);
    if (!parseError.isNull() || !document)
        return platform::setError(error, parseError);
    document->setOriginalURL(url);
    return isValidDocumentError(*document, error);
}

bool QVXMLSpecificationDTD::URLIsRelevant(const platform::URL&)
{
    return true;
}

std::shared_ptr<QVXMLSpecification> QVXMLSpecificationDTD::makeEmptyCopy() const
{
    return std::make_shared<QVXMLSpecificationDTD>();
}
