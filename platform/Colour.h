// A colour as four floating-point components in the generic RGB space. Kept as doubles so
// that stored texts ("%f %f %f %f") read back and print exactly; QColor would round them.
#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

namespace platform {

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Colour rgba(double r, double g, double b, double a = 1) { return Colour{r, g, b, a}; }
    static constexpr Colour white() { return {1, 1, 1, 1}; }
    static constexpr Colour black() { return {0, 0, 0, 1}; }
    static constexpr Colour gray() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr Colour lightGray() { return {2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1}; }
    static constexpr Colour orange() { return {1, 0.5, 0, 1}; }
    // The selection highlight of controls.
    static constexpr Colour controlHighlight() { return {0.709804, 0.835294, 1.0, 1}; }
    // The default colour of text.
    static constexpr Colour textColour() { return {0, 0, 0, 1}; }

    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
    // "r g b a" with "%f", as stored in preferences.
    QString description() const;

    friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::Colour)
