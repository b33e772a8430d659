// The strip above a pane (outline, document, messages): the headers' one gradient, from grey
// 254/255 at the top to grey 209/255 at the bottom, both opaque.
#pragma once

#include "app/Window/QVGradientView.h"

class QVHeaderView : public QVGradientView {
    Q_OBJECT

public:
    explicit QVHeaderView(QWidget* parent = nullptr);
    static const QGradientStops& headerGradient();
};
