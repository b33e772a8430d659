#include "QVServices/QVSEncodingUtils.h"

#include "platform/Format.h"
#include "platform/SystemLog.h"

#include <unicode/ucsdet.h>

#include <array>
#include <optional>
#include <vector>

using namespace platform;

namespace {

// How far into the data an encoding declaration is looked for.
constexpr qsizetype DeclarationWindow = 4096;

// The encoding of the first bytes, or the encoding in which to read the declaration.
struct FirstBytes {
    StringEncoding encoding = InvalidStringEncoding;
    bool readDeclaration = false;
};

// XML 1.0 appendix F, row by row; the first row that matches decides.
std::optional<FirstBytes> matchFirstBytes(const QByteArray& data)
{
    struct Row {
        const char* bytes;
        int length;
        FirstBytes result;
    };
    static const Row rows[] = {
        {"\x00\x00\xFE\xFF", 4, {UTF32BigEndianStringEncoding, false}},
        {"\xFF\xFE\x00\x00", 4, {UTF32LittleEndianStringEncoding, false}},
        {"\x00\x00\xFF\xFE", 4, {UTF32StringEncoding, false}},
        {"\xFE\xFF\x00\x00", 4, {UTF32StringEncoding, false}},
        {"\xFE\xFF", 2, {UTF16BigEndianStringEncoding, false}},
        {"\xFF\xFE", 2, {UTF16LittleEndianStringEncoding, false}},
        {"\xEF\xBB\xBF", 3, {UTF8StringEncoding, false}},
        {"\x00\x00\x00\x3C", 4, {UTF32BigEndianStringEncoding, true}},
        {"\x3C\x00\x00\x00", 4, {UTF32LittleEndianStringEncoding, true}},
        {"\x00\x00\x3C\x00", 4, {InvalidStringEncoding, false}},
        {"\x00\x3C\x00\x00", 4, {InvalidStringEncoding, false}},
        {"\x00\x3C\x00\x3F", 4, {UTF16BigEndianStringEncoding, true}},
        {"\x3C\x00\x3F\x00", 4, {UTF16LittleEndianStringEncoding, true}},
        {"\x4C\x6F\xA7\x94", 4, {EBCDICCP037StringEncoding, true}},
        {"\x3C\x3F\x78\x6D", 4, {ASCIIStringEncoding, true}},
    };
    for (const Row& row : rows)
        if (data.startsWith(QByteArrayView(row.bytes, row.length)))
            return row.result;
    return std::nullopt;
}

// UTF-16 without a mark, told by the zero bytes of the pairs at offsets 0, 2 and 4.
StringEncoding utf16Heuristics(const QByteArray& data)
{
    bool little = true;
    bool big = true;
    for (qsizetype i = 0; i < 6 && i < data.size(); i += 2) {
        const bool hasSecond = i + 1 < data.size();
        const char first = data[i];
        const char second = hasSecond ? data[i + 1] : 0;
        little = little && first != 0 && hasSecond && second == 0;
        big = big && first == 0 && hasSecond && second != 0;
    }
    if (little)
        return UTF16LittleEndianStringEncoding;
    if (big)
        return UTF16BigEndianStringEncoding;
    return UTF8StringEncoding;
}

// The encoding found for the data, and whether the data itself states it (a byte-order mark,
// the first characters of a UTF-16 or UTF-32 declaration, or a declared name we know).
struct Detection {
    StringEncoding encoding = UTF8StringEncoding;
    bool stated = false;
};

bool isWide(StringEncoding e)
{
    return e == UnicodeStringEncoding || e == UTF16BigEndianStringEncoding || e == UTF16LittleEndianStringEncoding ||
           e == UTF32StringEncoding || e == UTF32BigEndianStringEncoding || e == UTF32LittleEndianStringEncoding;
}

Detection detectEncoding(const QByteArray& data)
{
    if (data.size() < 4)
        return {UTF8StringEncoding, false};
    const std::optional<FirstBytes> match = matchFirstBytes(data);
    if (!match)
        return {utf16Heuristics(data), false};
    if (!match->readDeclaration)
        return {match->encoding, match->encoding != InvalidStringEncoding};
    // "<?" in UTF-16 or UTF-32 fixes the encoding and its byte order; a declaration can only
    // name the same ("UTF-16") or contradict the bytes.
    if (isWide(match->encoding))
        return {match->encoding, true};
    // "<?xm" in single bytes: a declared UTF-16 or UTF-32 contradicts the bytes and is ignored,
    // as libxml2 ignores it.
    const QString leading = decodeLeadingBytes(data, match->encoding, DeclarationWindow);
    const qsizetype end = leading.indexOf(QLatin1Char('>'));
    const bool named = end >= 0 && QVSEncodingUtils::parseAttributes(leading.left(end)).contains(QStringLiteral("encoding"));
    const StringEncoding declared =
        QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(leading, match->encoding);
    if (!named || isWide(declared))
        return {UTF8StringEncoding, false};
    return {declared, isKnownStringEncoding(declared)};
}

}  // namespace

QString QVSEncodingUtils::stringFromDataEncodingError(const QByteArray& data, StringEncoding* encoding, Error* error)
{
    // Bytes that state their encoding are decoded in it or not at all: guessing another
    // encoding would change the text silently. Otherwise UTF-8 and then windows-1252 (which
    // assigns a character to every byte, as the legacy encoding of most unlabelled files
    // here) are tried after the encoding found.
    const Detection detected = detectEncoding(data);
    std::vector<StringEncoding> candidates{detected.encoding};
    if (!detected.stated) {
        if (detected.encoding != UTF8StringEncoding)
            candidates.push_back(UTF8StringEncoding);
        if (detected.encoding != WindowsCP1252StringEncoding)
            candidates.push_back(WindowsCP1252StringEncoding);
    }

    Error lastError;
    for (const StringEncoding candidate : candidates) {
        if (error)
            *error = Error();
        QString text;
        qint64 badOffset = 0;
        if (decodeStrictly(data, candidate, &text, &badOffset)) {
            if (encoding)
                *encoding = candidate;
            return text;
        }
        lastError = decodingError(candidate, badOffset);
    }
    if (error)
        *error = lastError;
    return QString();
}

Error QVSEncodingUtils::decodingError(StringEncoding encoding, qint64 offset)
{
    QString name = charSetNameForNSStringEncoding(encoding);
    if (name.isNull())
        name = format("encoding %llu", encoding);
    QVariantMap info{
        {LocalizedDescriptionKey, format("The text could not be read using the text encoding %@.", name)},
        {LocalizedFailureReasonKey, format("The bytes from offset %lld on are not valid in %@.", offset, name)},
        {StringEncodingErrorKey, QVariant::fromValue<quint64>(encoding)},
    };
    // The platform's code for a file that cannot be read in the encoding asked for.
    return Error(CocoaErrorDomain, 261, info);
}

StringEncoding QVSEncodingUtils::encodingFromXMLDeclarationWithDataDeclarationEncoding(
    const QByteArray& data, StringEncoding declarationEncoding)
{
    return encodingFromXMLDeclarationWithStringDefaultEncoding(
        decodeLeadingBytes(data, declarationEncoding, DeclarationWindow), declarationEncoding);
}

StringEncoding QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(const QString& text,
                                                                                    StringEncoding defaultEncoding)
{
    const StringEncoding fallback = isUnicodeFamilyEncoding(defaultEncoding) ? defaultEncoding : UTF8StringEncoding;
    if (text.isEmpty())
        return fallback;
    const bool mark = text[0] == QChar(0xFEFF);
    if (text.size() <= (mark ? 6 : 5))
        return fallback;
    if (QStringView(text).mid(mark ? 1 : 0, 5) != QLatin1String("<?xml"))
        return fallback;
    const qsizetype end = text.indexOf(QLatin1Char('>'));
    if (end < 0)
        return fallback;
    const QMap<QString, QString> attributes = parseAttributes(text.left(end));
    const auto it = attributes.find(QStringLiteral("encoding"));
    if (it == attributes.end())
        return fallback;
    return stringEncodingForCharSetName(it.value());
}

QMap<QString, QString> QVSEncodingUtils::parseAttributes(const QString& text)
{
    QMap<QString, QString> attributes;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    for (;;) {
        skipBlanks();
        if (i >= n)
            break;
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        const qsizetype nameEnd = equals < 0 ? n : equals;
        if (nameEnd == i)
            break;
        const QString name = text.mid(i, nameEnd - i);
        i = nameEnd;
        skipBlanks();
        if (i < n && text[i] == QLatin1Char('='))
            ++i;
        skipBlanks();
        if (i >= n || !isQuote(text[i]))
            break;
        const QChar quote = text[i++];
        skipBlanks();
        const qsizetype close = text.indexOf(quote, i);
        const qsizetype valueEnd = close < 0 ? n : close;
        attributes.insert(name, text.mid(i, valueEnd - i));
        i = valueEnd < n ? valueEnd + 1 : n;
    }
    return attributes;
}

StringEncoding QVSEncodingUtils::stringEncodingForCharSetName(const QString& name)
{
    return stringEncodingForIANACharSetName(name);
}

QString QVSEncodingUtils::charSetNameForNSStringEncoding(StringEncoding encoding)
{
    return IANACharSetNameForStringEncoding(encoding);
}

QString QVSEncodingUtils::stringWithoutXMLProlog(const QString& text)
{
    if (!text.startsWith(QLatin1String("<?xml")))
        return text;
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    return end < 0 ? text : text.mid(end + 2);
}

std::shared_ptr<QVSEncodingUtils> QVSEncodingUtils::encodingUtils() { return std::make_shared<QVSEncodingUtils>(); }

QString QVSEncodingUtils::charsetForData(const QByteArray& data)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    int line = __LINE__;
    const char* name = nullptr;
    if (U_SUCCESS(status)) {
        line = __LINE__;
        ucsdet_setText(detector, data.constData(), static_cast<int32_t>(qMin<qsizetype>(data.size(), INT32_MAX)),
                       &status);
    }
    if (U_SUCCESS(status)) {
        line = __LINE__;
        int32_t count = 0;
        const UCharsetMatch** matches = ucsdet_detectAll(detector, &count, &status);
        if (U_SUCCESS(status) && count > 0)
            name = ucsdet_getName(matches[0], &status);
        else if (U_SUCCESS(status))
            status = U_INVALID_CHAR_FOUND;
    }
    const QString result = U_SUCCESS(status) && name ? QString::fromLatin1(name) : QString();
    if (result.isNull())
        diagnostic(SystemLog::Error, format("%s (%d): %s", __func__, line, u_errorName(status)));
    ucsdet_close(detector);
    return result;
}
