// An open document window follows the preferences it shows: a colour scheme chosen while it is
// open repaints its background and, after one markup, its element names in the new colours.
#include "WindowTestSupport.h"

#include "app/Editor/QVTextView.h"
#include "common/TestEnvironment.h"

#include <QFontMetrics>
#include <QTextCursor>

namespace {

class DocumentWindowPreferencesTest : public WindowTest::WindowFixture {};

int distance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The smallest distance to `wanted` among the pixels of `area`.
int nearest(const QImage& image, const QRect& area, QColor wanted)
{
    int best = 256;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::min(best, distance(image.pixelColor(x, y), wanted));
    return best;
}

}  // namespace

TEST_F(DocumentWindowPreferencesTest, AColourSchemeChangeRepaintsAnOpenWindow)
{
    preferences->registerDefaultColourSchemes();
    QVXMLConstants::initializeConstants();
    QVDocumentWindowController& controller =
        openWindow(QStringLiteral("<?xml version=\"1.0\"?>\n<article><para>text</para></article>\n"));
    controller.window()->resize(700, 400);
    controller.window()->show();
    controller.markupDocumentSynchronously();
    QVTextView* text = controller.textView();
    // The glyphs of "article" in the start tag, and an empty corner of the view.
    QTextCursor cursor(text->document());
    cursor.setPosition(int(controller.XMLText().indexOf(QStringLiteral("<article")) + 1));
    QRect glyphs = text->cursorRect(cursor);
    glyphs.setWidth(QFontMetrics(text->font()).horizontalAdvance(QStringLiteral("mmmmmmm")));
    const QPoint corner(text->viewport()->width() - 5, text->viewport()->height() - 5);
    const auto picture = [&] {
        QCoreApplication::processEvents();
        return text->viewport()->grab().toImage();
    };

    const QColor oldElement = QVXMLConstants::elementColour().toQColor();
    const QColor oldBackground = QVXMLConstants::backgroundColour().toQColor();
    QImage before = picture();
    ASSERT_LE(nearest(before, glyphs, oldElement), 12);
    ASSERT_LE(distance(before.pixelColor(corner), oldBackground), 1);

    preferences->setCurrentColourScheme(QStringLiteral("Umbra"));
    const QColor newElement = QVXMLConstants::elementColour().toQColor();
    const QColor newBackground = QVXMLConstants::backgroundColour().toQColor();
    ASSERT_GT(distance(newElement, oldElement), 30);  // well apart from the glyph tolerance
    ASSERT_GT(distance(newBackground, oldBackground), 30);
    // The background at once; the element colour once the scheduled markup has run.
    EXPECT_LE(distance(picture().pixelColor(corner), newBackground), 1);
    EXPECT_TRUE(QuorvelTest::processEventsUntil([&] { return nearest(picture(), glyphs, newElement) <= 12; }));
    EXPECT_GT(nearest(picture(), glyphs, oldElement), 12);
}
