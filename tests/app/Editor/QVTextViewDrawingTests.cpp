// Drawing and command validation: the caret's line highlighted (not under a selection that
// runs past its line), and which commands are enabled by the node at the caret.
#include "LiveMarkupTestSupport.h"

#include <QImage>
#include <QTextBlock>

using platform::Range;
using QuorvelTest::setWithCaret;

namespace {

class DrawingTest : public QuorvelTest::EditorFixture {
protected:
    void show(const QString& text)
    {
        live.reset();
        view = std::make_unique<QVTextView>();
        view->resize(400, 200);
        setWithCaret(*view, text);
        live = std::make_unique<QuorvelTest::LiveMarkup>(*view);
    }
    // The colour drawn at the viewport's left edge (no text there) at the middle of `line`.
    QColor colourAtLine(int line)
    {
        const QImage image = view->viewport()->grab().toImage();
        const QRect caret = view->cursorRect(QTextCursor(view->document()->findBlockByNumber(line)));
        return image.pixelColor(1, caret.center().y());
    }
    std::unique_ptr<QVTextView> view;
    std::unique_ptr<QuorvelTest::LiveMarkup> live;
};

}  // namespace

TEST_F(DrawingTest, TheCaretsLineIsHighlighted)
{
    show(QStringLiteral("<a>\n|<b/>\n</a>\n"));
    const QColor highlight(255, 0, 0);
    view->setLineHighlightColourWhenFirstResponder(platform::Colour::rgba(1, 0, 0));
    view->setLineHighlightColourWhenNotFirstResponder(platform::Colour::rgba(1, 0, 0));
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(colourAtLine(1), highlight);
    EXPECT_NE(colourAtLine(0), highlight);
    const QRectF line = view->currentLineRect();
    EXPECT_EQ(line.width(), view->viewport()->width());

    // A selection inside the line keeps the highlight; one past it has none.
    view->setSelectedRange(Range{4, 2});
    EXPECT_EQ(colourAtLine(1), highlight);
    view->setSelectedRange(Range{4, 6});
    EXPECT_NE(colourAtLine(1), highlight);
    EXPECT_NE(colourAtLine(2), highlight);

    // At the very end of a text that ends with a line break: the empty last line.
    view->setSelectedRange(Range{view->textStorage().length(), 0});
    EXPECT_EQ(colourAtLine(3), highlight);
    EXPECT_NE(colourAtLine(2), highlight);
    EXPECT_GT(view->currentLineRect().top(), line.top());

    // Switched off: nothing.
    view->setHighlightCurrentLine(false);
    EXPECT_NE(colourAtLine(3), highlight);
}

// Commands enabled by the node at the caret (and by the caret's line and link).
TEST_F(DrawingTest, CommandsEnabledByNodeKind)
{
    show(QStringLiteral("<?xml version=\"1.0\"?>\n<r a=\"v\"><!-- http://x.org --></r>"));
    const QStringList actions{QStringLiteral("cut"),
                              QStringLiteral("copyCurrentXPath"),
                              QStringLiteral("selectCurrentNode"),
                              QStringLiteral("selectCurrentAttribute"),
                              QStringLiteral("selectCurrentAttributeValue"),
                              QStringLiteral("qvGotoURL"),
                              QStringLiteral("qvJoinLine"),
                              QStringLiteral("anyOtherCommand")};
    struct Case {
        const char* mark;  // the caret goes just after it
        const char* enabled;  // one digit per action
    };
    const Case cases[] = {
        {"<r", "11100101"},  // element name: a link; the last line cannot be joined
        {"<r a", "11111101"},  // attribute
        {"http://", "11100101"},  // comment with a URL
        {"-->", "11100001"},  // comment, no link under the caret
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        const QString mark = QString::fromUtf8(c.mark);
        view->setSelectedRange(Range{quint64(view->string().indexOf(mark) + mark.size()) - 1, 0});
        QString enabled;
        for (const QString& action : actions)
            enabled += view->validateUserInterfaceItem(action) ? u'1' : u'0';
        EXPECT_EQ(enabled, QString::fromUtf8(c.enabled));
    }
    // On the first line the line ends with a line break: joining is possible.
    view->setSelectedRange(Range{3, 0});
    EXPECT_TRUE(view->validateUserInterfaceItem(QStringLiteral("qvJoinLine")));
    // Without any node: copying stays on, the node commands go off.
    show(QString());
    EXPECT_TRUE(view->validateUserInterfaceItem(QStringLiteral("copy")));
    EXPECT_FALSE(view->validateUserInterfaceItem(QStringLiteral("copyCurrentXPath")));
    EXPECT_FALSE(view->validateUserInterfaceItem(QStringLiteral("qvJoinLine")));
}
