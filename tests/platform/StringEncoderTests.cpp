// Strict encoding: a text is written only when every character has a form in the encoding.
#include "platform/StringEncoder.h"

#include <gtest/gtest.h>

namespace {

TEST(StringEncoder, EncodesOnlyWhatTheEncodingHolds)
{
    using namespace platform;
    struct Case {
        QString text;
        StringEncoding encoding;
        bool encodable;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("\u00e9t\u00e9"), ISOLatin1StringEncoding, true, QByteArray("\xe9t\xe9")},
        {QStringLiteral("\u20ac"), ISOLatin1StringEncoding, false, QByteArray()},
        {QStringLiteral("\u20ac"), WindowsCP1252StringEncoding, true, QByteArray("\x80")},
        {QStringLiteral("a\U0001F600"), UTF8StringEncoding, true, QByteArray("a\xf0\x9f\x98\x80")},
        {QStringLiteral("a"), UTF16StringEncoding, true, QByteArray("\0a", 2)},
        {QStringLiteral("a"), UTF16LittleEndianStringEncoding, true, QByteArray("a\0", 2)},
        {QString(QChar(0xD800)), UTF8StringEncoding, false, QByteArray()},
        {QStringLiteral("x"), InvalidStringEncoding, false, QByteArray()},
        {QStringLiteral("\u0e2a\u0e27"), TIS620StringEncoding, true, QByteArray("\xca\xc7")},
        {QStringLiteral("\u0e2a\u00a0"), TIS620StringEncoding, false, QByteArray()},  // ISO-8859-11 has it
        {QStringLiteral("\u2022"), TIS620StringEncoding, false, QByteArray()},  // windows-874 has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + IANACharSetNameForStringEncoding(c.encoding).toStdString());
        EXPECT_EQ(canEncodeStrictly(c.text, c.encoding), c.encodable);
        QByteArray bytes = "left over";
        EXPECT_EQ(encodeStrictly(c.text, c.encoding, &bytes), c.encodable);
        EXPECT_EQ(bytes, c.bytes);
        QByteArray sliced;
        EXPECT_EQ(encodeStrictlyInSlices(c.text, c.encoding,
                                         [&](const char* data, qsizetype size) {
                                             sliced.append(data, size);
                                             return true;
                                         }),
                  c.encodable);
        if (c.encodable) {
            EXPECT_EQ(sliced, c.bytes);
        }
    }
}

// Slices of the conversion meet inside the text without losing or doubling a character.
TEST(StringEncoder, LargeTextsConvertWhole)
{
    const QString text = QStringLiteral("\u00e9abc").repeated(20000) + QStringLiteral("\u20ac");
    QByteArray bytes;
    EXPECT_FALSE(platform::canEncodeStrictly(text, platform::ISOLatin1StringEncoding));
    ASSERT_TRUE(platform::encodeStrictly(text.chopped(1), platform::ISOLatin1StringEncoding, &bytes));
    EXPECT_EQ(bytes.size(), 80000);
}

// Slices handed out one by one join into the whole encoding, also where a surrogate pair
// meets a slice boundary; a sink that refuses ends the conversion.
TEST(StringEncoder, SlicesJoinIntoTheWholeEncoding)
{
    using namespace platform;
    // The astral character straddles the UTF-8 slice boundary at 65,536 code units.
    const QString text = QString(65535, QLatin1Char('a')) + QStringLiteral("\U0001D11E\u00e9\r\n").repeated(30000);
    for (StringEncoding encoding :
         {UTF8StringEncoding, UTF16LittleEndianStringEncoding, UTF32BigEndianStringEncoding}) {
        SCOPED_TRACE(IANACharSetNameForStringEncoding(encoding).toStdString());
        QByteArray whole, sliced;
        int slices = 0;
        ASSERT_TRUE(encodeStrictly(text, encoding, &whole));
        ASSERT_TRUE(encodeStrictlyInSlices(text, encoding, [&](const char* data, qsizetype size) {
            sliced.append(data, size);
            ++slices;
            return true;
        }));
        EXPECT_EQ(sliced, whole);
        EXPECT_GT(slices, 1);
    }
    int calls = 0;
    EXPECT_FALSE(encodeStrictlyInSlices(text, UTF8StringEncoding, [&](const char*, qsizetype) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

}  // namespace

// The scan for unpaired surrogates skips runs of units without any: a surrogate at every
// place of a longer text, alone or paired, in each step width and at the end.
TEST(StringEncoder, SurrogatesAreFoundAtEveryPlace)
{
    for (int at = 0; at < 23; ++at) {
        SCOPED_TRACE(at);
        const QString ascii(24, QLatin1Char('a'));
        QString paired = ascii;
        paired.replace(at, 2, QStringLiteral("\U0001F600"));
        EXPECT_TRUE(platform::canEncodeStrictly(paired, platform::UTF8StringEncoding));
        for (const char16_t lone : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF'}) {
            QString broken = ascii;
            broken[at] = QChar(lone);
            EXPECT_FALSE(platform::canEncodeStrictly(broken, platform::UTF8StringEncoding)) << int(lone);
        }
        QString reversed = ascii;
        reversed[at] = QChar(0xDC00);
        reversed[at + 1] = QChar(0xD800);
        EXPECT_FALSE(platform::canEncodeStrictly(reversed, platform::UTF8StringEncoding));
    }
}
