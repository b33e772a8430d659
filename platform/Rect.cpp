/*
 * Writes a rectangle as text and reads one back by picking out numbers, whatever stands between
 * them.
 */
#include "platform/Rect.h"

#include "platform/Format.h"

#include <QRegularExpression>
#include <cmath>

namespace platform {

QString stringFromRect(const Rect& r)
{
    // "%g" keeps six significant digits, so 1234.567 is written as 1234.57.
    return format("{{%g, %g}, {%g, %g}}", r.x, r.y, r.width, r.height);
}

Rect rectFromString(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[4] = {0, 0, 0, 0};
    auto it = number.globalMatch(text);
    for (double& value : values) {
        if (!it.hasNext())
            break;
        const double d = it.next().captured().toDouble();
        value = std::isfinite(d) ? d : 0;
    }
    return Rect{values[0], values[1], values[2], values[3]};
}

}  // namespace platform
