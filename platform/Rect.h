// A rectangle in window coordinates, and its text in the platform's notation.
#pragma once

#include <QString>

namespace platform {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr bool isZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// "{{x, y}, {width, height}}", each number printed with "%g".
QString stringFromRect(const Rect& r);
// Reads the first four numbers of the text in order; a missing number reads as 0, so text
// without numbers gives the zero rectangle.
Rect rectFromString(const QString& text);

}  // namespace platform
