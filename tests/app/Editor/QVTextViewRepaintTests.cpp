// What a keystroke repaints in a shown, coloured text view: its own line, once, already in the
// colours the edit gave it (not the whole view, not a second pass after a paint re-coloured it).
#include "app/Editor/QVTextView.h"
#include "platform/Colour.h"
#include "platform/text/TextStorageDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using platform::Range;

namespace {

platform::TextAttributes colour(float r, float g, float b)
{
    return platform::TextAttributes{
        {platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::rgba(r, g, b))}};
}

// Colours each edit's characters blue while the edit is processed, as the window's edit hook
// colours a keystroke's fragment.
class ColouringHook : public platform::TextStorageDelegate {
public:
    void textStorageWillProcessEditing(platform::TextStorage& storage) override
    {
        if (storage.editedMask() & platform::TextStorage::EditedCharacters)
            storage.setAttributes(colour(0, 0, 1), storage.editedRange());
    }
};

// The paint events a widget receives and the rectangles they cover.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

}  // namespace

TEST(QVTextViewRepaint, ALetterRepaintsItsLineOnceInItsNewColours)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("<line n='%1'>text</line>\n").arg(i);
    QVTextView view(nullptr, text);
    view.resize(500, 300);
    view.textStorage().setAttributes(colour(1, 0, 0), Range{0, view.textStorage().length()});
    ColouringHook hook;
    view.textStorage().setDelegate(&hook);
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    const QTextBlock line = view.document()->findBlockByNumber(3);
    const int at = line.text().indexOf(QStringLiteral("text"));
    view.setSelectedRange(Range{quint64(line.position() + at), 0});
    QCoreApplication::processEvents();

    PaintLog paints(view.viewport());
    int layouts = 0;
    QObject::connect(view.document()->documentLayout(), &QAbstractTextDocumentLayout::updateBlock, &view,
                     [&](const QTextBlock& block) { layouts += block == line ? 1 : 0; });
    QTest::keyClick(&view, Qt::Key_W, Qt::NoModifier);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // Laid out once, with its letter and its colours; one paint of the line.
    EXPECT_EQ(layouts, 1);
    ASSERT_EQ(paints.rects.size(), 1u);
    const QRect caret = view.cursorRect();
    const QRect lineRect(0, caret.top(), view.viewport()->width(), caret.height());
    EXPECT_LE(paints.rects[0].height(), 2 * lineRect.height() + 2);
    EXPECT_TRUE(paints.rects[0].intersects(lineRect));
    // The block was coloured before that paint: the paint found it current.
    EXPECT_TRUE(view.highlighter().isBlockCurrent(line));
    bool blue = false;
    for (const QTextLayout::FormatRange& range : line.layout()->formats())
        blue = blue || (range.start <= at && at < range.start + range.length
                        && range.format.foreground().color() == QColor(0, 0, 255));
    EXPECT_TRUE(blue);
    const QImage image = view.viewport()->grab(lineRect).toImage();
    bool bluePixel = false;
    for (int y = 0; y < image.height() && !bluePixel; ++y)
        for (int x = 0; x < image.width() && !bluePixel; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            bluePixel = pixel.blue() > 128 && pixel.red() < 100 && pixel.green() < 100;
        }
    EXPECT_TRUE(bluePixel);
    view.textStorage().setDelegate(nullptr);
}
