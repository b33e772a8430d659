// The gutter repaints when the rows it shows change (a scroll), not on a keystroke that moves no
// line; it paints every pixel of itself, so nothing behind it is painted with it.
#include "app/Editor/QVTextView.h"
#include "app/Window/QVGutterView.h"
#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/TextAttributes.h"
#include "platform/text/TextStorage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using platform::Range;

namespace {

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A window of a text view with its gutter beside it, shown.
struct GutterWindow {
    explicit GutterWindow(const QString& text, bool wrap = false)
        : view(new QVTextView(nullptr, text)), gutter(new QVGutterView(view))
    {
        if (wrap)
            view->setLineWrap(true);
        gutter->setColours(platform::Colour::rgba(0.9f, 0.9f, 0.9f), platform::Colour::rgba(0, 0, 0));
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(gutter);
        layout->addWidget(view);
        window.resize(500, 300);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    QVTextView* view;
    QVGutterView* gutter;
};

}  // namespace

TEST(QVGutterView, RepaintsWhenItsRowsChangeOnly)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("<line n='%1'>text</line>\n").arg(i);
    GutterWindow window(text);
    QVTextView* view = window.view;
    QVGutterView* gutter = window.gutter;
    EXPECT_TRUE(gutter->testAttribute(Qt::WA_OpaquePaintEvent));
    view->setSelectedRange(Range{quint64(text.indexOf(QStringLiteral("text"), 200)), 0});
    QCoreApplication::processEvents();
    const QString rows = gutter->gutterText();
    ASSERT_TRUE(rows.startsWith(QStringLiteral("1\n")));

    PaintCount count(gutter);
    QTest::keyClick(view, Qt::Key_W, Qt::NoModifier);
    QTest::keyClick(view, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(gutter->gutterText(), rows);

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 3);
    QCoreApplication::processEvents();
    EXPECT_GE(count.paints, 1);
    EXPECT_TRUE(gutter->gutterText().startsWith(QStringLiteral("4\n")));
}

// Colouring relays the visible blocks out while they are painted; the numbers follow once
// the pass is over (a large font wraps the first line into several rows).
TEST(QVGutterView, FollowsTheRowsThatColouringLaysOut)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("<line>short words here</line>\n");
    GutterWindow window(text, true);
    QVTextView* view = window.view;
    QVGutterView* gutter = window.gutter;
    ASSERT_TRUE(gutter->gutterText().startsWith(QStringLiteral("1\n2\n")));

    const platform::TextAttributes large{{platform::FontAttributeName, QVariant::fromValue(platform::Font::systemFont(60))}};
    view->textStorage().setAttributes(large, Range{0, 29});
    QCoreApplication::processEvents();
    EXPECT_TRUE(gutter->gutterText().startsWith(QStringLiteral("1\n") + QChar(0x2022))) << gutter->gutterText().toStdString();
    EXPECT_EQ(gutter->gutterText(), view->lineNumberDocumentForBoundingRectYOffset(QRectF(view->viewport()->rect()), nullptr));
}
