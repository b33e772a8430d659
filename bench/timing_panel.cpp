// The timing panel's caret-move measurement on a large document, run from the panel itself
// (its fields and its button) in a fresh process, as a user would run it.
//
//   timing_panel [--megabytes 25] [--moves 2000]
//
// A document of about 25 MB (generated chapters under one root: a wide tree) opens in a
// window shown offscreen at 1200 x 800 with the outline and the messages visible, marked up on
// the main thread. The panel then puts the caret at each of `moves` consecutive positions,
// once from the middle of the document and once from near its end: the first move of each is
// a jump there, and the first jump in a fresh window also completes the view's text (the head
// is shown first): the slowest figure, not the median. A move is timed until the work it
// queued has run (QVTimingPanel.h).
// Goal: ≤ 1 ms a move (median). The ratio printed is the figure over the goal (≤ 1 meets it);
// xmllint's parse of the same file is printed beside it for scale.
#include "BenchSupport.h"
#include "EditorLibraries.h"

#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVTimingPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using QuorvelBench::now;

struct Measure : QuorvelBench::ProcessMeasure {
    double openSeconds = 0;
    QVTimingPanel::Result middle;
    QVTimingPanel::Result end;
};

QVTimingPanel::Result runPanel(QVDocumentWindowController& controller, qint64 from, qint64 moves)
{
    QVTimingPanel* panel = controller.performanceTestsPanel();
    panel->iterationsField()->setText(QStringLiteral("1"));
    panel->fromField()->setText(QString::number(from));
    panel->toField()->setText(QString::number(from + moves - 1));
    return panel->runWithTextView(*controller.textView());
}

void measure(const QString& text, qint64 moves, Measure& m)
{
    QVPreferences::setShowDocumentTree(true);
    QVPreferences::setShowDocumentMessages(true);
    const double start = now();
    QVDocumentWindowController controller(nullptr, false);
    controller.setFileContents(text);
    controller.window()->resize(1200, 800);
    controller.window()->show();
    QCoreApplication::processEvents();
    controller.window()->repaint();
    m.openSeconds = now() - start;
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The menu command shows the panel; its button runs it (here with the fields set first).
    controller.qvTestPerformance(nullptr);
    QCoreApplication::processEvents();
    m.middle = runPanel(controller, text.size() / 2, moves);
    m.end = runPanel(controller, text.size() - moves - 100, moves);
    m.ok = m.middle.moves == quint64(moves) && m.end.moves == quint64(moves);
    controller.window()->hide();
}

}  // namespace

int main(int argc, char** argv)
{
    const QuorvelBench::OffscreenBenchHome home;
    QApplication application(argc, argv);
    QuorvelBench::initializeEditorLibraries();

    QStringList arguments = application.arguments().mid(1);
    const qint64 megabytes = QuorvelBench::takeNumberOption(arguments, QStringLiteral("--megabytes"), 25);
    const qint64 moves = QuorvelBench::takeNumberOption(arguments, QStringLiteral("--moves"), 2000);

    const QByteArray bytes = QuorvelBench::generatedDocument(megabytes * 1048576);
    const QString path = QuorvelBench::writeTemporaryFile(QStringLiteral("timing_panel.xml"), bytes);
    const QString text = QString::fromUtf8(bytes);
    const QuorvelBench::ProcessMeasure reference = QuorvelBench::xmllintNoout(path);
    const Measure m = QuorvelBench::isolated<Measure>([&](Measure& out) { measure(text, moves, out); });
    if (!m.ok) {
        std::printf("the measurement failed\n");
        return 1;
    }
    std::printf("document %.1f MB, xmllint --noout %.3f s, window opened and marked up in %.2f s, peak %.0f MB\n",
                double(bytes.size()) / 1048576.0, reference.seconds, m.openSeconds, m.peakMB);
    const struct {
        const char* name;
        const QVTimingPanel::Result& result;
    } rows[] = {{"middle", m.middle}, {"end", m.end}};
    bool met = true;
    for (const auto& row : rows) {
        // The slowest move is the jump there (in a fresh window the first jump past the loaded
        // head also completes the view's text).
        const double others =
            (row.result.seconds * 1000 - row.result.slowestMilliseconds) / double(row.result.moves - 1);
        std::printf("%-6s %s; mean without the slowest %.3f ms; ratio to the 1 ms goal %.2f\n", row.name,
                    qPrintable(QVTimingPanel::describe(row.result)), others, row.result.medianMilliseconds / 1.0);
        met = met && row.result.medianMilliseconds <= 1.0;
    }
    std::printf(met ? "goal met\n" : "goal missed\n");
    return 0;
}
