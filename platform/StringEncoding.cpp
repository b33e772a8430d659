#include "platform/StringEncoding.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct EncodingRow {
    StringEncoding encoding;
    quint32 coreFoundationEncoding;  // decides the Unicode family (bit 0x100)
    const char* converter;           // an ICU converter name (also its IANA name)
};

// The encodings by the platform's numbers: its own constants where it has one, else its
// conversion of the Core Foundation number (that number with the bit 0x80000000 set).
const EncodingRow rows[] = {
    {ASCIIStringEncoding, 0x0600, "US-ASCII"},
    {JapaneseEUCStringEncoding, 0x0920, "EUC-JP"},
    {UTF8StringEncoding, 0x08000100, "UTF-8"},
    {ISOLatin1StringEncoding, 0x0201, "ISO-8859-1"},
    {ShiftJISStringEncoding, 0x0A01, "Shift_JIS"},
    {ISOLatin2StringEncoding, 0x0202, "ISO-8859-2"},
    {UnicodeStringEncoding, 0x0100, "UTF-16"},
    {WindowsCP1251StringEncoding, 0x0502, "windows-1251"},
    {WindowsCP1252StringEncoding, 0x0500, "windows-1252"},
    {WindowsCP1253StringEncoding, 0x0503, "windows-1253"},
    {WindowsCP1254StringEncoding, 0x0504, "windows-1254"},
    {WindowsCP1250StringEncoding, 0x0501, "windows-1250"},
    {ISO2022JPStringEncoding, 0x0820, "ISO-2022-JP"},
    {MacOSRomanStringEncoding, 0x0000, "macintosh"},
    {UTF16BigEndianStringEncoding, 0x10000100, "UTF-16BE"},
    {UTF16LittleEndianStringEncoding, 0x14000100, "UTF-16LE"},
    {UTF32StringEncoding, 0x0c000100, "UTF-32"},
    {UTF32BigEndianStringEncoding, 0x18000100, "UTF-32BE"},
    {UTF32LittleEndianStringEncoding, 0x1c000100, "UTF-32LE"},
    {0x84000100, 0x04000100, "UTF-7"},
    {EBCDICCP037StringEncoding, 0x0C02, "IBM037"},
    {0x80000505, 0x0505, "windows-1255"},
    {0x80000506, 0x0506, "windows-1256"},
    {0x80000507, 0x0507, "windows-1257"},
    {0x80000508, 0x0508, "windows-1258"},
    {0x80000203, 0x0203, "ISO-8859-3"},
    {0x80000204, 0x0204, "ISO-8859-4"},
    {0x80000205, 0x0205, "ISO-8859-5"},
    {0x80000206, 0x0206, "ISO-8859-6"},
    {0x80000207, 0x0207, "ISO-8859-7"},
    {0x80000208, 0x0208, "ISO-8859-8"},
    {0x80000209, 0x0209, "ISO-8859-9"},
    {0x8000020A, 0x020A, "ISO-8859-10"},
    {0x8000020D, 0x020D, "ISO-8859-13"},
    {0x8000020E, 0x020E, "ISO-8859-14"},
    {0x8000020F, 0x020F, "ISO-8859-15"},
    {0x80000A02, 0x0A02, "KOI8-R"},
    {0x80000A08, 0x0A08, "KOI8-U"},
    {0x80000A03, 0x0A03, "Big5"},
    {0x80000A06, 0x0A06, "Big5-HKSCS"},
    {0x80000A05, 0x0A05, "HZ-GB-2312"},
    {0x80000930, 0x0930, "GB2312"},
    {0x80000931, 0x0931, "EUC-TW"},
    {0x80000631, 0x0631, "GBK"},
    {0x80000632, 0x0632, "GB18030"},
    {0x80000940, 0x0940, "EUC-KR"},
    {0x80000840, 0x0840, "ISO-2022-KR"},
    {0x80000830, 0x0830, "ISO-2022-CN"},
    {0x8000041D, 0x041D, "windows-874"},
    {0x80000400, 0x0400, "IBM437"},
    {0x80000410, 0x0410, "IBM850"},
    {0x80000412, 0x0412, "IBM852"},
    {0x80000413, 0x0413, "IBM855"},
    {0x8000041B, 0x041B, "IBM866"},
    {0x80000405, 0x0405, "IBM737"},
    {0x80000406, 0x0406, "IBM775"},
    {0x80000414, 0x0414, "IBM857"},
    {0x80000415, 0x0415, "IBM860"},
    {0x80000416, 0x0416, "IBM861"},
    {0x80000417, 0x0417, "IBM862"},
    {0x80000418, 0x0418, "IBM863"},
    {0x80000419, 0x0419, "IBM864"},
    {0x8000041A, 0x041A, "IBM865"},
    {0x8000041C, 0x041C, "IBM869"},
    {0x80000422, 0x0422, "windows-949"},
    {0x8000020B, 0x020B, "ISO-8859-11"},
    {0x80000821, 0x0821, "ISO-2022-JP-2"},
    {0x80000006, 0x0006, "x-mac-greek"},
    {0x80000007, 0x0007, "x-mac-cyrillic"},
    {0x8000001D, 0x001D, "x-mac-centraleurroman"},
    {0x80000023, 0x0023, "x-mac-turkish"},
};

// Names by which documents mean another code page than ICU's converter of that name: "CP949"
// is Microsoft's code page 949 (as the C library reads it), ICU's is IBM's.
const std::pair<const char*, const char*> documentAliases[] = {
    {"CP949", "windows-949"},
};

// Encodings that ICU converts and the table above does not name get a number of their own,
// made from ICU's name of the converter, so that it is the same in every run: this bit over
// 28 bits of the name's FNV-1a hash (no platform number has it).
constexpr StringEncoding DerivedEncodingBit = 0xA0000000;

// TIS-620 has no converter of its own in ICU: ICU's "TIS-620" is windows-874, which defines
// bytes 0x80 to 0xA0 (0x95 is U+2022) and 0xDB to 0xDE and 0xFC to 0xFF besides. TIS-620 is
// ISO-8859-11 without its C1 controls and no-break space, so it is read and written through
// that converter with bytes 0x80 to 0xA0 left out, and numbered as a derived encoding named
// "TIS-620" would be. The names that mean it are read before ICU's aliases.
const char* const TIS620Names[] = {"TIS-620", "TIS620", "TIS620-0", "TIS620.2529-1", "TIS620.2533-0", "ISO-IR-166"};

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte sequence it cannot decode.
Converter openStrictConverter(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// ICU's own name of the converter behind `name`, the key that tells aliases apart.
std::string canonicalConverterName(const char* name)
{
    const Converter converter = openStrictConverter(name);
    if (!converter)
        return std::string();
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getName(converter.get(), &status);
    return U_SUCCESS(status) && canonical ? std::string(canonical) : std::string();
}

quint32 nameHash(const std::string& name)
{
    quint32 hash = 2166136261u;
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Every encoding: the table's rows whose converter ICU has, then one for each other
// converter ICU has (options-free names only).
struct Catalogue {
    struct Entry {
        StringEncoding encoding;
        quint32 coreFoundationEncoding;  // 0 for a derived encoding (never Unicode-family)
        std::string converter;           // what ucnv_open takes
        ByteRange undefinedBytes{1, 0};  // single bytes the converter maps and the encoding does not
        std::string name;  // the name in common use when the converter's is not it
    };
    std::vector<Entry> entries;
    std::map<StringEncoding, size_t> byEncoding;
    std::map<std::string, StringEncoding> byConverter;  // by ICU's canonical name

    Catalogue()
    {
        for (const EncodingRow& row : rows) {
            const std::string canonical = canonicalConverterName(row.converter);
            if (!canonical.empty())
                add(row.encoding, row.coreFoundationEncoding, row.converter, canonical);
        }
        if (!canonicalConverterName("ISO-8859-11").empty()) {
            byEncoding.emplace(TIS620StringEncoding, entries.size());
            entries.push_back(Entry{TIS620StringEncoding, 0, "ISO-8859-11", ByteRange{0x80, 0xA0}, "TIS-620"});
        }
        const int32_t count = ucnv_countAvailable();
        for (int32_t i = 0; i < count; ++i) {
            const char* name = ucnv_getAvailableName(i);
            if (!name || std::strchr(name, ',') || byConverter.count(name))
                continue;
            const StringEncoding derived = DerivedEncodingBit | (nameHash(name) & 0x0FFFFFFF);
            if (!byEncoding.count(derived))  // a clash keeps the first, in ICU's order
                add(derived, 0, name, name);
        }
    }

    void add(StringEncoding encoding, quint32 cf, const char* converter, const std::string& canonical)
    {
        byEncoding.emplace(encoding, entries.size());
        byConverter.emplace(canonical, encoding);
        entries.push_back(Entry{encoding, cf, converter});
    }

    const Entry* find(StringEncoding encoding) const
    {
        const auto it = byEncoding.find(encoding);
        return it == byEncoding.end() ? nullptr : &entries[it->second];
    }
};

const Catalogue& catalogue()
{
    static const Catalogue* c = new Catalogue;  // read by any thread until exit
    return *c;
}

struct TableEntry {
    std::optional<Catalogue::Entry> entry;  // as the catalogue holds the row; none when ICU lacks it
    std::string canonical;                   // ICU's name of the row's converter; empty when ICU lacks it
};

// The row `index` of the table, found by opening that one converter, once.
const TableEntry& tableEntry(size_t index)
{
    static std::array<std::once_flag, std::size(rows)> once;
    static std::array<TableEntry, std::size(rows)> entries;  // read by any thread until exit
    std::call_once(once[index], [index] {
        const EncodingRow& row = rows[index];
        TableEntry& made = entries[index];
        made.canonical = canonicalConverterName(row.converter);
        if (!made.canonical.empty())
            made.entry = Catalogue::Entry{row.encoding, row.coreFoundationEncoding, row.converter};
    });
    return entries[index];
}

// The table's encodings (every document's usual ones) are answered without the catalogue,
// whose first use opens every converter ICU has.
const Catalogue::Entry* rowFor(StringEncoding encoding)
{
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].encoding == encoding) {
            const TableEntry& row = tableEntry(i);
            return row.entry ? &*row.entry : nullptr;
        }
    }
    return catalogue().find(encoding);
}

// The byte-order mark that may open data in `encoding` and is not part of its text; the
// mark-reading converters ("UTF-16", "UTF-32") take theirs away themselves.
QByteArray byteOrderMark(StringEncoding encoding)
{
    switch (encoding) {
    case UTF8StringEncoding: return QByteArray("\xEF\xBB\xBF", 3);
    case UTF16BigEndianStringEncoding: return QByteArray("\xFE\xFF", 2);
    case UTF16LittleEndianStringEncoding: return QByteArray("\xFF\xFE", 2);
    case UTF32BigEndianStringEncoding: return QByteArray("\x00\x00\xFE\xFF", 4);
    case UTF32LittleEndianStringEncoding: return QByteArray("\xFF\xFE\x00\x00", 4);
    default: return QByteArray();
    }
}

// Decodes `data` until its end or the first invalid sequence. `flush`: a sequence cut off at
// the end is an error (else it is left undecoded). Answers whether everything decoded and
// the offset of the first byte that did not.
bool decode(UConverter* converter, const QByteArray& data, bool flush, QString* text, qint64* stopOffset)
{
    const char* begin = data.constData();
    const char* source = begin;
    const char* const sourceEnd = begin + data.size();
    UChar buffer[4096];
    for (;;) {
        UChar* target = buffer;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, buffer + std::size(buffer), &source, sourceEnd, nullptr, flush, &status);
        text->append(reinterpret_cast<const QChar*>(buffer), target - buffer);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_SUCCESS(status)) {
            *stopOffset = source - begin;
            return true;
        }
        char invalid[32];
        int8_t invalidLength = sizeof(invalid);
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter, invalid, &invalidLength, &ignored);
        *stopOffset = (source - begin) - (U_SUCCESS(ignored) ? invalidLength : 0);
        return false;
    }
}

// Room for the whole decoded text at once: a document's text grown by appends ends with up to
// twice the memory it needs, and is copied at every growth. A character of at least the
// encoding's smallest size gives at most two UTF-16 units, and mostly one.
void reserveForDecoding(UConverter* converter, qsizetype byteCount, QString* text)
{
    const qsizetype minimumCharacterSize = qMax<qsizetype>(1, ucnv_getMinCharSize(converter));
    text->reserve(byteCount / minimumCharacterSize + 1);
}

// Gives back what the reservation overestimated (text with many multi-byte characters), when
// it is worth it: shrinking in place costs no copy of a large block.
void shedUnusedCapacity(QString* text)
{
    if (text->capacity() - text->size() > text->size() / 8 + 4096)
        text->squeeze();
}

}  // namespace

bool isKnownStringEncoding(StringEncoding encoding) { return rowFor(encoding) != nullptr; }

bool isUnicodeFamilyEncoding(StringEncoding encoding)
{
    const Catalogue::Entry* row = rowFor(encoding);
    return row && (row->coreFoundationEncoding & 0x100);
}

StringEncoding stringEncodingForIANACharSetName(const QString& name)
{
    QByteArray bytes = name.trimmed().toLatin1();
    // A ',' would pass options to ICU, which no charset name holds.
    if (bytes.isEmpty() || bytes.contains(',') || bytes.contains('\0'))
        return InvalidStringEncoding;
    for (const char* tis620 : TIS620Names) {
        if (bytes.compare(tis620, Qt::CaseInsensitive) == 0)
            return isKnownStringEncoding(TIS620StringEncoding) ? TIS620StringEncoding : InvalidStringEncoding;
    }
    for (const auto& [alias, meant] : documentAliases) {
        if (bytes.compare(alias, Qt::CaseInsensitive) == 0)
            bytes = meant;
    }
    const std::string canonical = canonicalConverterName(bytes.constData());
    if (canonical.empty())
        return InvalidStringEncoding;
    // The first row of the table with that converter, as the catalogue orders them; only a
    // name none of them has needs the catalogue.
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (tableEntry(i).canonical == canonical)
            return rows[i].encoding;
    }
    const auto& table = catalogue().byConverter;
    const auto it = table.find(canonical);
    return it == table.end() ? InvalidStringEncoding : it->second;
}

QString IANACharSetNameForStringEncoding(StringEncoding encoding)
{
    const Catalogue::Entry* row = rowFor(encoding);
    if (!row)
        return QString();
    if (!row->name.empty())
        return QString::fromLatin1(row->name.c_str());
    const std::string canonical = canonicalConverterName(row->converter.c_str());
    for (const char* standard : {"MIME", "IANA"}) {
        UErrorCode status = U_ZERO_ERROR;
        const char* name = ucnv_getStandardName(canonical.c_str(), standard, &status);
        if (U_SUCCESS(status) && name)
            return QString::fromLatin1(name);
    }
    // Names in common use that no standard list holds ("windows-874", "EUC-TW"), and ICU's
    // own for the rest: each names the encoding again.
    return QString::fromLatin1(row->converter.c_str());
}

QByteArray converterNameForStringEncoding(StringEncoding encoding)
{
    const Catalogue::Entry* row = rowFor(encoding);
    return row ? QByteArray(row->converter.c_str()) : QByteArray();
}

ByteRange undefinedBytesOfStringEncoding(StringEncoding encoding)
{
    const Catalogue::Entry* row = rowFor(encoding);
    return row ? row->undefinedBytes : ByteRange{1, 0};
}

namespace {

// The offset of the first byte of `data` in `range`; the data's length when none is.
qsizetype firstByteIn(const QByteArray& data, ByteRange range)
{
    if (range.first > range.last)
        return data.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte >= range.first && byte <= range.last)
            return i;
    }
    return data.size();
}

// UTF-8 through Qt's decoder, several times faster than the converter and with no catalogue to
// build first: false when the data is not valid UTF-8 (the converter then finds the offset).
// Both refuse the same sequences (overlong forms, surrogates, beyond U+10FFFF); a leading mark
// is not text, a second one is.
bool decodeValidUTF8(const QByteArray& data, QString* text)
{
    const QByteArrayView mark("\xEF\xBB\xBF", 3);
    const QByteArrayView bytes = QByteArrayView(data).sliced(data.startsWith(mark) ? mark.size() : 0);
    // A scan without allocating first: data in another encoding costs no decoding here.
    if (!bytes.isValidUtf8())
        return false;
    // Stateless: a sequence cut off at the end is an error, not left for more data.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    shedUnusedCapacity(&decoded);
    *text = decoded.isNull() ? QString(QLatin1String("")) : std::move(decoded);
    return true;
}

}  // namespace

bool decodeStrictly(const QByteArray& data, StringEncoding encoding, QString* text, qint64* badOffset)
{
    qint64 offset = 0;
    text->clear();
    if (encoding == UTF8StringEncoding && decodeValidUTF8(data, text))
        return true;
    const Catalogue::Entry* row = rowFor(encoding);
    const Converter converter = row ? openStrictConverter(row->converter.c_str()) : nullptr;
    bool ok = false;
    if (converter && firstByteIn(data, row->undefinedBytes) < data.size()) {
        offset = firstByteIn(data, row->undefinedBytes);
    } else if (converter) {
        const QByteArray mark = byteOrderMark(encoding);
        const qsizetype skip = !mark.isEmpty() && data.startsWith(mark) ? mark.size() : 0;
        reserveForDecoding(converter.get(), data.size() - skip, text);
        ok = decode(converter.get(), data.mid(skip), true, text, &offset);
        shedUnusedCapacity(text);
        offset += skip;
    }
    if (!ok) {
        text->clear();
        if (badOffset)
            *badOffset = offset;
        return false;
    }
    if (text->isNull())
        *text = QString(QLatin1String(""));
    return true;
}

QString decodeLeadingBytes(const QByteArray& data, StringEncoding encoding, qsizetype maxBytes)
{
    const Catalogue::Entry* row = rowFor(encoding);
    const Converter converter = row ? openStrictConverter(row->converter.c_str()) : nullptr;
    QString text;
    if (converter) {
        const QByteArray leading = data.left(maxBytes);
        const qsizetype defined = firstByteIn(leading, row->undefinedBytes);
        qint64 offset = 0;
        decode(converter.get(), leading.left(defined), data.size() <= maxBytes && defined == leading.size(), &text,
               &offset);
    }
    return text;
}

}  // namespace platform
