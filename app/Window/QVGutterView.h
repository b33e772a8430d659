// The line-number gutter beside a document's text view: the line numbers of the visible line
// fragments (a bullet on each wrapped continuation), right-aligned on the gutter colour, kept in
// step with the view's scrolling and edits. Its width fits the widest number the text can
// need (at least two digits), measured in the bold editor font, plus 15 points. The rows of the
// selected lines are drawn bold in the highlight colour (a range of the gutter text).
//
// Main thread only.
#pragma once

#include "platform/Colour.h"
#include "platform/Range.h"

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
    // The number of digits the width is made for.
    int digits() const { return m_digits; }
    // Rows that begin inside `range` of the gutter text are highlighted; {NotFound, 0} for none.
    void setHighlightRange(platform::Range range, const QColor& colour);
    platform::Range highlightRange() const { return m_highlightRange; }
    // The same text over a given font and width, for tests that fix both.
    static int widthForDigits(const QFont& font, int digits);

signals:
    // The text of the gutter is a new one (not on every repaint).
    void gutterTextChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int widthForDigits(int digits) const { return widthForDigits(m_font, digits); }

    QPointer<QVTextView> m_textView;
    QColor m_background;
    QColor m_textColour;
    QFont m_font;
    QString m_text;
    float m_yOffset = 0;
    int m_digits = 0;
    bool m_updatePending = false;  // a relayout while the view coloured its visible blocks
    platform::Range m_highlightRange{platform::NotFound, 0};
    QColor m_highlightColour;
};
