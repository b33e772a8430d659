// The timing panel of a document window: how fast the window follows caret moves (cursor
// location, XPath path, outline, gutter). It puts the caret at every position from From to To,
// Iterations times, and reports what a move cost.
//
// A move is timed from setting the selection until the work it queued (the window's and the
// edit engine's posted calls) has run: what a user waits for before the next frame, without
// the painting.
//
// Main thread only.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVTextView;

class QVTimingPanel : public QWidget {
    Q_OBJECT

public:
    struct Result {
        quint64 iterations = 0;
        quint64 moves = 0;  // all iterations together
        double seconds = 0;
        double medianMilliseconds = 0;  // to 0.01 ms
        double slowestMilliseconds = 0;
    };

    explicit QVTimingPanel(QWidget* parent = nullptr);

    QLineEdit* iterationsField() const { return m_iterationsTextField; }
    QLineEdit* fromField() const { return m_fromTextField; }
    QLineEdit* toField() const { return m_toTextField; }
    QPushButton* runButton() const { return m_runButton; }
    QLabel* resultLabel() const { return m_resultLabel; }

    // Runs the measurement with the fields' values and shows its result in the panel.
    Result runWithTextView(QVTextView& textView);
    // The measurement: N times (logging "iterations: %d" with the iterations still to come),
    // the caret at every position from `from` to `to` in turn. A negative `to` means the
    // text's length, a larger one is cut to it; `from` is kept within the text. Nothing for N
    // below 1 or `from` past `to`.
    static Result measureCaretMoves(QVTextView& textView, qint64 iterations, qint64 from, qint64 to);
    // "N caret moves in S s: M ms a move (median), X ms the slowest".
    static QString describe(const Result& result);

private:
    QLineEdit* m_iterationsTextField = nullptr;
    QLineEdit* m_fromTextField = nullptr;
    QLineEdit* m_toTextField = nullptr;
    QPushButton* m_runButton = nullptr;
    QLabel* m_resultLabel = nullptr;
};
