#include "platform/text/PositionMap.h"
#include "platform/text/TextBuffer.h"
#include "platform/text/ViewText.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using platform::PositionMap;
using platform::Range;
using platform::TextBuffer;

namespace {

std::vector<quint64> pairsOf(const QString& text)
{
    std::vector<quint64> pairs;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            pairs.push_back(quint64(i));
    }
    return pairs;
}

// Every model position maps as the brute-force count says, and every view position maps
// back to a position that maps to it.
void expectMapsLikeBruteForce(const PositionMap& map, const QString& text)
{
    ASSERT_EQ(map.pairLocations(), pairsOf(text));
    const quint64 viewLength = quint64(TextTestSupport::folded(text).size());
    ASSERT_EQ(map.viewLengthForModelLength(quint64(text.size())), viewLength);
    quint64 pairsBefore = 0;  // pairs whose CR lies before p
    for (quint64 p = 0; p <= quint64(text.size()); ++p) {
        if (p > 0 && text[qsizetype(p) - 1] == u'\r' && p < quint64(text.size()) && text[qsizetype(p)] == u'\n')
            ++pairsBefore;
        ASSERT_EQ(map.viewPositionForModelPosition(p), p - pairsBefore) << "model " << p;
    }
    for (quint64 v = 0; v <= viewLength; ++v) {
        const quint64 p = map.modelPositionForViewPosition(v);
        ASSERT_EQ(map.viewPositionForModelPosition(p), v) << "view " << v;
        // Never between the halves of a pair.
        ASSERT_FALSE(p > 0 && p < quint64(text.size()) && text[qsizetype(p) - 1] == u'\r' && text[qsizetype(p)] == u'\n')
            << "view " << v;
    }
}

}  // namespace

TEST(PositionMap, MapsAroundPairs)
{
    // a CR LF b CR c LF d: the pair at 1 folds; lone CR and LF keep their position.
    const QString text = QStringLiteral("a\r\nb\rc\nd");
    PositionMap map;
    map.reset(TextBuffer(text));
    const struct {
        quint64 model;
        quint64 view;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {8, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(map.viewPositionForModelPosition(c.model), c.view);
    }
    EXPECT_EQ(map.modelPositionForViewPosition(1), 1u);  // the separator is the pair's CR
    EXPECT_EQ(map.modelPositionForViewPosition(2), 3u);  // after it, after the LF
    EXPECT_EQ(map.viewRangeForModelRange(Range{1, 2}), (Range{1, 1}));
    EXPECT_EQ(map.modelRangeForViewRange(Range{0, 3}), (Range{0, 4}));
    expectMapsLikeBruteForce(map, text);
}

TEST(PositionMap, FollowsRandomEdits)
{
    std::mt19937 random(5);
    QString text;
    TextBuffer buffer;
    PositionMap map;
    map.reset(buffer);
    for (int step = 0; step < 1500; ++step) {
        const quint64 at = random() % quint64(text.size() + 1);
        const quint64 count = std::min<quint64>(random() % 6, quint64(text.size()) - at);
        // Now and then a long piece, so pages split and edits span pages.
        const QString piece = TextTestSupport::randomPiece(random, step % 53 == 0 ? 4000 : 5);
        buffer.replace(Range{at, count}, piece);
        map.didReplace(buffer, Range{at, count}, quint64(piece.size()));
        text.replace(qsizetype(at), qsizetype(count), piece);
        if (step % 5 == 0) {
            ASSERT_EQ(map.pairLocations(), pairsOf(text)) << "step " << step;
        }
        if (step % 300 == 0) {
            expectMapsLikeBruteForce(map, text);
        }
    }
    expectMapsLikeBruteForce(map, text);
}

// Pastes and deletions of thousands of lines: pages split, empty and get rebuilt.
TEST(PositionMap, FollowsEditsThatSpanPages)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("line\r\n");
    TextBuffer buffer(text);
    PositionMap map;
    map.reset(buffer);
    const auto replace = [&](quint64 at, quint64 count, const QString& piece) {
        buffer.replace(Range{at, count}, piece);
        map.didReplace(buffer, Range{at, count}, quint64(piece.size()));
        text.replace(qsizetype(at), qsizetype(count), piece);
    };
    replace(7001, 0, QString(QStringLiteral("\r\nx")).repeated(2000));  // splits a page
    expectMapsLikeBruteForce(map, text);
    replace(100, 20000, QStringLiteral("\n\r"));                           // spans pages
    expectMapsLikeBruteForce(map, text);
    replace(3, quint64(text.size()) - 6, QString());                         // leaves one page
    expectMapsLikeBruteForce(map, text);
    replace(0, quint64(text.size()), QString());
    EXPECT_EQ(map.pairCount(), 0u);
}

TEST(ViewText, FoldsLineEndsAndStandsInForWhatTheViewCannotHold)
{
    const struct {
        const char16_t* model;
        const char16_t* view;
    } cases[] = {
        {u"a\r\nb", u"a\u2029b"},
        {u"a\rb\nc", u"a\u2029b\u2029c"},
        {u"\r\r\n\n", u"\u2029\u2029\u2029"},
        {u"x\r", u"x\u2029"},
        {u"\uFEFFa\uFDD0\uFDD1", u"\u2060a\uFFFD\uFFFD"},
        // Every line end starts a block, one view character each.
        {u"a\u0085b\u2028\u2029\U0001F600", u"a\u2029b\u2029\u2029\U0001F600"},
    };
    for (const auto& c : cases) {
        const QString model = QStringView(c.model).toString();
        SCOPED_TRACE(model.toStdString());
        EXPECT_EQ(platform::viewTextForModelText(model), QStringView(c.view).toString());
        EXPECT_EQ(platform::viewTextForModelText(TextBuffer(model), Range{0, quint64(model.size())}),
                  QStringView(c.view).toString());
    }
    QString withNul = QStringLiteral("a");
    withNul += QChar(0);
    EXPECT_EQ(platform::viewTextForModelText(withNul), withNul);
    EXPECT_EQ(platform::modelTextForViewText(QString::fromUtf16(u"a\u2029b")), QStringLiteral("a\nb"));
}

TEST(ViewText, AlignsWindowsToWholeLineEnds)
{
    const TextBuffer text(QStringLiteral("a\r\nb\rc"));
    const struct {
        Range range;
        Range aligned;
    } cases[] = {
        {{2, 0}, {1, 2}},  // between CR and LF
        {{2, 1}, {1, 2}},  // the LF alone
        {{1, 1}, {1, 2}},  // the CR alone
        {{3, 0}, {3, 0}},  // after the pair
        {{5, 1}, {4, 2}},  // after a lone CR
        {{0, 6}, {0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::stringFromRange(c.range).toStdString());
        EXPECT_EQ(platform::alignedToLineEnds(text, c.range), c.aligned);
    }
}
