/*
 * Mirrors rectangles between the two vertical axes by subtracting from the primary screen's bottom
 * edge; without a screen that edge is 0.
 */
#include "app/Shell/QVScreenGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace QVScreenGeometry {

double flipHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect screen = primary->geometry();
    return screen.y() + screen.height();
}

platform::Rect fromQt(const QRect& rect)
{
    return {double(rect.x()), flipHeight() - (rect.y() + rect.height()), double(rect.width()), double(rect.height())};
}

QRect toQt(const platform::Rect& frame)
{
    // The bottom edge and the height are rounded apart, then subtracted. On a screen 1080 high, a
    // frame with y 680 and height 300 gets the top 1080 - 680 - 300 = 100.
    const int height = int(std::lround(frame.height));
    return QRect(int(std::lround(frame.x)), int(std::lround(flipHeight() - frame.y)) - height,
                 int(std::lround(frame.width)), height);
}

platform::Rect frameOfWidget(const QWidget* widget)
{
    return widget ? fromQt(widget->geometry()) : platform::Rect{};
}

void setFrameOfWidget(QWidget* widget, const platform::Rect& frame)
{
    if (widget)
        widget->setGeometry(toQt(frame));
}

}  // namespace QVScreenGeometry
