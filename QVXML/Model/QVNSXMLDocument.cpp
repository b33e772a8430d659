/*
 * Parses a text by first turning it into bytes, because the platform parser called at the end
 * reads data. The encoding is chosen first, ICU then converts strictly, and only a complete
 * conversion reaches the parser, which reports its own failures through the same error pointer.
 */
#include "QVXML/Model/QVNSXMLDocument.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "platform/Format.h"
#include "platform/xml/XMLDocument.h"

#include <unicode/ucnv.h>

namespace {

// `text` in the encoding of that IANA name; nullopt when a character has no form in it.
std::optional<QByteArray> encoded(const QString& text, const QString& charSetName)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charSetName.toLatin1().constData(), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU by default replaces a character the encoding lacks with a substitute; the stop callback
    // turns that into a failure status, so loss is noticed.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    // This first call has no buffer and only measures. For "é" in UTF-8 it returns 2 and sets the
    // overflow status, which is therefore an expected result here.
    const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, source, static_cast<int32_t>(text.size()), &status);
    std::optional<QByteArray> bytes;
    if (status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status)) {
        // The status must be cleared, since ICU functions do nothing when handed a failure status.
        status = U_ZERO_ERROR;
        QByteArray buffer(needed, Qt::Uninitialized);
        ucnv_fromUChars(converter, buffer.data(), needed, source, static_cast<int32_t>(text.size()), &status);
        if (U_SUCCESS(status))
            bytes = buffer;
    }
    ucnv_close(converter);
    return bytes;
}

}  // namespace

platform::XMLRef<platform::XMLDocument> QVNSXMLDocument::documentWithStringOptionsParseEncodingError(
    const QString& text, quint64 options, bool parseEncoding, platform::Error* error)
{
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    if (parseEncoding)
        encoding = QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, platform::UTF8StringEncoding);
    const QString name = platform::IANACharSetNameForStringEncoding(encoding);
    // An encoding without an IANA name skips the conversion and ends in the same error as a
    // character that cannot be written.
    const std::optional<QByteArray> bytes = name.isNull() ? std::nullopt : encoded(text, name);
    if (!bytes) {
        platform::setError(error, platform::errorWithDescription(
                                      QVErrorDomain, -1,
                                      platform::format("The text cannot be written in the encoding \"%@\" that its "
                                                       "XML declaration names.",
                                                       name.isNull() ? QStringLiteral("unknown") : name)));
        return nullptr;
    }
    return platform::XMLDocument::documentWithDataOptionsError(*bytes, options, error);
}
