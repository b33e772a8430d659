// The window as the user sees it: a real DocBook document rendered offscreen, checked at the
// pixels of the gutter, the header's gradient and a coloured element name, so that a layout
// or colouring regression fails here.
#include "WindowTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVCatalog.h"
#include "common/TestEnvironment.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVGutterView.h"

#include <QFile>
#include <QTest>

namespace {

class DocumentWindowPictureTest : public WindowTest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QVParser::initialize();
        QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
        QVExternalEntityLoader::install();
        QVSURLCache::sharedURLCache()->setDelegate(nullptr);
    }

    QVDocumentWindowController& openGuide(bool markupThread)
    {
        QFile file(QuorvelTest::dataPath(QStringLiteral("window/guide.xml")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QVDocumentWindowController& controller = openWindow(QString::fromUtf8(file.readAll()), markupThread);
        controller.setDocumentURL(platform::URL::fileURLWithPath(file.fileName()));
        controller.updateDocumentHeader();
        controller.window()->resize(900, 600);
        controller.window()->show();
        QCoreApplication::processEvents();
        return controller;
    }
};

int distance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The colour nearest `wanted` among the pixels of `area`.
QColor nearestIn(const QImage& image, const QRect& area, QColor wanted)
{
    QColor best;
    int bestDistance = 256;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); distance(c, wanted) < bestDistance) {
                best = c;
                bestDistance = distance(c, wanted);
            }
    return best;
}

TEST_F(DocumentWindowPictureTest, GutterHeaderGradientAndElementColoursAreDrawn)
{
    QVDocumentWindowController& controller = openGuide(false);
    controller.markupDocumentSynchronously();
    ASSERT_TRUE(controller.XML());
    QCoreApplication::processEvents();
    QWidget* window = controller.window();
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());

    // The gutter: its colour below the last line number, a number drawn at its top.
    const QRect gutter(controller.gutter()->mapTo(window, QPoint(0, 0)), controller.gutter()->size());
    ASSERT_GT(gutter.width(), 15);
    const QColor gutterColour = QVXMLConstants::gutterColour().toQColor();
    EXPECT_LE(distance(picture.pixelColor(gutter.left() + 2, gutter.bottom() - 3), gutterColour), 1);
    const QColor numberColour = QVXMLConstants::gutterTextColour().toQColor();
    EXPECT_LE(distance(nearestIn(picture, QRect(gutter.left(), gutter.top(), gutter.width(), 20), numberColour), numberColour), 40);
    EXPECT_EQ(controller.gutter()->gutterText().section(QLatin1Char('\n'), 0, 2), "1\n2\n3");

    // The header's gradient: grey 254 at the top edge to grey 209 at the bottom, left of the path.
    QWidget* header = controller.documentHeader();
    const QPoint headerOrigin = header->mapTo(window, QPoint(0, 0));
    const QColor top = picture.pixelColor(headerOrigin.x() + 2, headerOrigin.y());
    const QColor bottom = picture.pixelColor(headerOrigin.x() + 2, headerOrigin.y() + header->height() - 1);
    EXPECT_LE(distance(top, QColor(254, 254, 254)), 2) << top.name().toStdString();
    EXPECT_LE(distance(bottom, QColor(209, 209, 209)), 3) << bottom.name().toStdString();
    EXPECT_EQ(top.red(), top.blue());

    // "article" of the root's start tag (line 4) in the element colour, the XML declaration's
    // "xml" (line 1) in another colour.
    QVTextView* text = controller.textView();
    const QString source = controller.XMLText();
    const auto glyphs = [&](qsizetype at, int characters) {
        QTextCursor cursor(text->document());
        cursor.setPosition(int(at));
        QRect box = text->cursorRect(cursor);
        box.setWidth(QFontMetrics(text->font()).horizontalAdvance(QString(characters, QLatin1Char('m'))));
        return QRect(text->viewport()->mapTo(window, box.topLeft()), box.size());
    };
    const QColor element = QVXMLConstants::elementColour().toQColor();
    const qsizetype article = source.indexOf(QStringLiteral("<article")) + 1;
    EXPECT_LE(distance(nearestIn(picture, glyphs(article, 7), element), element), 12);
    const QColor instruction = QVXMLConstants::processingInstructionColour().toQColor();
    ASSERT_GT(distance(instruction, element), 40);
    EXPECT_GT(distance(nearestIn(picture, glyphs(2, 3), element), element), 24);
}

TEST_F(DocumentWindowPictureTest, MarkupThreadColoursTheDocument)
{
    QVDocumentWindowController& controller = openGuide(true);
    // The thread checks in, marks up and hands the result back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.XML() != nullptr; }, 20000));
    const qsizetype article = controller.XMLText().indexOf(QStringLiteral("<article")) + 1;
    const QVariant colour =
        controller.textView()->textStorage().attributeAtIndex(platform::ForegroundColourAttributeName, quint64(article));
    EXPECT_EQ(colour.value<platform::Colour>(), QVXMLConstants::elementColour());
    EXPECT_EQ(controller.messagesHeader(), " No Messages");
    EXPECT_FALSE(controller.isDocumentEdited());
}

}  // namespace
