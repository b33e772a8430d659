#include "app/Editor/QVTextView.h"

#include <gtest/gtest.h>

#include <random>

using platform::NotFound;
using platform::Range;
using platform::TextBuffer;

namespace {

// Line and column of every location, counted from the start: CR, LF, CR LF, NEL, LS and PS
// each end a line; a location between CR and LF belongs to the line the pair ends.
std::vector<std::pair<quint64, quint64>> bruteForce(const QString& text)
{
    std::vector<std::pair<quint64, quint64>> answers;
    quint64 line = 1;
    quint64 start = 0;
    for (quint64 i = 0; i <= quint64(text.size()); ++i) {
        answers.emplace_back(line, i - start + 1);
        if (i == quint64(text.size()))
            break;
        const QChar c = text[qsizetype(i)];
        const bool pair = c == u'\r' && i + 1 < quint64(text.size()) && text[qsizetype(i) + 1] == u'\n';
        if (pair) {
            answers.emplace_back(line, i + 1 - start + 1);  // between CR and LF
            ++i;
        }
        if (c == u'\r' || c == u'\n' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029)) {
            ++line;
            start = i + 1;
        }
    }
    return answers;
}

QString mixedText(std::mt19937& random, int lines)
{
    static const char16_t* const ends[] = {u"\n", u"\r\n", u"\r", u"\u0085", u"\u2028", u"\u2029"};
    QString text;
    for (int i = 0; i < lines; ++i) {
        // Mostly short lines, some longer than the checkpoint spacing.
        const int length = i % 17 == 3 ? 5000 + int(random() % 9000) : int(random() % 80);
        text += QString(length, QChar(u'a' + i % 26));
        text += QStringView(ends[random() % 6]);
    }
    return text;
}

}  // namespace

TEST(QVTextViewLines, LineUtilities)
{
    const TextBuffer text(QStringLiteral("ab\r\ncd\ref\n") + QChar(0x2028) + u'g' + QChar(0x85));
    const struct {
        quint64 location;
        quint64 skip, start, end, next;
    } cases[] = {
        {0, 0, 0, 2, 4},
        {2, 4, 0, 2, 4},  // on the CR of a pair
        {3, 4, 0, 2, 4},  // between CR and LF: the line the pair ends
        {4, 4, 4, 6, 7},
        {6, 7, 4, 6, 7},  // a lone CR
        {9, 10, 7, 9, 10},  // an LF
        {10, 11, 10, 10, 11},  // an LS
        {12, 13, 11, 12, 13},  // the final NEL
        {13, 13, NotFound, 13, NotFound},
        {14, 14, NotFound, NotFound, NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(QVTextView::skipLineBreakAtLocation(text, c.location), c.skip);
        EXPECT_EQ(QVTextView::startOfCurrentLineFromLocation(text, c.location), c.start);
        EXPECT_EQ(QVTextView::endOfCurrentLineFromLocation(text, c.location), c.end);
        EXPECT_EQ(QVTextView::startOfNextLineFromLocation(text, c.location), c.next);
    }
}

TEST(QVTextViewLines, EdgeCasesOfLineAndColumn)
{
    QVTextView view(nullptr, QStringLiteral("a\r\nb"));
    quint64 column = 0;
    EXPECT_EQ(view.lineNumberForLocationColumn(3, &column), 2u);
    EXPECT_EQ(column, 1u);
    EXPECT_EQ(view.lineNumberForLocationColumn(2, &column), 1u);  // between CR and LF
    EXPECT_EQ(column, 3u);
    column = 77;
    EXPECT_EQ(view.lineNumberForLocationColumn(NotFound, &column), 1u);
    EXPECT_EQ(column, 77u);  // untouched
    EXPECT_EQ(view.lineNumberForLocationColumn(99, &column), 2u);  // beyond the end: the end
    EXPECT_EQ(column, 2u);

    QVTextView empty;
    EXPECT_EQ(empty.lineNumberForLocationColumn(0, &column), 1u);
    EXPECT_EQ(column, 1u);

    QVTextView oneLine(nullptr, QString(20000, u'x'));
    EXPECT_EQ(oneLine.lineNumberForLocationColumn(12000, &column), 1u);
    EXPECT_EQ(column, 12001u);
    EXPECT_EQ(oneLine.highestValidLocation(), 0u);  // no break passed: no checkpoint
}

TEST(QVTextViewLines, CheckpointsAndInvalidation)
{
    QString text(12000, u'x');
    text += QStringLiteral("\nshort\nlines\n");
    text += QString(10000, u'y') + QStringLiteral("\ntail");
    QVTextView view(nullptr, text);
    quint64 column = 0;
    EXPECT_EQ(view.lineNumberForLocationColumn(12010, &column), 3u);
    // Both checkpoints in the long first line hold line 1.
    EXPECT_EQ(view.highestValidLocation(), 10000u);
    EXPECT_EQ(view.lineNumberForLocationColumn(10000, &column), 1u);
    EXPECT_EQ(column, 10001u);  // counted from the line's start, not from the checkpoint

    // Checkpoints are recorded as the scan passes the break that ends their line.
    EXPECT_EQ(view.lineNumberForLocationColumn(quint64(text.size()), &column), 5u);
    EXPECT_EQ(view.highestValidLocation(), 20000u);
    view.lineNumberForLocationColumn(6000, &column);
    view.invalidateLineNumberCacheForSortedRanges({Range{7000, 1}});
    EXPECT_EQ(view.highestValidLocation(), 5000u);
    EXPECT_EQ(view.locationCache().location, 6000u);  // before the edit: kept
    view.lineNumberForLocationColumn(8000, &column);
    view.invalidateLineNumberCacheForSortedRanges({Range{7000, 1}});
    EXPECT_EQ(view.locationCache().location, 0u);  // after it: reset
}

// Every location, asked in random order (forward, backward, across checkpoints), agrees with
// a count from the start; so does the estimate while nothing changes.
TEST(QVTextViewLines, LineAndColumnAgreeWithABruteForceCount)
{
    std::mt19937 random(23);
    const QString text = mixedText(random, 300);
    QVTextView view(nullptr, text);
    std::vector<quint64> locations(size_t(text.size()) + 1);
    std::iota(locations.begin(), locations.end(), quint64(0));
    std::shuffle(locations.begin(), locations.end(), random);
    locations.resize(6000);
    std::sort(locations.begin(), locations.begin() + 2000);  // a forward walk too
    const auto answers = bruteForce(text);
    for (const quint64 location : locations) {
        quint64 column = 0;
        const auto expected = answers[location];
        ASSERT_EQ(view.lineNumberForLocationColumn(location, &column), expected.first) << location;
        ASSERT_EQ(column, expected.second) << location;
        ASSERT_EQ(view.lineNumberEstimateForLocationColumn(location, &column), expected.first) << location;
        ASSERT_EQ(column, expected.second) << location;
        ASSERT_EQ(view.lineNumberFromBlocksForLocationColumn(location, &column), expected.first) << location;
        ASSERT_EQ(column, expected.second) << location;
    }
}

// The view's blocks answer like the count, also in a large text whose view is still loading
// (past the loaded part the count answers) and once it has loaded.
TEST(QVTextViewLines, BlocksAnswerLikeTheCountWhileTheViewLoads)
{
    std::mt19937 random(31);
    QString text;
    while (text.size() < 600 * 1024)
        text += mixedText(random, 300);
    QVTextView view(nullptr, text);
    ASSERT_FALSE(view.isTextLoaded());
    const auto answers = bruteForce(text);
    const auto check = [&](const char* when) {
        std::vector<quint64> locations{0, 64 * 1024, 64 * 1024 + 1, quint64(text.size())};
        for (int probe = 0; probe < 400; ++probe)
            locations.push_back(random() % quint64(text.size() + 1));
        for (const quint64 location : locations) {
            quint64 column = 0;
            ASSERT_EQ(view.lineNumberFromBlocksForLocationColumn(location, &column), answers[location].first)
                << when << " " << location;
            ASSERT_EQ(column, answers[location].second) << when << " " << location;
        }
    };
    check("loading");
    view.finishLoadingText();
    check("loaded");
}

// After edits through the view's one path, exact line numbers stay exact.
TEST(QVTextViewLines, ExactAfterEdits)
{
    std::mt19937 random(29);
    QString text = mixedText(random, 60);
    QVTextView view(nullptr, text);
    for (int step = 0; step < 150; ++step) {
        const quint64 at = random() % quint64(text.size() + 1);
        const quint64 count = std::min<quint64>(random() % 4, quint64(text.size()) - at);
        const QString piece = step % 4 == 0 ? QStringLiteral("\r\n")
            : step % 4 == 1                 ? QStringLiteral("\r")
            : step % 4 == 2                 ? QString(QChar(0x2029))
                                            : QString();
        ASSERT_TRUE(view.changeTextInRangeReplacementString(Range{at, count}, piece));
        text.replace(qsizetype(at), qsizetype(count), piece);
        const auto answers = bruteForce(text);
        for (int probe = 0; probe < 5; ++probe) {
            const quint64 location = random() % quint64(text.size() + 1);
            quint64 column = 0;
            const auto expected = answers[location];
            ASSERT_EQ(view.lineNumberForLocationColumn(location, &column), expected.first) << step;
            ASSERT_EQ(column, expected.second) << step;
            ASSERT_EQ(view.lineNumberFromBlocksForLocationColumn(location, &column), expected.first) << step;
            ASSERT_EQ(column, expected.second) << step;
        }
    }
}

TEST(QVTextViewLines, GoToAndSanitise)
{
    QVTextView view(nullptr, QStringLiteral("first\r\nsecond\rthird"));
    const struct {
        quint64 line, column;
        quint64 caret;
    } cases[] = {{1, 1, 0}, {2, 0, 7}, {2, 3, 9}, {2, 99, 13}, {9, 1, 14}, {3, 99, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        view.gotoLineColumn(c.line, c.column);
        EXPECT_EQ(view.selectedRange(), (Range{c.caret, 0}));
    }
    view.gotoRange(Range{2, 0});
    view.gotoCharacter(19);  // the text's length: nothing
    EXPECT_EQ(view.selectedRange(), (Range{2, 0}));

    QVTextView twelve(nullptr, QString(12, u'x'));
    EXPECT_EQ(twelve.sanitiseRange(Range{10, 5}), (Range{10, 2}));
    EXPECT_EQ(twelve.sanitiseRange(Range{20, 5}), (Range{12, 0}));
    EXPECT_EQ(twelve.sanitiseRange(Range{NotFound, 0}), (Range{NotFound, 0}));
}
