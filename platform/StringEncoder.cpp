#include "platform/StringEncoder.h"

#include <unicode/ucnv.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

using EncoderHandle = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// A converter that stops at the first character it cannot write; null for an unknown
// encoding. It is the converter that decodes the encoding: another one of the same name may
// map characters differently (Shift_JIS "～" is U+FF5E in one and U+301C in another).
EncoderHandle strictConverter(StringEncoding encoding)
{
    const QByteArray name = converterNameForStringEncoding(encoding);
    if (name.isEmpty())
        return EncoderHandle(nullptr, &ucnv_close);
    UErrorCode status = U_ZERO_ERROR;
    EncoderHandle converter(ucnv_open(name.constData(), &status), &ucnv_close);
    if (U_FAILURE(status))
        return EncoderHandle(nullptr, &ucnv_close);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : EncoderHandle(nullptr, &ucnv_close);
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

// Whether every surrogate of `text` is in a pair (what QStringView::isValidUtf16 answers),
// skipping eight or four code units at a time where there is none: a lane of
// (units & 0xF800) ^ 0xD800 is 0 exactly for a surrogate.
bool surrogatesArePaired(QStringView text)
{
    constexpr quint64 Mask = 0xF800F800F800F800ULL;
    constexpr quint64 Surrogate = 0xD800D800D800D800ULL;
    constexpr quint64 Ones = 0x0001000100010001ULL;
    constexpr quint64 Highs = 0x8000800080008000ULL;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
#ifdef __SSE2__
        // Eight units at a time, the same test in 16-bit lanes.
        if (end - p >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i lanes = _mm_and_si128(units, _mm_set1_epi16(qint16(0xF800)));
            if (!_mm_movemask_epi8(_mm_cmpeq_epi16(lanes, _mm_set1_epi16(qint16(0xD800))))) {
                p += 8;
                continue;
            }
        }
#endif
        if (end - p >= 4) {
            quint64 units;
            std::memcpy(&units, p, sizeof units);
            const quint64 lanes = (units & Mask) ^ Surrogate;
            if (!((lanes - Ones) & ~lanes & Highs)) {
                p += 4;
                continue;
            }
        }
        const char16_t unit = *p++;
        if ((unit & 0xF800) != 0xD800)
            continue;
        // A high surrogate followed by a low one; anything else is broken.
        if (unit >= 0xDC00 || p == end || (*p & 0xFC00) != 0xDC00)
            return false;
        ++p;
    }
    return true;
}

// Whether `text` holds a character that its encoding's converter would write as a byte the
// encoding leaves undefined (see undefinedBytesOfStringEncoding).
bool holdsUndefinedCharacter(const QString& text, StringEncoding encoding)
{
    const ByteRange undefined = undefinedBytesOfStringEncoding(encoding);
    if (undefined.first > undefined.last)
        return false;
    for (const QChar c : text) {
        if (c.unicode() >= undefined.first && c.unicode() <= undefined.last)
            return true;
    }
    return false;
}

}  // namespace

bool canEncodeStrictly(const QString& text, StringEncoding encoding)
{
    if (isUnicode(encoding))
        return surrogatesArePaired(text);
    const EncoderHandle converter = strictConverter(encoding);
    return converter && !holdsUndefinedCharacter(text, encoding)
        && convert(converter.get(), text, [](const char*, qsizetype) {});
}

bool encodeStrictly(const QString& text, StringEncoding encoding, QByteArray* bytes)
{
    bytes->clear();
    if (isUnicode(encoding) && !surrogatesArePaired(text))
        return false;
    if (encoding == UTF8StringEncoding) {
        *bytes = text.toUtf8();
        return true;
    }
    const EncoderHandle converter = strictConverter(withoutMark(encoding));
    if (!converter || holdsUndefinedCharacter(text, encoding)
        || !convert(converter.get(), text, [&](const char* data, qsizetype size) { bytes->append(data, size); })) {
        bytes->clear();
        return false;
    }
    return true;
}

}  // namespace platform

namespace platform {

bool encodeStrictlyInSlices(const QString& text, StringEncoding encoding,
                            const std::function<bool(const char* data, qsizetype size)>& sink)
{
    if (isUnicode(encoding) && !surrogatesArePaired(text))
        return false;
    if (encoding == UTF8StringEncoding) {
        // Slices of 64 Ki code units, never between the two halves of a surrogate pair.
        constexpr qsizetype Slice = 65536;
        const QStringView all(text);
        for (qsizetype at = 0; at < all.size();) {
            qsizetype n = std::min(Slice, all.size() - at);
            if (at + n < all.size() && all[at + n - 1].isHighSurrogate())
                --n;
            const QByteArray bytes = all.mid(at, n).toUtf8();
            if (!sink(bytes.constData(), bytes.size()))
                return false;
            at += n;
        }
        return true;
    }
    const EncoderHandle converter = strictConverter(withoutMark(encoding));
    if (!converter || holdsUndefinedCharacter(text, encoding))
        return false;
    bool accepted = true;
    const bool converted = convert(converter.get(), text, [&](const char* data, qsizetype size) {
        if (accepted && size > 0)
            accepted = sink(data, size);
    });
    return converted && accepted;
}

}  // namespace platform
