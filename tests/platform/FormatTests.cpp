/*
 * Compares formatted text with exact expected strings, first for null arguments and then for
 * printf conversions and the %@ conversion, which takes strings, numbers and colours. A last test
 * covers ranges, written as {location, length}: their text form and their set operations.
 */
#include "platform/Format.h"
#include "platform/Colour.h"
#include "platform/Range.h"

#include <gtest/gtest.h>

using platform::format;

TEST(Format, NullObjectsAndPointersPrintAsThePlatformDoes)
{
    EXPECT_EQ(format("Unhandled error: %@.", QString()), "Unhandled error: (null).");
    EXPECT_EQ(format("%@", nullptr), "(null)");
    EXPECT_EQ(format("%p", static_cast<void*>(nullptr)), "0x0");
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
    int x = 0;
    // The address differs from run to run, so the expected text is built from it, in hexadecimal
    // without padding.
    EXPECT_EQ(format("%p", &x), QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(&x), 0, 16));
}

TEST(Format, ConversionsFollowPrintf)
{
    struct Case {
        QString got;
        const char* expected;
    } cases[] = {
        {format("FATAL ERROR [%s:%d] %s %@!", "a.cpp", 12, "-[X y]", QStringLiteral("detail")),
         "FATAL ERROR [a.cpp:12] -[X y] detail!"},
        {format("%02d:%02d:%02d.%06d", 9, 5, 3, 417), "09:05:03.000417"},
        {format("%lu items, %lld left", 3UL, -2LL), "3 items, -2 left"},
        {format("%f %f", 1.0, 0.501961), "1.000000 0.501961"},
        {format("%x %X %o", 255u, 255u, 8u), "ff FF 10"},
        {format("100%% %@", 5), "100% 5"},
        {format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |"},
        {format("%@ and %@", QStringLiteral("one")), "one and (null)"},
        {format("%@", platform::Colour::white()), "1.000000 1.000000 1.000000 1.000000"},
        {format("%@", QStringLiteral("\u00e9\U0001F600")), "\u00e9\U0001F600"},
        {format("trailing %"), "trailing %"},
    };
    // A %@ left without an argument prints (null), and a lone % at the end stays as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
    }
}

TEST(Range, NotationAndSetOperations)
{
    using namespace platform;
    EXPECT_EQ(stringFromRange({3, 7}), "{3, 7}");
    EXPECT_EQ(rangeFromString("{3, 7}"), (Range{3, 7}));
    EXPECT_EQ(rangeFromString("{12,0}"), (Range{12, 0}));
    EXPECT_EQ(rangeFromString("junk"), (Range{0, 0}));
    // {0, 5} covers 0 to 4 and {3, 5} covers 3 to 7, so they share 3 and 4. In the next line the
    // ranges only touch at 3, which gives the zero range.
    EXPECT_EQ(intersectionRange({0, 5}, {3, 5}), (Range{3, 2}));
    EXPECT_EQ(intersectionRange({0, 3}, {3, 5}), (Range{0, 0}));
    // A union also takes in the gap between its ranges, here 3 and 4.
    EXPECT_EQ(unionRange({0, 3}, {5, 5}), (Range{0, 10}));
    EXPECT_TRUE((Range{2, 2}).contains(3));
    EXPECT_FALSE((Range{2, 2}).contains(4));
    EXPECT_EQ(NotFound, 0x7fffffffffffffffULL);
}
