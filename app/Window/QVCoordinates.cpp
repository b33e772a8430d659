/*
 * Converts by mirroring y about the bottom edge of the primary screen, which is read again at each
 * call. The same formula serves both directions, since mirroring twice gives back the start.
 * Window frames pass through these conversions, with the borders taken off when a frame is set.
 */
#include "app/Window/QVCoordinates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace QVCoordinates {

double primaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() + screen->geometry().y() : 0;
}

platform::Rect rectFromQt(const QRectF& rect)
{
    // The height is subtracted as well because the origin changes from the top edge to the bottom
    // one: on a screen 1080 high, Qt y 100 with height 300 becomes 1080 - 100 - 300 = 680.
    return platform::Rect{rect.x(), primaryScreenHeight() - rect.y() - rect.height(), rect.width(), rect.height()};
}

QRectF qtRectFromRect(const platform::Rect& rect)
{
    return QRectF(rect.x, primaryScreenHeight() - rect.y - rect.height, rect.width, rect.height);
}

QPointF pointFromQt(const QPointF& point)
{
    return QPointF(point.x(), primaryScreenHeight() - point.y());
}

QPointF qtPointFromPoint(const QPointF& point)
{
    return QPointF(point.x(), primaryScreenHeight() - point.y());
}

platform::Rect frameOfWindow(const QWidget* window)
{
    return rectFromQt(window->frameGeometry());
}

void setFrameOfWindow(QWidget* window, const platform::Rect& frame)
{
    const QRect target = qtRectFromRect(frame).toRect();
    // The frame's borders are the window manager's: the client area is the frame less them.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const int extraWidth = outer.width() - inner.width();
    const int extraHeight = outer.height() - inner.height();
    // resize() takes the client size but move() places the frame's corner, so only the size is
    // corrected. With borders adding 2 by 30, a frame of 800 by 600 gives a client area of 798 by
    // 570.
    window->resize(std::max(target.width() - extraWidth, 0), std::max(target.height() - extraHeight, 0));
    window->move(target.topLeft());
}

platform::Rect visibleFrameOfScreen(const QScreen* screen)
{
    return screen ? rectFromQt(screen->availableGeometry()) : platform::Rect{};
}

platform::Rect visibleFrameOfScreenOfWindow(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    return visibleFrameOfScreen(screen ? screen : QGuiApplication::primaryScreen());
}

}  // namespace QVCoordinates
