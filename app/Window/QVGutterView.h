// The line-number gutter beside a document's text view: the line numbers of the visible line
// fragments (a bullet on each wrapped continuation), right-aligned on the gutter colour, kept in
// step with the view's scrolling and edits. Its width fits the widest number the text can
// need, measured in the bold editor font, plus 15 points.
//
// Main thread only.
#pragma once

#include "platform/Colour.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

class QVTextView;

class QVGutterView : public QWidget {
    Q_OBJECT

public:
    QVGutterView(QVTextView* textView, QWidget* parent = nullptr);

    void setColours(const platform::Colour& background, const platform::Colour& text);
    // The numbers' font; the width is measured in its bold form.
    void setGutterFont(const QFont& font);
    // The text shown now, one line per visible fragment.
    const QString& gutterText() const { return m_text; }
    // Recomputes the text and, when the number of digits changed, the width.
    void updateLineNumbers();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int widthForDigits(int digits) const;

    QPointer<QVTextView> m_textView;
    QColor m_background;
    QColor m_textColour;
    QFont m_font;
    QString m_text;
    float m_yOffset = 0;
    int m_digits = 0;
};
