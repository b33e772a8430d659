// Where a text field's text sits: its baseline offset (the preferences window lines labels up
// on it) and the rectangle its text covers. A "text field" is any widget that shows a line of
// text (a label or a line edit). Rectangles are in the field's own coordinates with the
// origin at its bottom left, y growing upwards, as the callers compute.
//
// Threads: the main thread.
#pragma once

#include "platform/Rect.h"

class QWidget;

class NSTextFieldExtensions {
public:
    // The distance from the top of a line of the field's font to its baseline (the ascent;
    // no leading).
    static double baselineOffset(const QWidget* field);
    // usedRectFromEdgeDetection; the zero rectangle for no field.
    static platform::Rect usedRect(const QWidget* field);
    // Renders the field (without its window background) into a transparent image of its size
    // and answers the rectangle of the pixels with non-zero alpha: the leftmost and rightmost
    // inked columns xmin..xmax and the top and bottom inked rows ymin..ymax (counted from the
    // top) give origin (xmin, H - ymax - 1) and size (xmax - xmin + 1, ymax - ymin + 1). No
    // ink, or no rows: origin (W, H), size (1, 0).
    static platform::Rect usedRectFromEdgeDetection(const QWidget* field);
    // The rectangle the field's text takes when laid out in its font in a line as wide as the
    // field less 2 points of padding on each side: the first line's natural extent, placed
    // after the padding, from the top of the field.
    static platform::Rect usedRectFromLayoutManagerLineFragmentUsedRect(const QWidget* field);
};
