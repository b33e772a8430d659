/*
 * Checks how raw bytes become text: which encoding is chosen, what text results and what is
 * reported when the bytes do not fit. Sample text goes through ICU in encode(), sometimes behind a
 * hand-written byte order mark, and then through decode(), which returns text, encoding and error
 * together for comparison. Later tests call the declaration reader, the attribute parser, the
 * prolog stripper and the charset detector directly. Most cases sit in tables whose first field
 * goes to SCOPED_TRACE, so a failure names its row. The tests share no mutable state and can run
 * in any order.
 */
#include "QVServices/QVSEncodingUtils.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

using namespace platform;

namespace {

// `text` encoded by the ICU converter `converter` (no mark is added by the fixed-order ones).
QByteArray encode(const QString& text, const char* converter)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(converter, &status);
    // Four bytes per UTF-16 unit is enough for UTF-32, the widest target used here; a surrogate
    // pair needs four bytes for its two units. The eight spare bytes leave room beyond that, and
    // the final resize cuts the buffer to what was written.
    QByteArray out(text.size() * 4 + 8, '\0');
    const int32_t length = ucnv_fromUChars(c, out.data(), int32_t(out.size()),
                                           reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(c);
    // One status runs through opening and converting, because ICU calls return at once when it
    // already holds a failure. A misspelt converter name therefore shows up here by its ICU error
    // name. ASSERT_TRUE could not be used, since it returns void and this function returns a
    // value.
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(length);
    return out;
}

// The length is passed because many literals hold zero bytes, where a constructor that looks for
// the terminator would stop. The mark "\0\0\xFE\xFF" would otherwise come out empty.
QByteArray bytes(const char* b, int length) { return QByteArray(b, length); }

// Result of one decoding. The encoding starts at 0 and the error starts null, so a test can tell
// what the decoder filled in.
struct Decoded {
    QString text;
    StringEncoding encoding = 0;
    Error error;
};

Decoded decode(const QByteArray& data)
{
    Decoded d;
    d.text = QVSEncodingUtils::stringFromDataEncodingError(data, &d.encoding, &d.error);
    return d;
}

// The text before the encoding name is 30 characters long and the text after it is 3, so a
// five-letter name such as UTF-8 gives 38. The offsets expected in the error test are built on
// these lengths.
const QString declaration(const char* encoding)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
}

}  // namespace

TEST(EncodingUtils, FirstBytesDecideRowByRow)
{
    // The three non-ASCII characters take two, three and four bytes in UTF-8, and the last is a
    // surrogate pair in UTF-16, so a wrong width or byte order changes the text.
    const QString doc = QStringLiteral("<a>caf\u00e9 \u20ac \U0001F600</a>");
    const QString plainDecl = QStringLiteral("<?xml version=\"1.0\"?>") + doc;
    // A mark is dropped from the text, except in the 2143 row, where its four bytes read
    // big-endian stay as U+FFFE. Without a mark, the pattern of the first four bytes decides the
    // width and order. A declared name counts only if it fits that width: ISO-8859-1 declared
    // inside UTF-16 bytes is ignored, and so is UTF-16 declared in single bytes. The rows marked
    // invalid and the five-byte row fall back to UTF-8 and keep their zero bytes as characters.
    struct Case {
        const char* row;
        QByteArray data;
        StringEncoding encoding;
        QString text;
    } cases[] = {
        {"1 UTF-32 BE mark", bytes("\0\0\xFE\xFF", 4) + encode(doc, "UTF-32BE"), UTF32BigEndianStringEncoding, doc},
        {"2 UTF-32 LE mark", bytes("\xFF\xFE\0\0", 4) + encode(doc, "UTF-32LE"), UTF32LittleEndianStringEncoding, doc},
        {"3 UTF-32 2143", bytes("\0\0\xFF\xFE", 4) + encode(doc, "UTF-32BE"), UTF32StringEncoding, QChar(0xFFFE) + doc},
        {"5 UTF-16 BE mark", bytes("\xFE\xFF", 2) + encode(doc, "UTF-16BE"), UTF16BigEndianStringEncoding, doc},
        {"6 UTF-16 LE mark", bytes("\xFF\xFE", 2) + encode(doc, "UTF-16LE"), UTF16LittleEndianStringEncoding, doc},
        {"7 UTF-8 mark", bytes("\xEF\xBB\xBF", 3) + doc.toUtf8(), UTF8StringEncoding, doc},
        {"8 UTF-32 BE <", encode(plainDecl, "UTF-32BE"), UTF32BigEndianStringEncoding, plainDecl},
        {"9 UTF-32 LE <", encode(plainDecl, "UTF-32LE"), UTF32LittleEndianStringEncoding, plainDecl},
        {"10 invalid", bytes("\0\0<\0", 4), UTF8StringEncoding, QString::fromLatin1("\0\0<\0", 4)},
        {"11 invalid", bytes("\0<\0\0", 4), UTF8StringEncoding, QString::fromLatin1("\0<\0\0", 4)},
        {"12 UTF-16 BE <?", encode(declaration("UTF-16") + doc, "UTF-16BE"), UTF16BigEndianStringEncoding,
         declaration("UTF-16") + doc},
        {"13 UTF-16 LE <?", encode(declaration("UTF-16") + doc, "UTF-16LE"), UTF16LittleEndianStringEncoding,
         declaration("UTF-16") + doc},
        {"13 without a declared encoding", encode(plainDecl, "UTF-16LE"), UTF16LittleEndianStringEncoding, plainDecl},
        {"14 EBCDIC", encode(declaration("IBM037") + "<a>caf\u00e9</a>", "IBM037"), EBCDICCP037StringEncoding,
         declaration("IBM037") + "<a>caf\u00e9</a>"},
        {"15 ASCII <?xm", (declaration("ISO-8859-1") + "<a>x</a>").toLatin1(), ISOLatin1StringEncoding,
         declaration("ISO-8859-1") + "<a>x</a>"},
        {"15 without a declared encoding", plainDecl.toUtf8(), UTF8StringEncoding, plainDecl},
        {"13, an 8-bit encoding declared", encode(declaration("ISO-8859-1") + doc, "UTF-16LE"),
         UTF16LittleEndianStringEncoding, declaration("ISO-8859-1") + doc},
        {"15, UTF-16 declared in single bytes", (declaration("UTF-16") + doc).toUtf8(), UTF8StringEncoding,
         declaration("UTF-16") + doc},
        {"heuristics LE", encode(QStringLiteral("<a>x</a>"), "UTF-16LE"), UTF16LittleEndianStringEncoding, "<a>x</a>"},
        {"heuristics BE", encode(QStringLiteral("<a>x</a>"), "UTF-16BE"), UTF16BigEndianStringEncoding, "<a>x</a>"},
        {"heuristics, five bytes", bytes("a\0b\0c", 5), UTF8StringEncoding, QString::fromLatin1("a\0b\0c", 5)},
        {"no row", doc.toUtf8(), UTF8StringEncoding, doc},
        {"fewer than 4 bytes", QByteArray("<a>"), UTF8StringEncoding, "<a>"},
        {"empty", QByteArray(), UTF8StringEncoding, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const Decoded d = decode(c.data);
        EXPECT_EQ(d.encoding, c.encoding);
        EXPECT_EQ(d.text, c.text);
        // QString treats null and empty as equal, so the comparison above would accept a null
        // result for empty input. Null is what the decoder returns on failure, hence the separate
        // check.
        EXPECT_FALSE(d.text.isNull());
        EXPECT_TRUE(d.error.isNull());
    }
}

// The text must come back unchanged and the reported encoding must be the exact one, since
// neighbouring code pages agree on many bytes and a near miss could pass on the text alone.
TEST(EncodingUtils, TextValidInItsDeclaredEncodingIsNeverGarbled)
{
    const QString latin = QStringLiteral("<a>d\u00e9j\u00e0 vu, na\u00efve \u00a9</a>");
    // The euro sign, the curly quotes and the dash lie in 0x80 to 0x9F of windows-1252, where
    // ISO-8859-1 has control characters. Reading these bytes as Latin-1 would therefore visibly
    // change the text.
    const QString windows = QStringLiteral("<a>\u20ac 5, \u201cquoted\u201d \u2013 \u00e9</a>");
    const QString thai = QStringLiteral("<a>\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35</a>");
    const QString chinese = QStringLiteral("<a>\u4e2d\u6587\u7e41\u9ad4</a>");
    const QString korean = QStringLiteral("<a>\ud55c\uad6d\uc5b4 \ub611</a>");  // the last outside EUC-KR
    const QString russian = QStringLiteral("<a>\u041f\u0440\u0438\u0432\u0435\u0442</a>");
    // The converter that makes the bytes is named apart from the declared name, because the two
    // may differ: the TIS-620 row is encoded with ISO-8859-11. Undeclared Latin-1 bytes are
    // expected as windows-1252, which gives the same text because both place these accented
    // letters at the same codes. The IBM1047 row asks the name lookup for its expected value, so
    // it checks that lookup and decoder agree, not a particular number.
    struct Case {
        const char* name;
        QString text;
        const char* converter;
        QByteArray prefix;
        StringEncoding encoding;
    } cases[] = {
        // The declaration is read although bytes after it are not ASCII.
        {"ISO-8859-1", declaration("ISO-8859-1") + latin, "ISO-8859-1", {}, ISOLatin1StringEncoding},
        {"windows-1252", declaration("windows-1252") + windows, "windows-1252", {}, WindowsCP1252StringEncoding},
        {"UTF-8 declared", declaration("UTF-8") + windows, "UTF-8", {}, UTF8StringEncoding},
        {"UTF-16LE with mark", declaration("UTF-16") + windows, "UTF-16LE", bytes("\xFF\xFE", 2),
         UTF16LittleEndianStringEncoding},
        {"UTF-16BE with mark", declaration("UTF-16") + windows, "UTF-16BE", bytes("\xFE\xFF", 2),
         UTF16BigEndianStringEncoding},
        {"UTF-16LE without mark", declaration("UTF-16") + windows, "UTF-16LE", {}, UTF16LittleEndianStringEncoding},
        {"UTF-16BE without mark", declaration("UTF-16BE") + windows, "UTF-16BE", {}, UTF16BigEndianStringEncoding},
        {"EBCDIC 037", declaration("ebcdic-cp-us") + latin, "IBM037", {}, EBCDICCP037StringEncoding},
        {"no declaration, Latin-1 bytes", latin, "ISO-8859-1", {}, WindowsCP1252StringEncoding},
        // Every encoding ICU converts is read, those without a name in the standard lists too.
        {"TIS-620", declaration("TIS-620") + thai, "ISO-8859-11", {}, TIS620StringEncoding},
        {"windows-874", declaration("windows-874") + thai, "windows-874", {}, 0x8000041D},
        {"ISO-8859-11", declaration("ISO-8859-11") + thai, "ISO-8859-11", {}, 0x8000020B},
        {"EUC-TW", declaration("EUC-TW") + chinese, "EUC-TW", {}, 0x80000931},
        {"windows-949", declaration("windows-949") + korean, "windows-949", {}, 0x80000422},
        {"CP949 is Microsoft's code page", declaration("CP949") + korean, "windows-949", {}, 0x80000422},
        {"x-mac-cyrillic", declaration("x-mac-cyrillic") + russian, "x-mac-cyrillic", {}, 0x80000007},
        {"an EBCDIC code page the platform has no number for", declaration("IBM1047") + latin, "IBM1047", {},
         stringEncodingForIANACharSetName(QStringLiteral("IBM1047"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark goes in front of the encoded bytes and is absent from the expected text, so
        // these rows also check that it is removed.
        const Decoded d = decode(c.prefix + encode(c.text, c.converter));
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.encoding, c.encoding);
    }
}

// An encoding stated by a mark or a declaration is binding: one bad byte makes the whole decoding
// fail instead of trying another encoding.
TEST(EncodingUtils, BytesInvalidInTheirStatedEncodingGiveAnErrorRecord)
{
    // Offsets count from zero over the whole input, the mark included. In the first row the
    // declaration takes 38 bytes and "<a>" three more, so the bad byte is at 41. After the UTF-8
    // mark it is 3 + 3 = 6. In the UTF-16 row seven bytes leave a single one at 6. The TIS-620
    // declaration is 40 bytes, "<r>" ends at 43, 0xCA is accepted there and 0x95 fails at 44.
    struct Case {
        const char* name;
        QByteArray data;
        StringEncoding encoding;
        qint64 offset;
    } cases[] = {
        {"declared UTF-8, one Latin-1 byte", (declaration("UTF-8") + "<a>").toUtf8() + "\xE9</a>", UTF8StringEncoding,
         41},
        {"UTF-8 mark, bad byte", bytes("\xEF\xBB\xBF<a>\xFF</a>", 11), UTF8StringEncoding, 6},
        {"UTF-16 LE mark, odd length", bytes("\xFF\xFE<\0a\0>", 7), UTF16LittleEndianStringEncoding, 6},
        {"declared ASCII, one high byte", (declaration("US-ASCII") + "<a>").toLatin1() + "\xE9</a>",
         ASCIIStringEncoding, 44},
        {"declared TIS-620, a byte only windows-874 defines",
         (declaration("TIS-620") + "<r>").toLatin1() + "\xCA\x95\xC7</r>", TIS620StringEncoding, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        // A value no case expects, so that any write to the output on the failure path is noticed.
        d.encoding = 777;
        d.text = QVSEncodingUtils::stringFromDataEncodingError(c.data, &d.encoding, &d.error);
        EXPECT_TRUE(d.text.isNull());
        EXPECT_EQ(d.encoding, 777u);  // not written
        EXPECT_EQ(d.error.domain, CocoaErrorDomain);
        EXPECT_EQ(d.error.code, 261);
        EXPECT_EQ(d.error.userInfo.value(StringEncodingErrorKey).toULongLong(), c.encoding);
        // The space after the number keeps an expected 6 from matching a longer number such as 61.
        EXPECT_TRUE(d.error.localizedFailureReason().contains(QStringLiteral("offset %1 ").arg(c.offset)))
            << d.error.localizedFailureReason().toStdString();
    }
    // Without a stated encoding the last resort still reads the bytes.
    EXPECT_EQ(decode(QByteArray("<a>\xE9</a>")).text, QString::fromUtf8("<a>\xC3\xA9</a>"));
    // A declared name that no encoding answers to falls back like no declaration.
    const Decoded unknown = decode((declaration("x-unknown") + "<a/>").toUtf8());
    EXPECT_EQ(unknown.encoding, UTF8StringEncoding);
}

// Reaches the decoder through the interface object instead of the static function, and passes no
// error record, which a successful decoding has to tolerate.
TEST(EncodingUtils, TheDecoderServesTheCacheThroughItsProtocol)
{
    const std::shared_ptr<QVSURLCacheEncodingUtils> decoder = QVSEncodingUtils::encodingUtils();
    StringEncoding encoding = 0;
    EXPECT_EQ(decoder->stringFromDataEncodingError(QByteArray("\xFF\xFE<\0/\0", 6), &encoding, nullptr), "</");
    EXPECT_EQ(encoding, UTF16LittleEndianStringEncoding);
}

// When no usable encoding name is found, the UTF-16 defaults in the table are kept, while the
// ISO-8859-1 and ASCII defaults give way to UTF-8.
TEST(EncodingUtils, EncodingDeclarations)
{
    // A name that is present but unknown gives InvalidStringEncoding, which a caller can tell from
    // having no name at all. A leading U+FEFF is skipped, but a leading space means there is no
    // declaration. A space after the equals sign is accepted. One before it becomes part of the
    // attribute name, so "encoding " is not found.
    struct Case {
        QString text;
        StringEncoding defaultEncoding;
        StringEncoding expected;
    } cases[] = {
        {"<?xml version=\"1.0\"?><a/>", ISOLatin1StringEncoding, UTF8StringEncoding},
        {"<?xml version=\"1.0\"?><a/>", UTF16BigEndianStringEncoding, UTF16BigEndianStringEncoding},
        {QChar(0xFEFF) + declaration("UTF-16"), UTF8StringEncoding, UnicodeStringEncoding},
        {"<?xml version='1.0' encoding='windows-1252'?>", UTF8StringEncoding, WindowsCP1252StringEncoding},
        {"<?xml version=\"1.0\" encoding= \"ISO-8859-1\"?>", UTF8StringEncoding, ISOLatin1StringEncoding},
        {"<?xml version=\"1.0\" encoding =\"ISO-8859-1\"?>", UTF8StringEncoding, UTF8StringEncoding},
        {"<?xml version=\"1.0\" encoding=\"no-such\"?>", UTF8StringEncoding, InvalidStringEncoding},
        {"<?xml encoding=\"ISO-8859-1\"?>", UTF8StringEncoding, UTF8StringEncoding},  // name "<?xml encoding"
        {" <?xml encoding=\"ISO-8859-1\"?>", UTF8StringEncoding, UTF8StringEncoding},
        {"<?xml encoding=\"ISO-8859-1\"", UTF8StringEncoding, UTF8StringEncoding},
        {"<?xml", UTF16LittleEndianStringEncoding, UTF16LittleEndianStringEncoding},
        {QString(), ASCIIStringEncoding, UTF8StringEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(c.text, c.defaultEncoding),
                  c.expected);
    }
    // The 0xE9 near the end is not ASCII, yet the declaration is still read with ASCII as its
    // encoding, so bytes outside the declaration must not make the lookup fail.
    const QByteArray latin = (declaration("ISO-8859-1") + "<a>").toLatin1() + "\xE9</a>";
    EXPECT_EQ(QVSEncodingUtils::encodingFromXMLDeclarationWithDataDeclarationEncoding(latin, ASCIIStringEncoding),
              ISOLatin1StringEncoding);
}

TEST(EncodingUtils, PseudoAttributes)
{
    using Map = QMap<QString, QString>;
    // A name is whatever stands before the equals sign, so it can hold "<?xml version" or end in a
    // space. Blanks at the start of a value are dropped, a value runs to the quote that opened it,
    // and an unclosed one runs to the end of the text. A repeated name keeps its last value. An
    // unquoted value yields an empty map, even though a well-formed b follows it.
    struct Case {
        QString text;
        Map expected;
    } cases[] = {
        {"a=\"1\" b='2'", {{"a", "1"}, {"b", "2"}}},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?", {{"<?xml version", "1.0"}, {"encoding", "UTF-8"}}},
        {"a=\"\" b=\"x\"", {{"a", ""}, {"b", "x"}}},
        {"a='' b=''", {{"a", ""}, {"b", ""}}},
        {"a =\"1\"", {{"a ", "1"}}},
        {"a=\"  x\"", {{"a", "x"}}},
        {"href='a\"b' x=\"y\"", {{"href", "a\"b"}, {"x", "y"}}},
        {"a=1 b=\"2\"", {}},
        {"a=\"1\" a=\"2\"", {{"a", "2"}}},
        {"a=\"open", {{"a", "open"}}},
        {"", {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QVSEncodingUtils::parseAttributes(c.text), c.expected);
    }
}

// A prolog is removed only if it begins at the first character and is closed; otherwise the text
// comes back as it was, leading space included.
TEST(EncodingUtils, PrologIsStrippedOnlyAtTheStart)
{
    EXPECT_EQ(QVSEncodingUtils::stringWithoutXMLProlog(QStringLiteral("<?xml version=\"1.0\"?><a/>")), "<a/>");
    EXPECT_EQ(QVSEncodingUtils::stringWithoutXMLProlog(QStringLiteral(" <?xml version=\"1.0\"?><a/>")),
              " <?xml version=\"1.0\"?><a/>");
    EXPECT_EQ(QVSEncodingUtils::stringWithoutXMLProlog(QStringLiteral("<?xml version")), "<?xml version");
    EXPECT_EQ(QVSEncodingUtils::stringWithoutXMLProlog(QStringLiteral("<a/>")), "<a/>");
}

TEST(EncodingUtils, CharsetDetection)
{
    // Nine characters repeated 20 times give 540 bytes in UTF-8 and 360 in Shift_JIS, so the
    // detector has more than one short phrase to judge by.
    const QString japanese = QStringLiteral("\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3067\u3059\u3002").repeated(20);
    EXPECT_EQ(QVSEncodingUtils::charsetForData(japanese.toUtf8()), "UTF-8");
    EXPECT_EQ(QVSEncodingUtils::charsetForData(encode(japanese, "Shift_JIS")), "Shift_JIS");
}
