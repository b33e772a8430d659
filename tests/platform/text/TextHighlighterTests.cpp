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
