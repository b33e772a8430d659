#include "platform/Colour.h"
#include "platform/text/TextChangePoint.h"
#include "platform/text/TextHighlighter.h"
#include "platform/text/TextStorage.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using platform::Range;
using platform::TextAttributes;

namespace {

TextAttributes red() { return TextAttributes{{platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::rgba(1, 0, 0))}}; }

struct Fixture {
    explicit Fixture(const QString& text) : storage(text), point(storage, view), highlighter(storage, view)
    {
        view.setDocumentLayout(new QPlainTextDocumentLayout(&view));
    }
    QList<QTextLayout::FormatRange> formatsOf(int blockNumber) const
    {
        return view.findBlockByNumber(blockNumber).layout()->formats();
    }
    platform::TextStorage storage;
    QTextDocument view;
    platform::TextChangePoint point;
    platform::TextHighlighter highlighter;
};

}  // namespace

TEST(TextHighlighter, FormatsOnlyTheBlocksAskedFor)
{
    Fixture f(QStringLiteral("<a>\r\n<b/>\r\n</a>"));
    f.storage.setAttributes(red(), Range{6, 3});  // "b/>" on the second line
    EXPECT_EQ(f.highlighter.highlightViewRange(Range{5, 0}), 1);
    EXPECT_TRUE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(1)));
    EXPECT_FALSE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(0)));
    EXPECT_FALSE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(2)));
    const auto formats = f.formatsOf(1);
    ASSERT_EQ(formats.size(), 1);
    // Block-relative view units: the second line starts after one folded pair.
    EXPECT_EQ(formats[0].start, 1);
    EXPECT_EQ(formats[0].length, 3);
    EXPECT_EQ(formats[0].format.foreground().color(), QColor(Qt::red));
    // Formatting changed no character and did not count as a change of the text.
    EXPECT_EQ(f.storage.string().toString(), QStringLiteral("<a>\r\n<b/>\r\n</a>"));
    EXPECT_EQ(f.point.capturedViewChanges(), 0u);
}

TEST(TextHighlighter, FormatsAgainAfterCharactersOrAttributesChange)
{
    Fixture f(QStringLiteral("one\ntwo\nthree"));
    f.highlighter.highlightViewRange(Range{0, 13});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(i)));
    f.storage.setAttributes(red(), Range{4, 3});
    EXPECT_FALSE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(1)));
    EXPECT_TRUE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(2)));
    f.highlighter.highlightViewRange(Range{0, 13});
    f.point.changeTextInRangeReplacementString(Range{8, 0}, QStringLiteral("3 "));
    EXPECT_FALSE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(2)));
    EXPECT_TRUE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(1)));
    f.highlighter.invalidateAll();
    EXPECT_FALSE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(0)));
}

// With the change point, an edit's shown blocks are formatted before Qt lays the edit out: the
// keystroke's block holds its new runs without being painted first, and the document still
// signals the characters' change. A block never shown waits for its paint.
TEST(TextHighlighter, AnEditFormatsItsShownBlocksBeforeTheLayout)
{
    platform::TextStorage storage(QStringLiteral("one\ntwo\nthree\nfour"));
    QTextDocument view;
    view.setDocumentLayout(new QPlainTextDocumentLayout(&view));
    platform::TextChangePoint point(storage, view);
    platform::TextHighlighter highlighter(storage, view, &point);
    storage.setAttributes(red(), Range{4, 3});
    highlighter.highlightViewRange(Range{0, 7});
    for (int shown : {0, 1})  // "one" and "two" shown, the rest not
        view.documentLayout()->blockBoundingRect(view.findBlockByNumber(shown));
    ASSERT_GT(view.findBlockByNumber(1).layout()->lineCount(), 0);
    ASSERT_EQ(view.findBlockByNumber(3).layout()->lineCount(), 0);
    QList<int> signalled;
    QObject::connect(&view, &QTextDocument::contentsChange, [&](int from, int removed, int added) {
        signalled = {from, removed, added};
    });

    // As the edit hook does it: the letters, then their colours, in one edit.
    storage.beginEditing();
    storage.replaceCharacters(Range{5, 0}, QStringLiteral("xy"));
    storage.setAttributes(red(), Range{4, 5});
    storage.replaceCharacters(Range{17, 0}, QStringLiteral("z"));  // in "four"
    storage.endEditing();

    const QTextBlock two = view.findBlockByNumber(1);
    EXPECT_EQ(two.text(), QStringLiteral("txywo"));
    EXPECT_TRUE(highlighter.isBlockCurrent(two));
    ASSERT_EQ(two.layout()->formats().size(), 1);
    EXPECT_EQ(two.layout()->formats()[0].start, 0);
    EXPECT_EQ(two.layout()->formats()[0].length, 5);
    ASSERT_EQ(signalled.size(), 3);
    EXPECT_LE(signalled[0], 5);
    EXPECT_EQ(view.findBlockByNumber(3).text(), QStringLiteral("fzour"));
    EXPECT_FALSE(highlighter.isBlockCurrent(view.findBlockByNumber(3)));
    EXPECT_TRUE(highlighter.isBlockCurrent(view.findBlockByNumber(0)));
    EXPECT_EQ(point.capturedViewChanges(), 0u);
}

TEST(TextHighlighter, ShowsWhatTheRunsSay)
{
    const TextAttributes link{{platform::LinkAttributeName, QStringLiteral("element://a")},
                              {platform::UnderlineStyleAttributeName, 1}};
    const QTextCharFormat format = platform::TextHighlighter::formatForAttributes(link);
    EXPECT_TRUE(format.isAnchor());
    EXPECT_EQ(format.anchorHref(), QStringLiteral("element://a"));
    EXPECT_TRUE(format.fontUnderline());
    // Node values show nothing.
    EXPECT_TRUE(platform::TextHighlighter::formatForAttributes(TextAttributes{{QStringLiteral("XML"), 3}})
                    .properties()
                    .isEmpty());
}

// A markup result sets the runs of the visible text again, mostly to what its blocks show:
// such a block is current without being laid out again; one whose runs changed is.
TEST(TextHighlighter, KeepsTheLayoutOfABlockWhoseRunsAreUnchanged)
{
    Fixture f(QStringLiteral("one\ntwo\nthree"));
    f.storage.setAttributes(red(), Range{4, 3});
    EXPECT_EQ(f.highlighter.highlightViewRange(Range{0, 13}), 1);

    f.storage.setAttributes(red(), Range{4, 3});
    EXPECT_FALSE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(1)));
    EXPECT_EQ(f.highlighter.highlightViewRange(Range{0, 13}), 0);
    EXPECT_TRUE(f.highlighter.isBlockCurrent(f.view.findBlockByNumber(1)));

    f.storage.setAttributes(TextAttributes(), Range{6, 1});
    EXPECT_EQ(f.highlighter.highlightViewRange(Range{0, 13}), 1);
    const auto formats = f.formatsOf(1);
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].length, 2);
}
