// Status images from our resources and where a text field's text sits.
#include "app/Document/NSTextFieldExtensions.h"
#include "app/Document/QVResources.h"
#include "app/Document/QVTextField.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

TEST(StatusImages, AreReadOnceAndKept)
{
    const QPixmap& error = QVResources::errorStatusBarImage();
    EXPECT_EQ(&error, &QVResources::errorStatusBarImage());
    EXPECT_EQ(error.size(), QSize(16, 16));
    EXPECT_TRUE(error.hasAlphaChannel());
    EXPECT_EQ(QVResources::warningStatusBarImage().size(), QSize(16, 16));
    EXPECT_NE(error.toImage(), QVResources::warningStatusBarImage().toImage());
}

// A widget that inks exactly one known rectangle.
class InkedBox : public QWidget {
public:
    QRect box;
    void paintEvent(QPaintEvent*) override
    {
        if (!box.isEmpty())
            QPainter(this).fillRect(box, Qt::black);
    }
};

TEST(TextFieldMetrics, EdgeDetectionAnswersTheInkedRectangle)
{
    InkedBox field;
    field.resize(40, 20);
    struct Case {
        QRect box;  // top-left coordinates
        platform::Rect expected;
    };
    const Case cases[] = {
        {QRect(5, 3, 10, 4), {5, 20 - 6 - 1, 10, 4}},  // rows 3..6 from the top
        {QRect(0, 0, 40, 20), {0, 0, 40, 20}},
        {QRect(39, 19, 1, 1), {39, 0, 1, 1}},
        {QRect(), {40, 20, 1, 0}},  // no ink
    };
    for (const Case& c : cases) {
        field.box = c.box;
        EXPECT_EQ(NSTextFieldExtensions::usedRectFromEdgeDetection(&field), c.expected)
            << c.box.x() << "," << c.box.y();
    }
    EXPECT_EQ(NSTextFieldExtensions::usedRect(nullptr), platform::Rect());

    // A label's text lies inside it, below its top and right of its left edge.
    QLabel label(QStringLiteral("Label"));
    label.resize(100, 30);
    const platform::Rect ink = NSTextFieldExtensions::usedRect(&label);
    EXPECT_GT(ink.width, 0);
    EXPECT_LE(ink.x + ink.width, 100);
    EXPECT_LE(ink.y + ink.height, 30);
}

TEST(TextFieldMetrics, BaselineAndLaidOutRectangle)
{
    QVTextField field(QStringLiteral("Wide text"));
    field.resize(200, 24);
    EXPECT_DOUBLE_EQ(NSTextFieldExtensions::baselineOffset(&field), QFontMetricsF(field.font()).ascent());
    const platform::Rect used = NSTextFieldExtensions::usedRectFromLayoutManagerLineFragmentUsedRect(&field);
    EXPECT_DOUBLE_EQ(used.x, 2.0);
    EXPECT_NEAR(used.width, QFontMetricsF(field.font()).horizontalAdvance(QStringLiteral("Wide text")), 1.0);
    // Drawing the outlines is a developer aid: it must only draw.
    field.setDrawsOutlines(true);
    EXPECT_FALSE(field.grab().isNull());
}
