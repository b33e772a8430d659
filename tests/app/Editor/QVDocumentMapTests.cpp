// The document map: the miniature's size and colours, the darkened bands around the visible
// part, and the refusal of full-size drawings over 100 MiB of pixels.
#include "app/Editor/QVDocumentMap.h"

#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/TextAttributes.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

#include <cmath>

using platform::AttributedString;
using platform::Rect;

namespace {

// Lines of `line`, in red, in a 12-point fixed font.
AttributedString redLines(const QString& line, int count, const QString& lineEnd = QStringLiteral("\n"))
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += line + lineEnd;
    const platform::Font font =
        platform::Font::fromQFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)).boldFont();
    return AttributedString(
        text,
        platform::TextAttributes{
            {platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::rgba(1, 0, 0))},
            {platform::FontAttributeName, QVariant::fromValue(platform::Font{font.name, 12, true})}});
}

bool isReddish(const QColor& c)
{
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

// White under the band colour: 255 × 0.75 (to the rounding of 8-bit channels).
bool isDarkened(const QColor& c)
{
    return std::abs(c.red() - 191) <= 1 && c.green() == c.red() && c.blue() == c.red();
}

}  // namespace

TEST(DocumentMapTest, TheMiniatureIsTheColouredTextScaledToTheMapsWidth)
{
    QVDocumentMap map(redLines(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), 60), Rect{0, 0, 400, 300},
                      Rect{0, 0, 80, 2000});
    const QImage image = map.image();
    ASSERT_FALSE(image.isNull());
    // Fitted to the text: 60 lines and the insets, whatever the frame's height was.
    const double fitted = map.documentFrame().height;
    EXPECT_GT(fitted, 60 * 10.0);
    EXPECT_EQ(map.documentFrame().width, 400);
    // The map is the narrower: its width, the height in the document's proportions.
    EXPECT_EQ(map.mapRect().width, 80);
    EXPECT_NEAR(map.mapRect().height, fitted * 80 / 400, 1e-9);
    EXPECT_EQ(image.size(), QSize(80, int(std::lround(fitted / 5))));
    // Red text on the left (30 characters of 400 points), white on the right.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        red += isReddish(image.pixelColor(3, y)) ? 1 : 0;
    EXPECT_GT(red, image.height() / 4);
    EXPECT_EQ(image.pixelColor(78, image.height() / 2), QColor(Qt::white));
    // Made once.
    EXPECT_EQ(map.image().cacheKey(), image.cacheKey());
    EXPECT_EQ(QVDocumentMap::documentMapImageForXMLStringDocumentFrameMapFrame(map.XMLString(), Rect{0, 0, 400, 300},
                                                                               Rect{0, 0, 80, 2000})
                  .size(),
              image.size());
}

TEST(DocumentMapTest, ProportionsAndTheTenPointFloor)
{
    struct Case {
        const char* name;
        int lines;
        Rect documentFrame;
        Rect mapFrame;
        double width;  // the miniature's; NAN: the map's height over the document's, times its width
        double height;
    };
    const Case cases[] = {
        // Wide and short: as wide as the map, proportionally low, raised to 10 when below 1.
        {"wide and short", 1, {0, 0, 4000, 10}, {0, 0, 80, 600}, 80, 10},
        // Narrow and long: as high as the map, the width below 1 raised to 10.
        {"narrow and long", 2000, {0, 0, 50, 10}, {0, 0, 80, 100}, 10, 100},
    };
    for (const Case& c : cases) {
        QVDocumentMap map(redLines(QStringLiteral("x"), c.lines), c.documentFrame, c.mapFrame);
        ASSERT_FALSE(map.image().isNull()) << c.name;
        EXPECT_EQ(map.mapRect().width, c.width) << c.name;
        EXPECT_EQ(map.mapRect().height, c.height) << c.name;
        EXPECT_EQ(map.image().size(), QSize(int(c.width), int(c.height))) << c.name;
    }
}

TEST(DocumentMapTest, EveryLineEndIsOneLine)
{
    const double lf = [] {
        QVDocumentMap map(redLines(QStringLiteral("ab"), 40), Rect{0, 0, 300, 10}, Rect{0, 0, 80, 400});
        map.image();
        return map.documentFrame().height;
    }();
    for (const QString& lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\r"), QString(QChar(0x85)),
                                   QString(QChar(0x2028)), QString(QChar(0x2029))}) {
        QVDocumentMap map(redLines(QStringLiteral("ab"), 40, lineEnd), Rect{0, 0, 300, 10}, Rect{0, 0, 80, 400});
        ASSERT_FALSE(map.image().isNull());
        EXPECT_EQ(map.documentFrame().height, lf) << lineEnd.toUcs4().value(0);
    }
    // A CR LF split over two runs is still one line end.
    AttributedString split = redLines(QStringLiteral("ab"), 40, QStringLiteral("\r\n"));
    for (quint64 at = 3; at < split.length(); at += 4)
        split.addAttribute(platform::UnderlineStyleAttributeName, 1, platform::Range{at, 1});
    QVDocumentMap map(split, Rect{0, 0, 300, 10}, Rect{0, 0, 80, 400});
    ASSERT_FALSE(map.image().isNull());
    EXPECT_EQ(map.documentFrame().height, lf);
}

TEST(DocumentMapTest, EverythingAboveAndBelowTheVisiblePartIsDarkened)
{
    // Short lines: the right half of the miniature is background.
    QVDocumentMap map(redLines(QStringLiteral("MM"), 100), Rect{0, 0, 400, 300}, Rect{0, 0, 80, 1000});
    ASSERT_FALSE(map.image().isNull());
    const double document = map.documentFrame().height;
    const double scale = map.mapRect().height / document;
    const int miniatureHeight = map.image().height();
    ASSERT_LT(miniatureHeight, 1000);

    const QRectF visible(0, document / 2, 400, document / 4);
    const QImage image = map.imageWithHighlight(visible);
    ASSERT_EQ(image.size(), QSize(80, 1000));
    const int top = int(visible.y() * scale);
    const int bottom = int((visible.y() + visible.height()) * scale);
    EXPECT_PRED1(isDarkened, image.pixelColor(70, top - 3));
    EXPECT_EQ(image.pixelColor(70, (top + bottom) / 2), QColor(Qt::white));
    EXPECT_PRED1(isDarkened, image.pixelColor(70, bottom + 3));
    // Under the miniature: the background, darkened.
    EXPECT_PRED1(isDarkened, image.pixelColor(40, 990));
    // The text shows through the bands.
    bool redAbove = false;
    for (int y = 0; y < top - 2 && !redAbove; ++y)
        redAbove = isReddish(image.pixelColor(1, y));
    EXPECT_TRUE(redAbove);

    // Visible from the top: nothing above it is darkened.
    const QImage atTop = map.imageWithHighlight(QRectF(0, 0, 400, 300));
    EXPECT_EQ(atTop.pixelColor(70, 0), QColor(Qt::white));
    EXPECT_PRED1(isDarkened, atTop.pixelColor(70, int(300 * scale) + 3));
}

TEST(DocumentMapTest, NoMiniatureOverTheLimitOrForNothing)
{
    struct Case {
        const char* name;
        AttributedString text;
        Rect documentFrame;
    };
    const Case cases[] = {
        // 6000 × 5000 × 4 bytes is more than 100 MiB before the text is laid out.
        {"large frame", redLines(QStringLiteral("x"), 3), {0, 0, 6000, 5000}},
        // 5000 wide, and 1000 lines make it taller than 5242 points once fitted.
        {"large once fitted", redLines(QStringLiteral("x"), 1000), {0, 0, 5000, 10}},
        {"empty text", AttributedString(), {0, 0, 400, 300}},
        {"no width", redLines(QStringLiteral("x"), 3), {0, 0, 0, 300}},
    };
    for (const Case& c : cases) {
        QVDocumentMap map(c.text, c.documentFrame, Rect{0, 0, 80, 200});
        EXPECT_TRUE(map.image().isNull()) << c.name;
        EXPECT_TRUE(map.image().isNull()) << c.name;  // asked again: still none
        // Only the background and the bands: all of it darkened.
        const QImage image = map.imageWithHighlight(QRectF(0, 100, 400, 300));
        ASSERT_EQ(image.size(), QSize(80, 200)) << c.name;
        for (const QPoint p : {QPoint(0, 0), QPoint(40, 100), QPoint(79, 199)})
            EXPECT_PRED1(isDarkened, image.pixelColor(p)) << c.name;
    }
    EXPECT_TRUE(QVDocumentMap::exceedsPixelLimit(6000, 5000));
    EXPECT_FALSE(QVDocumentMap::exceedsPixelLimit(5120, 5120));
    // A map frame without area gives no image.
    QVDocumentMap flat(redLines(QStringLiteral("x"), 3), Rect{0, 0, 400, 300}, Rect{0, 0, 80, 0});
    EXPECT_TRUE(flat.imageWithHighlight(QRectF(0, 0, 400, 300)).isNull());
}
