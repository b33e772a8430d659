// A text field that can draw, over itself, outlines of where its text lies: a developer aid
// for lining fields up. With outlines on, it strokes its frame in red, the text's bounding
// rectangle in green, its used rectangle in blue and each character's rectangle in black,
// logging each ("frame: %@; bounds: %@", "boundingRect: %@", "usedRect: %@",
// "characterRect: %@", "lineFragmentUsedRect: %@", "tsRect: %@"). Off by default.
//
// Threads: the main thread.
#pragma once

#include <QLineEdit>

class QVTextField : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    bool drawsOutlines() const { return m_drawsOutlines; }
    void setDrawsOutlines(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawRectWithTextFieldOutlines(QPainter& painter);
    void drawRectWithTextOutlines(QPainter& painter);

    bool m_drawsOutlines = false;
};
