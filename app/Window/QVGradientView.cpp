#include "app/Window/QVGradientView.h"

#include <QLinearGradient>
#include <QPainter>

QVGradientView::QVGradientView(const QGradientStops& stops, QWidget* parent) : QWidget(parent), m_stops(stops) {}

void QVGradientView::paintEvent(QPaintEvent*)
{
    // Drawn downwards (the platform's angle of 270 degrees): the first stop at the top edge.
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setStops(m_stops);
    painter.fillRect(rect(), gradient);
}
