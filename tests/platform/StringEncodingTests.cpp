/*
 * Tests the mapping between encoding numbers and charset names, and the strict decoding of bytes
 * in those encodings. A name leads to a number, the number leads back to a preferred name, and the
 * same number selects the decoder. Strict decoding either converts the whole input or fails,
 * leaving the text empty and reporting the offset of the first bad byte; decodeLeadingBytes
 * instead keeps what was readable before the trouble. Several cases guard borders between close
 * relatives, such as TIS-620, windows-874 and ISO-8859-11, which must not be taken for one
 * another.
 */
#include "platform/StringEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace platform;

namespace {

// Each of these must have a name of its own: if two shared one, the way back from the name could
// return only one of the numbers.
const StringEncoding knownSample[] = {
    ASCIIStringEncoding, UTF8StringEncoding, ISOLatin1StringEncoding, UnicodeStringEncoding,
    MacOSRomanStringEncoding, WindowsCP1252StringEncoding, UTF16BigEndianStringEncoding,
    UTF16LittleEndianStringEncoding, UTF32StringEncoding, UTF32BigEndianStringEncoding,
    UTF32LittleEndianStringEncoding, EBCDICCP037StringEncoding, ShiftJISStringEncoding, JapaneseEUCStringEncoding,
    0x80000A02 /* KOI8-R */, 0x8000020F /* ISO-8859-15 */, 0x80000632 /* GB18030 */,
    0x8000041D /* windows-874 */, 0x80000931 /* EUC-TW */, 0x80000422 /* windows-949 */,
    0x8000020B /* ISO-8859-11 */, 0x80000007 /* x-mac-cyrillic */, TIS620StringEncoding};

}  // namespace

TEST(StringEncoding, NamesAndEncodingsConvertBothWays)
{
    struct Case {
        const char* name;
        StringEncoding encoding;
    } cases[] = {
        {"UTF-8", UTF8StringEncoding},         {"utf8", UTF8StringEncoding},
        {"US-ASCII", ASCIIStringEncoding},     {"ISO-8859-1", ISOLatin1StringEncoding},
        {"latin1", ISOLatin1StringEncoding},   {"UTF-16", UnicodeStringEncoding},
        {"UTF-16LE", UTF16LittleEndianStringEncoding}, {"cp1252", WindowsCP1252StringEncoding},
        {"macintosh", MacOSRomanStringEncoding}, {"ebcdic-cp-us", EBCDICCP037StringEncoding},
        {" Shift_JIS ", ShiftJISStringEncoding}, {"no-such-charset", InvalidStringEncoding},
        {"", InvalidStringEncoding},           {"UTF-8,swaplfnl", InvalidStringEncoding},
        {"TIS-620", TIS620StringEncoding},     {"tis620", TIS620StringEncoding},
        {"windows-874", 0x8000041D},
        {"ISO-8859-11", 0x8000020B},           {"EUC-TW", 0x80000931},
        {"windows-949", 0x80000422},           {"CP949", 0x80000422},
        {"x-mac-cyrillic", 0x80000007},
    };
    // Letter case and surrounding spaces don't matter, and aliases lead to one number. A name with
    // a converter option after a comma is refused, though ICU itself would take the part before it
    // as UTF-8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringEncodingForIANACharSetName(QString::fromLatin1(c.name)), c.encoding);
    }
    EXPECT_EQ(IANACharSetNameForStringEncoding(ISOLatin1StringEncoding), "ISO-8859-1");
    EXPECT_EQ(IANACharSetNameForStringEncoding(WindowsCP1252StringEncoding), "windows-1252");
    EXPECT_EQ(IANACharSetNameForStringEncoding(EBCDICCP037StringEncoding), "IBM037");
    // The name of an unknown encoding is a null string, not merely an empty one, and callers can
    // test for that.
    EXPECT_TRUE(IANACharSetNameForStringEncoding(InvalidStringEncoding).isNull());
    for (const StringEncoding encoding : knownSample) {
        SCOPED_TRACE(encoding);
        const QString name = IANACharSetNameForStringEncoding(encoding);
        ASSERT_FALSE(name.isNull());
        EXPECT_EQ(stringEncodingForIANACharSetName(name), encoding);
    }
}

// Encodings the platform has no number for get one made from ICU's name of their
// converter: the same in every run, known, named and decoded like the others.
TEST(StringEncoding, EveryEncodingICUConvertsHasANumber)
{
    for (const char* name : {"IBM1047", "IBM500", "x-IBM1364"}) {
        SCOPED_TRACE(name);
        const StringEncoding encoding = stringEncodingForIANACharSetName(QString::fromLatin1(name));
        // The top four bits mark a number made from a name, which leaves 28 bits for the hash.
        EXPECT_EQ(encoding & 0xF0000000, 0xA0000000u);
        EXPECT_TRUE(isKnownStringEncoding(encoding));
        EXPECT_FALSE(isUnicodeFamilyEncoding(encoding));
        EXPECT_EQ(stringEncodingForIANACharSetName(IANACharSetNameForStringEncoding(encoding)), encoding);
        QString text;
        // In these EBCDIC encodings 0xC1 and 0xC2 are A and B, so the result shows that the right
        // kind of converter was opened.
        EXPECT_TRUE(decodeStrictly(QByteArray("\xC1\xC2"), encoding, &text));
        EXPECT_EQ(text, QStringLiteral("AB"));
    }
    // The number is FNV-1a of ICU's name, so stored numbers keep their meaning.
    quint32 hash = 2166136261u;
    // The order matters: FNV-1a mixes in the byte before it multiplies. The product wraps at 32
    // bits, as quint32 arithmetic does.
    for (const char c : std::string("ibm-1047_P100-1995"))
        hash = (hash ^ quint8(c)) * 16777619u;
    // The top four bits of the hash are cut off and replaced by 0xA. The hash covers ICU's full
    // converter name, not the alias asked for, so every alias of a converter gives the same
    // number.
    EXPECT_EQ(stringEncodingForIANACharSetName(QStringLiteral("IBM1047")), 0xA0000000u | (hash & 0x0FFFFFFF));
}

TEST(StringEncoding, UnicodeFamilyIsAClosedList)
{
    // The family is wider than the UTF forms: it also holds some Windows code pages and EUC
    // encodings, so it can't be worked out from the name or from whether an encoding covers all of
    // Unicode.
    const StringEncoding family[] = {UTF8StringEncoding, UnicodeStringEncoding, UTF16BigEndianStringEncoding,
                                     UTF16LittleEndianStringEncoding, UTF32StringEncoding,
                                     UTF32BigEndianStringEncoding, UTF32LittleEndianStringEncoding,
                                     0x84000100 /* UTF-7 */, WindowsCP1250StringEncoding, WindowsCP1252StringEncoding,
                                     0x80000508 /* windows-1258 */, JapaneseEUCStringEncoding,
                                     0x80000940 /* EUC-KR */};
    for (const StringEncoding e : family)
        EXPECT_TRUE(isUnicodeFamilyEncoding(e)) << e;
    const StringEncoding others[] = {ASCIIStringEncoding, ISOLatin1StringEncoding, MacOSRomanStringEncoding,
                                     EBCDICCP037StringEncoding, ShiftJISStringEncoding, 0x80000632 /* GB18030 */,
                                     InvalidStringEncoding, 12345};
    for (const StringEncoding e : others)
        EXPECT_FALSE(isUnicodeFamilyEncoding(e)) << e;
}

// TIS-620 defines 0xA1 to 0xDA and 0xDF to 0xFB above ASCII; windows-874, which ICU reads for
// that name, defines more (0x95 is U+2022), ISO-8859-11 defines 0x80 to 0xA0 besides.
TEST(StringEncoding, TIS620IsReadStrictly)
{
    const struct {
        const char* name;
        QByteArray data;
        const char16_t* text;  // null when the data is not TIS-620
        qint64 badOffset;
    } cases[] = {
        {"Thai letters, the first and last of both runs", QByteArray("a\xCA\xC7\xA1\xDA\xDF\xFB"),
         u"a\u0e2a\u0e27\u0e01\u0e3a\u0e3f\u0e5b", -1},
        {"a byte only windows-874 defines", QByteArray("<r>\xCA\x95\xC7</r>"), nullptr, 4},
        {"the no-break space of ISO-8859-11", QByteArray("\xCA\xA0"), nullptr, 1},
        {"a C1 control of ISO-8859-11", QByteArray("\x80"), nullptr, 0},
        {"bytes neither defines", QByteArray("\xCA\xDB"), nullptr, 1},
        {"the last byte", QByteArray("\xCA\xFF"), nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting with old content shows that a refusal clears the text and doesn't just leave it
        // alone.
        QString text = QStringLiteral("left over");
        qint64 bad = -1;
        EXPECT_EQ(decodeStrictly(c.data, TIS620StringEncoding, &text, &bad), c.text != nullptr);
        EXPECT_EQ(text, c.text ? QString::fromUtf16(c.text) : QString());
        // Offsets count bytes from 0: in <r> followed by 0xCA and 0x95, the tag takes 0 to 2, the
        // valid Thai letter 3, and the bad byte is at 4.
        EXPECT_EQ(bad, c.badOffset);
    }
    EXPECT_EQ(IANACharSetNameForStringEncoding(TIS620StringEncoding), "TIS-620");
    EXPECT_FALSE(isUnicodeFamilyEncoding(TIS620StringEncoding));
}

// UTF-8 is read by a faster decoder than the other encodings: it must accept and refuse exactly
// what the strict reading does, and refused data still names the first bad byte.
TEST(StringEncoding, StrictUTF8AcceptsAndRefusesTheSameSequences)
{
    using namespace std::string_view_literals;
    struct Case {
        QByteArray data;
        bool accepted;
        // The view keeps its length, so the text with a NUL in the middle is compared whole; a
        // plain pointer would end at the NUL.
        std::u16string_view text;  // when accepted
        qint64 badOffset;  // when refused
    };
    const Case cases[] = {
        {QByteArray("a\0b", 3), true, u"a\u0000b"sv, 0},
        {QByteArray("\xEF\xBF\xBE\xEF\xBF\xBF"), true, u"\uFFFE\uFFFF"sv, 0},  // non-characters are text
        {QByteArray("\xF4\x8F\xBF\xBF"), true, u"\U0010FFFF"sv, 0},  // the last code point
        {QByteArray("x\xC0\x80"), false, {}, 1},  // overlong NUL
        {QByteArray("xy\xE0\x80\xAF"), false, {}, 2},  // overlong "/"
        {QByteArray("\xED\xA0\x80"), false, {}, 0},  // a surrogate
        {QByteArray("ab\xF4\x90\x80\x80"), false, {}, 2},  // beyond U+10FFFF
        {QByteArray("a\xF8\x88\x80\x80\x80"), false, {}, 1},  // five-byte form
        {QByteArray("abc\x80"), false, {}, 3},  // a lone continuation byte
        {QByteArray("\xEF\xBB\xBF\xE2\x82"), false, {}, 3},  // cut off after a mark
    };
    // A bad sequence is reported at its first byte, even when a later one makes it wrong: for xy,
    // 0xE0, 0x80, 0xAF that is 2, not 3. A leading mark counts too, so the sequence cut off after
    // it is at 3. The offset is compared only for refused data, and the 0 in accepted rows has no
    // meaning.
    for (const Case& c : cases) {
        QString text;
        qint64 bad = -1;
        const bool decoded = decodeStrictly(c.data, UTF8StringEncoding, &text, &bad);
        EXPECT_EQ(decoded, c.accepted) << c.data.toHex().constData();
        if (c.accepted)
            EXPECT_EQ(text, QStringView(c.text).toString()) << c.data.toHex().constData();
        else
            EXPECT_EQ(bad, c.badOffset) << c.data.toHex().constData();
    }
}

TEST(StringEncoding, StrictDecodingDropsTheMarkAndFindsTheFirstBadByte)
{
    QString text;
    qint64 bad = -1;
    // The data holds two marks of three bytes each and an x, seven bytes in all.
    EXPECT_TRUE(decodeStrictly(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx", 7), UTF8StringEncoding, &text, &bad));
    EXPECT_EQ(text, QChar(0xFEFF) + QStringLiteral("x"));  // only the opening mark goes
    EXPECT_TRUE(decodeStrictly(QByteArray("\xFF\xFE<\0", 4), UTF16LittleEndianStringEncoding, &text));
    EXPECT_EQ(text, "<");
    // This encoding fixes no byte order, so the mark has to choose it: read the other way round,
    // the same two bytes would be U+3C00 and not "<".
    EXPECT_TRUE(decodeStrictly(QByteArray("\xFF\xFE<\0", 4), UnicodeStringEncoding, &text));
    EXPECT_EQ(text, "<");
    EXPECT_TRUE(decodeStrictly(QByteArray(), UTF8StringEncoding, &text));
    // Empty input is a success, and its result is empty but not null.
    EXPECT_TRUE(text.isEmpty() && !text.isNull());

    // 0xE9 opens a three-byte sequence that z can't continue, so the fault lies at 2, where the
    // sequence starts. The same holds below for 0xC3 at the end of the data.
    EXPECT_FALSE(decodeStrictly(QByteArray("ab\xE9z"), UTF8StringEncoding, &text, &bad));
    EXPECT_EQ(bad, 2);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(decodeStrictly(QByteArray("ab\xC3"), UTF8StringEncoding, &text, &bad));
    EXPECT_EQ(bad, 2);
    EXPECT_FALSE(decodeStrictly(QByteArray("a\x80"), ASCIIStringEncoding, &text, &bad));
    EXPECT_EQ(bad, 1);
    EXPECT_FALSE(decodeStrictly(QByteArray("abc"), InvalidStringEncoding, &text, &bad));
    EXPECT_TRUE(decodeStrictly(QByteArray("\x80\x81\xFF"), WindowsCP1252StringEncoding, &text));
    // 0x81 has no character in windows-1252, yet it is accepted here and becomes the control
    // U+0081.
    EXPECT_EQ(text, QString::fromUtf8("\xE2\x82\xAC\xC2\x81\xC3\xBF"));

    // The first byte that ASCII can't hold ends the result, and the text before it is kept.
    EXPECT_EQ(decodeLeadingBytes(QByteArray("<?xml?>\xE9 rest"), ASCIIStringEncoding, 4096), "<?xml?>");
    EXPECT_EQ(decodeLeadingBytes(QByteArray("<a>\xCA\x95"), TIS620StringEncoding, 4096), QStringLiteral("<a>\u0e2a"));
    // The limit of two bytes falls inside the two-byte form of U+00E9, so the half character is
    // left out and only "<" remains.
    EXPECT_EQ(decodeLeadingBytes(QByteArray("<\xC3\xA9>"), UTF8StringEncoding, 2), "<");
}
