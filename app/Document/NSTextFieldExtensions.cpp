/*
 * Finds where a label's or line edit's text sits, in two separate ways. usedRect renders the
 * widget and measures its inked pixels, while the layout variant lays the text out in the field's
 * font and never looks at pixels. No state is kept between calls, so each answer reflects the
 * field as it is at that moment.
 */
#include "app/Document/NSTextFieldExtensions.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>
#include <QWidget>

namespace {

constexpr double LineFragmentPadding = 2.0;

QString fieldText(const QWidget* field)
{
    if (auto label = qobject_cast<const QLabel*>(field))
        return label->text();
    if (auto edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    return QString();
}

}  // namespace

double NSTextFieldExtensions::baselineOffset(const QWidget* field)
{
    return field ? QFontMetricsF(field->font()).ascent() : 0;
}

platform::Rect NSTextFieldExtensions::usedRect(const QWidget* field)
{
    return field ? usedRectFromEdgeDetection(field) : platform::Rect();
}

platform::Rect NSTextFieldExtensions::usedRectFromEdgeDetection(const QWidget* field)
{
    const int width = field->width(), height = field->height();
    QImage image(field->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // An empty field gives a null image, which cannot be painted on. DrawChildren alone leaves out
    // the window background, which would otherwise count as ink.
    if (!image.isNull())
        const_cast<QWidget*>(field)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // xmax starts below any real column, so it is still -1 after the scan exactly when no pixel
    // had ink.
    int xmin = width, xmax = -1, ymin = height, ymax = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    }
    if (xmax < 0)
        return {double(width), double(height), 1, 0};
    // Image rows count downwards, so y is flipped: with height 20 and ink in rows 4 to 13, the
    // origin is 20 - 13 - 1 = 6 and the height 10.
    return {double(xmin), double(height - ymax - 1), double(xmax - xmin + 1), double(ymax - ymin + 1)};
}

platform::Rect NSTextFieldExtensions::usedRectFromLayoutManagerLineFragmentUsedRect(const QWidget* field)
{
    if (!field)
        return {};
    QTextLayout layout(fieldText(field), field->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(std::max(0.0, field->width() - 2 * LineFragmentPadding));
    layout.endLayout();
    if (!line.isValid())
        return {LineFragmentPadding, 0, 0, 0};
    const QRectF used = line.naturalTextRect();
    return {used.x() + LineFragmentPadding, used.y(), used.width(), used.height()};
}
