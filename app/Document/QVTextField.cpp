/*
 * A line edit that can draw coloured outlines over itself to show how its text is measured. After
 * the normal painting, and only when switched on, it frames the widget in red, the laid-out text
 * in green, the used rectangle in blue and each character in black, logging the rectangles at
 * debug level. The text is laid out again on each such paint, so nothing is cached.
 */
#include "app/Document/QVTextField.h"

#include "app/Document/NSTextFieldExtensions.h"
#include "QVServices/QVSLog.h"
#include "platform/Rect.h"

#include <QPainter>
#include <QTextLayout>

namespace {

QString rectString(const QRectF& r)
{
    return platform::stringFromRect({r.x(), r.y(), r.width(), r.height()});
}

}  // namespace

void QVTextField::setDrawsOutlines(bool on)
{
    m_drawsOutlines = on;
    // Schedules a repaint, so the outlines appear or vanish without waiting for another change.
    update();
}

void QVTextField::paintEvent(QPaintEvent* event)
{
    // The field paints itself first; otherwise it would cover the outlines.
    QLineEdit::paintEvent(event);
    if (!m_drawsOutlines)
        return;
    QPainter painter(this);
    drawRectWithTextFieldOutlines(painter);
    drawRectWithTextOutlines(painter);
}

void QVTextField::drawRectWithTextFieldOutlines(QPainter& painter)
{
    QVLog(QVLogLevelDebug, "frame: %@; bounds: %@", rectString(geometry()), rectString(rect()));
    painter.setPen(Qt::red);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so a field of
    // 100 by 20 is framed with 99 by 19 to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QVTextField::drawRectWithTextOutlines(QPainter& painter)
{
    QTextLayout layout(text(), font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const QRectF bounding = layout.boundingRect();
    QVLog(QVLogLevelDebug, "boundingRect: %@", rectString(bounding));
    painter.setPen(Qt::green);
    painter.drawRect(bounding);
    const platform::Rect used = NSTextFieldExtensions::usedRectFromLayoutManagerLineFragmentUsedRect(this);
    const QRectF usedRect(used.x, used.y, used.width, used.height);
    QVLog(QVLogLevelDebug, "usedRect: %@", rectString(usedRect));
    QVLog(QVLogLevelDebug, "lineFragmentUsedRect: %@", rectString(line.naturalTextRect()));
    painter.setPen(Qt::blue);
    painter.drawRect(usedRect);
    painter.setPen(Qt::black);
    for (int i = 0; i < text().size(); ++i) {
        const double left = line.cursorToX(i), right = line.cursorToX(i + 1);
        // In right-to-left text the next cursor position lies to the left, hence the smaller x as
        // the edge and the absolute difference as the width.
        const QRectF character(std::min(left, right), line.y(), std::abs(right - left), line.height());
        QVLog(QVLogLevelDebug, "characterRect: %@", rectString(character));
        painter.drawRect(character);
    }
    QVLog(QVLogLevelDebug, "tsRect: %@", rectString(QRectF(QPointF(), QSizeF(width(), height()))));
}
