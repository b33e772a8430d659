/*
 * Hands the base view one shared list of stops, built on the first call and kept until the process
 * ends.
 */
#include "app/Window/QVHeaderView.h"

QVHeaderView::QVHeaderView(QWidget* parent) : QVGradientView(headerGradient(), parent) {}

const QGradientStops& QVHeaderView::headerGradient()
{
    static const QGradientStops stops = {{0.0, QColor::fromRgbF(254 / 255.0f, 254 / 255.0f, 254 / 255.0f)},
                                         {1.0, QColor::fromRgbF(209 / 255.0f, 209 / 255.0f, 209 / 255.0f)}};
    return stops;
}
