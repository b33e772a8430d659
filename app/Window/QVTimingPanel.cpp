/*
 * Walks a text view's caret through a range of positions and reduces the times of the moves to a
 * median and a maximum. runWithTextView turns the fields' text into numbers, passes them to the
 * static measureCaretMoves and shows what describe makes of the result. The measurement uses no
 * panel state and blocks its caller until the last move is done.
 */
#include "app/Window/QVTimingPanel.h"

#include "QVServices/QVSLog.h"
#include "app/Editor/QVTextView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Move times are counted in 10 µs steps up to one second (the last step holds the slower
// ones): the median of millions of moves without keeping each.
constexpr qint64 StepNanoseconds = 10000;
constexpr qsizetype Steps = 100000;

}  // namespace

QVTimingPanel::QVTimingPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("_performanceTestsPanel"));
    setWindowTitle(QStringLiteral("Timing"));
    auto* form = new QFormLayout;
    m_iterationsTextField = new QLineEdit(QStringLiteral("1"), this);
    m_iterationsTextField->setObjectName(QStringLiteral("_iterationsTextField"));
    m_fromTextField = new QLineEdit(QStringLiteral("0"), this);
    m_fromTextField->setObjectName(QStringLiteral("_fromTextField"));
    m_toTextField = new QLineEdit(QStringLiteral("-1"), this);
    m_toTextField->setObjectName(QStringLiteral("_toTextField"));
    form->addRow(QStringLiteral("Iterations:"), m_iterationsTextField);
    form->addRow(QStringLiteral("From:"), m_fromTextField);
    form->addRow(QStringLiteral("To:"), m_toTextField);
    m_runButton = new QPushButton(QStringLiteral("Run"), this);
    m_resultLabel = new QLabel(this);
    m_resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_runButton);
    column->addWidget(m_resultLabel);
}

QVTimingPanel::Result QVTimingPanel::runWithTextView(QVTextView& textView)
{
    // A field that holds no whole number reads as 0: cleared iterations give an empty result, and
    // a cleared To means position 0, not the text's end as -1 does.
    const Result result =
        measureCaretMoves(textView, m_iterationsTextField->text().trimmed().toLongLong(),
                          m_fromTextField->text().trimmed().toLongLong(), m_toTextField->text().trimmed().toLongLong());
    m_resultLabel->setText(describe(result));
    return result;
}

QVTimingPanel::Result QVTimingPanel::measureCaretMoves(QVTextView& textView, qint64 iterations, qint64 from, qint64 to)
{
    Result result;
    const qint64 length = qint64(textView.textStorage().length());
    // For a text of 10 characters, -1 becomes 10, the place after the last one. Both ends count,
    // so 0 to 10 is 11 moves an iteration, and an empty text still has one.
    if (to < 0 || to > length)
        to = length;
    from = std::clamp<qint64>(from, 0, length);
    if (iterations < 1 || from > to)
        return result;

    std::vector<quint32> counts(Steps, 0);
    qint64 slowest = 0;
    QElapsedTimer total;
    total.start();
    for (qint64 i = 0; i < iterations; ++i) {
        QVLogFunction(QVLogLevelInformation, "iterations: %d", int(iterations - i - 1));
        for (qint64 at = from; at <= to; ++at) {
            QElapsedTimer move;
            move.start();
            textView.setSelectedRange(platform::Range{quint64(at), 0});
            // Runs the queued calls inside the timed span; without this the clock would cover the
            // selection change alone. Events of other kinds stay queued.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            const qint64 ns = move.nsecsElapsed();
            slowest = std::max(slowest, ns);
            // The cap keeps the index inside the vector: 1.5 s would be step 150000 and is counted
            // in 99999. The slowest time is kept apart, so it is not cut.
            ++counts[std::min<qsizetype>(ns / StepNanoseconds, Steps - 1)];
        }
    }
    result.seconds = double(total.nsecsElapsed()) / 1e9;
    result.iterations = quint64(iterations);
    result.moves = quint64(iterations) * quint64(to - from + 1);
    result.slowestMilliseconds = double(slowest) / 1e6;
    quint64 seen = 0;
    for (qsizetype step = 0; step < Steps; ++step) {
        seen += counts[size_t(step)];
        // Stops at the first step by which half the moves are seen. With 5 moves, 3 in step 12 and
        // 2 in step 40, seen is 3 at step 12 and 6 >= 5, giving 12.5 * 10 µs = 0.125 ms.
        if (seen * 2 >= result.moves) {
            // The middle of the step.
            result.medianMilliseconds = (double(step) + 0.5) * double(StepNanoseconds) / 1e6;
            break;
        }
    }
    return result;
}

QString QVTimingPanel::describe(const Result& result)
{
    return QStringLiteral("%1 caret moves in %2 s: %3 ms a move (median), %4 ms the slowest")
        .arg(result.moves)
        .arg(result.seconds, 0, 'f', 3)
        .arg(result.medianMilliseconds, 0, 'f', 3)
        .arg(result.slowestMilliseconds, 0, 'f', 3);
}
