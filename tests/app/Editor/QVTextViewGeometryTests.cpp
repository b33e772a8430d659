/*
 * Tests how a text view's layout corresponds to offsets in its model text: gutter numbers, caret
 * line and column, the character at a point, the node at an offset, and the colours painted on
 * visible blocks. Shown gives the layout tests a view that has really been shown, while Controller
 * keeps the last values the view reports. Offsets are model units, in which CR LF counts as two,
 * although the pair ends a single line. The node tests need no visible window; they read
 * attributes placed on the storage or on the typing attributes.
 */
#include "app/Editor/QVTextView.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "platform/Colour.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "QVXML/Parser/QVParser.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using platform::NotFound;
using platform::Range;

namespace {

// The width decides where long lines wrap. The view is resized before it is shown, and pending
// events are processed, so that a test reads a finished layout.
struct Shown {
    explicit Shown(const QString& text, int width = 400) : view(nullptr, text)
    {
        view.resize(width, 300);
        view.show();
        QCoreApplication::processEvents();
    }
    QString gutter()
    {
        // The call also writes a vertical offset through this pointer; only the text is compared
        // here.
        float offset = -1;
        return view.lineNumberDocumentForBoundingRectYOffset(view.viewport()->rect(), &offset);
    }
    QVTextView view;
};

class Controller : public QVTextViewWindowController {
public:
    // NotFound cannot be mistaken for a reported offset 0, and lines and columns count from 1, so
    // 0 means nothing was reported.
    quint64 index = NotFound, line = 0, column = 0;
    QVXMLRef<QVXMLNode> selected;
    void setCursorLocationForIndexLineColumn(quint64 i, quint64 l, quint64 c) override
    {
        index = i;
        line = l;
        column = c;
    }
    void setSelectedNode(const QVXMLRef<QVXMLNode>& node) override { selected = node; }
};

}  // namespace

TEST(QVTextViewGeometry, GutterText)
{
    EXPECT_EQ(Shown(QStringLiteral("one\r\ntwo\n")).gutter(), QStringLiteral("1\n2\n3"));  // and the empty last line
    EXPECT_EQ(Shown(QStringLiteral("one\rtwo")).gutter(), QStringLiteral("1\n2"));
    EXPECT_EQ(Shown(QString()).gutter(), QStringLiteral("1"));
    // A wrapped line: its number on the first fragment, a bullet on each continuation.
    Shown wrapped(QString(200, u'x') + QStringLiteral("\r\nend"), 200);
    // Two hundred characters cannot fit in 200 pixels, so the first line takes at least two
    // fragments. With the line after it that makes three marks or more.
    const QStringList marks = wrapped.gutter().split(QLatin1Char('\n'));
    ASSERT_GE(marks.size(), 3);
    EXPECT_EQ(marks.front(), QStringLiteral("1"));
    EXPECT_EQ(marks[1], QString(QChar(0x2022)));
    EXPECT_EQ(marks.back(), QStringLiteral("2"));

    // This variant takes no rectangle: it numbers the whole text, the empty last line included.
    EXPECT_EQ(Shown(QStringLiteral("a\r\nb\r\n")).view.lineNumberDocument(), QStringLiteral("1\n2\n3"));
    EXPECT_EQ(Shown(QStringLiteral("a\r\nb")).view.lineNumberDocument(), QStringLiteral("1\n2"));
}

TEST(QVTextViewGeometry, GutterOfAScrolledView)
{
    QString text;
    for (int i = 1; i <= 500; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    Shown shown(text);
    shown.view.gotoLine(300);
    QCoreApplication::processEvents();
    const QStringList marks = shown.gutter().split(QLatin1Char('\n'));
    // The expected number comes from the first visible offset, not from the gutter, so the two
    // paths check each other. The column is not wanted, hence the null.
    const quint64 first = shown.view.lineNumberForLocationColumn(shown.view.visibleRange().location, nullptr);
    EXPECT_EQ(marks.front().toULongLong(), first);
    EXPECT_GT(first, 200u);
    // These short lines do not wrap, so the marks must be consecutive. A bullet would convert to 0
    // and fail.
    for (int i = 1; i < marks.size(); ++i)
        EXPECT_EQ(marks[i].toULongLong(), first + quint64(i));
}

TEST(QVTextViewGeometry, CaretLineAndColumnReachTheController)
{
    Shown shown(QStringLiteral("ab\r\ncd"));
    Controller controller;
    shown.view.setQVDocumentWindowController(&controller);
    shown.view.gotoRange(Range{5, 0});
    EXPECT_EQ(controller.index, 5u);
    EXPECT_EQ(controller.line, 2u);
    EXPECT_EQ(controller.column, 2u);
    // The point of a character maps back to it, in model units.
    const QRect caret = shown.view.cursorRect();
    // Qt's document holds the CR LF as one separator, so its own position here is 4. Getting 5
    // shows that the result was converted back.
    EXPECT_EQ(shown.view.characterIndexAtPoint(caret.center()), 5u);
}

// The node lookups read the "XML" values that a markup laid on the storage.
TEST(QVTextViewGeometry, NodeLookups)
{
    QVParser::initialize();
    const QString text = QStringLiteral("<r>\r\n<a><![CDATA[x]]></a><b></b></r>");
    QVXML markup;
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    ASSERT_TRUE(markup.attributedString());
    QVTextView view(nullptr, text);
    // The same characters are put back, now carrying their nodes. The check below confirms that
    // offsets found in the plain text still apply.
    view.textStorage().replaceCharacters(Range{0, view.textStorage().length()},
                                         markup.attributedString()->attributedString());
    ASSERT_EQ(view.string(), text);

    const quint64 cdata = quint64(text.indexOf(QStringLiteral("CDATA")));
    EXPECT_NE(view.CDATANodeAt(cdata), nullptr);
    EXPECT_EQ(view.CDATANodeAt(1), nullptr);
    EXPECT_EQ(view.CDATANodeAt(NotFound), nullptr);
    EXPECT_EQ(view.elementAt(cdata)->name(), QStringLiteral("a"));

    // The offset of the closing tag is also the place just after the opening one, so the caret
    // stands between the two. One unit less puts it inside the opening tag.
    const quint64 between = quint64(text.indexOf(QStringLiteral("</b>")));
    view.setSelectedRange(Range{between, 0});
    EXPECT_TRUE(view.cursorIsBetweenOpeningAndClosingTagsOfAnEmptyElement());
    EXPECT_EQ(view.nodeAtCursor()->name(), QStringLiteral("b"));
    Controller controller;
    view.setQVDocumentWindowController(&controller);
    // The controller was attached after the caret was placed, so an explicit update comes before
    // the reported node and line are read.
    view.update(nullptr);
    EXPECT_EQ(controller.selected, view.nodeAtCursor());
    EXPECT_EQ(controller.line, 2u);
    view.setSelectedRange(Range{between - 1, 0});
    EXPECT_FALSE(view.cursorIsBetweenOpeningAndClosingTagsOfAnEmptyElement());
}

TEST(QVTextViewGeometry, AnEmptyTextAnswersTheTypingAttributesNode)
{
    QVTextView view;
    // With no characters to carry attributes, the node can only come from the typing attributes.
    const QVXMLRef<QVXMLNode> node = QVXMLNode::textWithStringValue(QStringLiteral("t"));
    const auto value = QVXMLStringAttribute::stringAttributeWithNodeLink(node, QVXMLStringAttributeLink());
    view.setTypingAttributes(platform::TextAttributes{{QVXMLNodeAttributeName, QVariant::fromValue(value)}});
    EXPECT_EQ(view.nodeAt(0), node);
    EXPECT_EQ(view.nodeAtCursor(), node);
    view.updateTypingAttributes();
    EXPECT_EQ(view.nodeAt(0), nullptr);  // an empty text drops the node from the typing attributes
}

// Colours laid on the storage reach the visible blocks when they are painted, and only them.
TEST(QVTextViewGeometry, PaintingColoursTheVisibleBlocks)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("<line n='%1'/>\r\n").arg(i);
    Shown shown(text);
    const platform::TextAttributes red{{platform::ForegroundColourAttributeName,
                                        QVariant::fromValue(platform::Colour::rgba(1, 0, 0))}};
    // Every character gets the colour, so a block left without it was left out by painting, not by
    // the storage.
    shown.view.textStorage().setAttributes(red, Range{0, shown.view.textStorage().length()});
    shown.view.viewport()->repaint();
    QCoreApplication::processEvents();
    const QTextBlock first = shown.view.document()->firstBlock();
    EXPECT_TRUE(shown.view.highlighter().isBlockCurrent(first));
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(first.layout()->formats().isEmpty());
    EXPECT_EQ(first.layout()->formats().front().format.foreground().color(), QColor(Qt::red));
    EXPECT_GT(first.layout()->lineCount(), 0);
    // Of 2000 lines in a view 300 pixels high, the last is far below the visible part.
    EXPECT_FALSE(shown.view.highlighter().isBlockCurrent(shown.view.document()->lastBlock()));
}

TEST(QVTextViewGeometry, LinkTerminators)
{
    // The combining accent belongs to a link like the letters do, while the no-break space in the
    // second list ends it like a plain space. Failures print the code point as a number, since
    // some of these are hard to see.
    for (const char32_t c : {U'a', U'\u00e9', U'7', U'/', U'?', U'%', U'#', U'~', U'`', U'\u0301'})
        EXPECT_FALSE(QVTextView::isLinkTerminator(c)) << quint32(c);
    for (const char32_t c : {U' ', U'"', U'\'', U'<', U'>', U'\n', U'\u00a0'})
        EXPECT_TRUE(QVTextView::isLinkTerminator(c)) << quint32(c);
}
