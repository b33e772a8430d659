// The one converter between the placement formulas' coordinates and Qt's. The formulas of the
// window code (cascade, panels, content swaps) count screen points from the bottom-left corner
// of the primary screen with y growing upwards, and a frame's origin is its bottom-left
// corner; Qt counts from the top-left with y growing downwards. A window's frame is its
// frame geometry (title bar and borders included), as the formulas mean.
//
// Main thread only.
#pragma once

#include "platform/Rect.h"

#include <QPointF>
#include <QRect>

class QScreen;
class QWidget;

namespace QVCoordinates {

// The height of the primary screen's whole area, about which y is mirrored.
double primaryScreenHeight();

// Bottom-left based rect ↔ Qt rect.
platform::Rect rectFromQt(const QRectF& rect);
QRectF qtRectFromRect(const platform::Rect& rect);
// A point: its y mirrored (the top-left corner of a window in one system is not a frame's
// origin in the other: convert rects where origins matter).
QPointF pointFromQt(const QPointF& point);
QPointF qtPointFromPoint(const QPointF& point);

// The window's frame (title bar included) in bottom-left coordinates.
platform::Rect frameOfWindow(const QWidget* window);
// Moves and sizes the window so that its frame is `frame`.
void setFrameOfWindow(QWidget* window, const platform::Rect& frame);

// The visible frame (without panels and docks) of the screen the window is on, else of the
// primary screen; the zero rect when there is no screen.
platform::Rect visibleFrameOfScreenOfWindow(const QWidget* window);
platform::Rect visibleFrameOfScreen(const QScreen* screen);

}  // namespace QVCoordinates
