// A view that fills itself with a vertical gradient, its first colour at the top.
#pragma once

#include <QGradientStops>
#include <QWidget>

class QVGradientView : public QWidget {
    Q_OBJECT

public:
    QVGradientView(const QGradientStops& stops, QWidget* parent = nullptr);
    const QGradientStops& gradient() const { return m_stops; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGradientStops m_stops;
};
