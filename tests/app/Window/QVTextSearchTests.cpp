// One search step over a text buffer: plain strings under simple case folding, ICU regular
// expressions with the multi-line flag, in both directions, matches wholly inside the range.
#include "app/Window/QVTextSearch.h"

#include "platform/text/TextBuffer.h"

#include <gtest/gtest.h>

using platform::NotFound;
using platform::Range;
using platform::TextBuffer;

namespace {

constexpr Range None{NotFound, 0};

TEST(TextSearchTest, PlainStringsFoldCaseInBothDirections)
{
    struct Case {
        const char* name;
        QString text;
        QString pattern;
        quint64 from;
        bool backwards;
        Range expected;
    };
    const Case cases[] = {
        {"forwards from 0", "an Item and item", "item", 0, false, {3, 4}},
        {"forwards past the first", "an Item and item", "item", 4, false, {12, 4}},
        {"forwards: the match must end inside", "item", "item", 1, false, None},
        {"backwards: last before from", "an Item and item", "ITEM", 16, true, {12, 4}},
        {"backwards: match must end before from", "an Item and item", "item", 15, true, {3, 4}},
        {"backwards from 0 finds nothing", "item", "item", 0, true, None},
        {"from beyond the end is the end", "item", "item", 99, true, {0, 4}},
        {"empty pattern", "item", "", 0, false, None},
        {"accented letters", u"caf\u00C9 caf\u00E9"_qs, u"CAF\u00E9"_qs, 1, false, {5, 4}},
        {"Kelvin sign folds to k", u"o\u212A"_qs, "ok", 0, false, {0, 2}},
        {"capital sharp s folds to sharp s", u"Stra\u1E9Ee"_qs, u"stra\u00DFe"_qs, 0, false, {0, 6}},
        {"astral case pair", u"x\U00010400y"_qs, u"\U00010428Y"_qs, 0, false, {1, 3}},
        {"astral case pair inside", u"xa\U00010400b"_qs, u"A\U00010428B"_qs, 0, false, {1, 4}},
        {"astral case pair inside, backwards", u"a\U00010400b a"_qs, u"A\U00010428B"_qs, 6, true, {0, 4}},
        {"Kelvin sign starts a match", u"\u212Aelvin"_qs, "kelvin", 0, false, {0, 6}},
        {"four forms of theta", u"\u03F4\u03D1"_qs, u"\u03B8\u03B8"_qs, 2, true, {0, 2}},
        {"dotted capital I has no simple fold", u"\u0130"_qs, "i", 0, false, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVTextSearch::rangeOfString(c.pattern, TextBuffer(c.text), c.from, c.backwards, true), c.expected);
    }
    EXPECT_EQ(QVTextSearch::rangeOfString("item", TextBuffer(QString("an Item and item")), 0, false, false),
              (Range{12, 4}));
}

// Matches that straddle the buffer's chunks and the search's reading windows are found once,
// at their place, in both directions.
TEST(TextSearchTest, MatchesAcrossChunksAndWindowsInALongText)
{
    const qsizetype window = 64 * 1024;
    // Reading windows grow from 2 Ki units (ends at 2048, 6139, ...) to 64 Ki.
    for (const qsizetype at : {qsizetype(TextBuffer::ChunkSize - 2), qsizetype(2045), qsizetype(6136), 3 * window - 1}) {
        SCOPED_TRACE(at);
        QString text(4 * window, QLatin1Char('a'));
        text.replace(at, 6, QStringLiteral("NEEDLE"));
        TextBuffer buffer;
        // Edited in pieces, so the chunks are the buffer's own.
        for (qsizetype i = 0; i < text.size(); i += 1000)
            buffer.replace(Range{quint64(i), 0}, QStringView(text).mid(i, 1000));
        ASSERT_GT(buffer.chunkCount(), 1);
        EXPECT_EQ(QVTextSearch::rangeOfString("needle", buffer, 0, false, true), (Range{quint64(at), 6}));
        EXPECT_EQ(QVTextSearch::rangeOfString("needle", buffer, buffer.length(), true, true), (Range{quint64(at), 6}));
        EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("n[e]+dle", buffer, 0, false, true), (Range{quint64(at), 6}));
        EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("needle", buffer, buffer.length(), true, true),
                  (Range{quint64(at), 6}));
        EXPECT_EQ(QVTextSearch::rangeOfString("needle", buffer, quint64(at) + 1, false, true), None);
        // A pattern's leading literal read across chunks, and one that would end past the range.
        EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("needle(?=a)", buffer, 0, false, true),
                  (Range{quint64(at), 6}));
        EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("needle", buffer, quint64(at) + 5, true, true), None);
    }
}

TEST(TextSearchTest, RegularExpressions)
{
    struct Case {
        const char* name;
        QString text;
        QString pattern;
        quint64 from;
        bool backwards;
        Range expected;
    };
    const QString lines = "<a>\n  <b/>\n<c/>";
    const Case cases[] = {
        {"multi-line caret finds a later line", lines, "^\\s*<", 1, false, {4, 3}},
        {"caret only at line starts", lines, "^<", 1, false, {11, 1}},
        {"the range's start counts as a line start", lines, "^ ", 5, false, {5, 1}},
        {"case-insensitive", "xABCx", "abc", 0, false, {1, 3}},
        {"backwards takes the last match", "ab ab ab", "a.", 8, true, {6, 2}},
        {"backwards: matches end before from", "ab ab ab", "a.", 7, true, {3, 2}},
        {"zero-length first match is no match", "abc", "x*", 0, false, None},
        {"zero-length last match is no match", "xx-", "x*", 3, true, None},
        {"no match", "abc", "d", 0, false, None},
        {"invalid pattern", "(", "(", 0, false, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVTextSearch::rangeOfRegularExpression(c.pattern, TextBuffer(c.text), c.from, c.backwards, true),
                  c.expected);
    }
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("abc", TextBuffer(QString("xABCabc")), 0, false, false),
              (Range{4, 3}));
    EXPECT_FALSE(QVTextSearch::isValidRegularExpression("("));
    EXPECT_FALSE(QVTextSearch::isValidRegularExpression("a{2,1}"));
    EXPECT_TRUE(QVTextSearch::isValidRegularExpression("^\\s*<"));
}

// Patterns that start with a literal are matched only where the text starts like it; the
// answers must be ICU's own over the range, which the same pattern in a group (no leading
// literal) gives: anchors and look-arounds at the range's bounds, chained matches backwards,
// letters that fold to several ASCII letters.
TEST(TextSearchTest, LeadingLiteralsMatchAsTheWholePatternDoes)
{
    const QString texts[] = {
        "xab\nab abc ABab",
        "aaaa aaa",
        u"Stra\u00DFe STRASSE \u212Aelvin kelvin \uFB00ix ffix"_qs,
        "<a k=\"1\">\n  <b/>\n<a/>",
    };
    const QString patterns[] = {
        "ab", "^ab", "ab$", "ab*", "ab\\b", "a(?<=xa)", "ab(?=c)", "aa", "a+", "ss", "strasse", "kelvin",
        "ffi", "<a\\s", "<a k=", "^<", "ab|x", "b{2}",
    };
    for (const QString& text : texts) {
        const TextBuffer buffer(text);
        for (const QString& pattern : patterns) {
            for (quint64 from = 0; from <= buffer.length(); ++from) {
                for (const bool backwards : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("%1 in %2 from %3%4")
                                     .arg(pattern, text)
                                     .arg(from)
                                     .arg(backwards ? " backwards" : "")
                                     .toStdString());
                    const Range grouped = QVTextSearch::rangeOfRegularExpression(
                        "(?:" + pattern + ")", buffer, from, backwards, true);
                    ASSERT_EQ(QVTextSearch::rangeOfRegularExpression(pattern, buffer, from, backwards, true), grouped);
                }
            }
        }
    }
    // The cases that show the bounds, as ICU answers them.
    const TextBuffer lines(QString("xab\nab"));
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("^ab", lines, 1, false, true), (Range{1, 2}));
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("^ab", lines, 0, false, true), (Range{4, 2}));
    // ICU's region lets a look-behind read before the range's start.
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("a(?<=xa)", lines, 1, false, true), (Range{1, 1}));
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("ab$", lines, 3, true, true), (Range{1, 2}));
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("aa", TextBuffer(QString("aaa")), 3, true, true), (Range{0, 2}));
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("kelvin", TextBuffer(u"\u212Aelvin"_qs), 0, false, true),
              (Range{0, 6}));
    EXPECT_EQ(QVTextSearch::rangeOfRegularExpression("strasse", TextBuffer(u"Stra\u00DFe"_qs), 0, false, true),
              (Range{0, 6}));
}

}  // namespace
