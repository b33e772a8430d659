#include "platform/StringEncoder.h"

#include <unicode/ucnv.h>

#include <memory>

namespace platform {

namespace {

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// A converter that stops at the first character it cannot write; null for an unknown
// encoding.
Converter strictConverter(StringEncoding encoding)
{
    const QString name = IANACharSetNameForStringEncoding(encoding);
    if (name.isEmpty())
        return Converter(nullptr, &ucnv_close);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.toLatin1().constData(), &status), &ucnv_close);
    if (U_FAILURE(status))
        return Converter(nullptr, &ucnv_close);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : Converter(nullptr, &ucnv_close);
}

// Feeds all of `text` through `converter` in slices; `sink` receives each slice of bytes.
template <typename Sink>
bool convert(UConverter* converter, const QString& text, Sink&& sink)
{
    char buffer[16384];
    const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* const end = source + text.size();
    UErrorCode status = U_ZERO_ERROR;
    for (;;) {
        char* target = buffer;
        ucnv_fromUnicode(converter, &target, buffer + sizeof buffer, &source, end, nullptr, true, &status);
        sink(buffer, qsizetype(target - buffer));
        if (status != U_BUFFER_OVERFLOW_ERROR)
            return U_SUCCESS(status);
        status = U_ZERO_ERROR;
    }
}

// Without a byte-order mark UTF-16 and UTF-32 read as big-endian; ICU's converters of those
// names would write a mark and the machine's byte order.
StringEncoding withoutMark(StringEncoding encoding)
{
    if (encoding == UTF16StringEncoding)
        return UTF16BigEndianStringEncoding;
    if (encoding == UTF32StringEncoding)
        return UTF32BigEndianStringEncoding;
    return encoding;
}

bool isUnicode(StringEncoding encoding)
{
    return encoding == UTF8StringEncoding || encoding == UTF16StringEncoding
        || encoding == UTF16BigEndianStringEncoding || encoding == UTF16LittleEndianStringEncoding
        || encoding == UTF32StringEncoding || encoding == UTF32BigEndianStringEncoding
        || encoding == UTF32LittleEndianStringEncoding;
}

}  // namespace

bool canEncodeStrictly(const QString& text, StringEncoding encoding)
{
    if (isUnicode(encoding))
        return QStringView(text).isValidUtf16();
    const Converter converter = strictConverter(encoding);
    return converter && convert(converter.get(), text, [](const char*, qsizetype) {});
}

bool encodeStrictly(const QString& text, StringEncoding encoding, QByteArray* bytes)
{
    bytes->clear();
    if (isUnicode(encoding) && !QStringView(text).isValidUtf16())
        return false;
    if (encoding == UTF8StringEncoding) {
        *bytes = text.toUtf8();
        return true;
    }
    const Converter converter = strictConverter(withoutMark(encoding));
    if (!converter || !convert(converter.get(), text, [&](const char* data, qsizetype size) { bytes->append(data, size); })) {
        bytes->clear();
        return false;
    }
    return true;
}

}  // namespace platform
