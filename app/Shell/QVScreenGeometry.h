// Window frames in the stored form of the preferences (origin at the bottom left of the
// primary screen, y up) converted to and from Qt's (origin top left, y down). Every frame the
// shell stores or computes goes through here.
// Main thread only.
#pragma once

#include "platform/Rect.h"

class QWidget;
class QRect;

namespace QVScreenGeometry {

// The height that turns one system into the other: the bottom of the primary screen.
double flipHeight();
platform::Rect fromQt(const QRect& rect);
QRect toQt(const platform::Rect& frame);

platform::Rect frameOfWidget(const QWidget* widget);
void setFrameOfWidget(QWidget* widget, const platform::Rect& frame);

}  // namespace QVScreenGeometry
