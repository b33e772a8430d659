// Times one scroll step (a wheel notch) of a coloured document in its window: the scroll, the
// colours copied into the newly visible text, the line highlight and gutter, and the paint
// (goal: at most 16 ms at 50 MB).
//
//   scroll_step [--megabytes 50] [--steps 60]
//
// The document opens in a window of a fresh process and is marked up on its markup thread
// (not timed). Then, from the middle of the text, each step is a wheel event sent to the
// text, the queued work it causes and a repaint of the text and the gutter; the first step
// (text never shown before) and the median and slowest of the rest are printed, next to the
// same steps of a 1 MB document as the reference.
#include "BenchSupport.h"

#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVGutterView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int MaximumSteps = 200;

struct ScrollMeasure : QuorvelBench::ProcessMeasure {
    double firstMs = 0;
    double medianMs = 0;
    double slowestMs = 0;
    double openSeconds = 0;
    int steps = 0;
    bool coloured = false;
};

void scroll(qint64 megabytes, int steps, bool colour, ScrollMeasure& m)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    QuorvelBench::useTemporaryHome(home.path());
    int argc = 1;
    char name[] = "scroll_step";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QVParser::initialize();
    QVPreferences::sharedPreferences();
    QVXMLConstants::initializeConstants();
    const QString text = QString::fromUtf8(QuorvelBench::generatedDocument(megabytes * 1048576));
    QVDocumentWindowController controller(nullptr, colour);
    controller.setFileContents(text);
    const double open = QuorvelBench::now();
    controller.window()->resize(1000, 800);
    controller.showWindow();
    QVMarkupExchange& markup = *controller.markupExchange();
    while (colour && markup.fullMarkupRequired() && QuorvelBench::now() - open < 900)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    m.openSeconds = QuorvelBench::now() - open;
    m.coloured = colour && !markup.fullMarkupRequired();
    QVTextView& view = *controller.textView();
    view.setSelectedRange(platform::Range{quint64(text.size() / 2), 0});
    view.ensureCursorVisible();
    QCoreApplication::processEvents();
    view.viewport()->repaint();

    std::vector<double> times;
    for (int i = 0; i < std::min(steps, MaximumSteps); ++i) {
        const QPointF point(200, 200);
        const double start = QuorvelBench::now();
        QWheelEvent wheel(point, view.viewport()->mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCoreApplication::sendPostedEvents();
        view.viewport()->repaint();
        controller.gutter()->repaint();
        times.push_back((QuorvelBench::now() - start) * 1000);
    }
    m.steps = int(times.size());
    if (times.empty())
        return;
    m.firstMs = times.front();
    std::vector<double> rest(times.begin() + 1, times.end());
    m.slowestMs = rest.empty() ? 0 : *std::max_element(rest.begin(), rest.end());
    m.medianMs = QuorvelBench::median(rest);
    m.ok = true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace QuorvelBench;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const qint64 megabytes = takeNumberOption(arguments, QStringLiteral("--megabytes"), 50);
    const int steps = int(takeNumberOption(arguments, QStringLiteral("--steps"), 60));
    const ScrollMeasure reference = isolated<ScrollMeasure>([&](ScrollMeasure& m) { scroll(1, steps, false, m); });
    const ScrollMeasure ours = isolated<ScrollMeasure>([&](ScrollMeasure& m) { scroll(megabytes, steps, true, m); });
    if (!reference.ok || !ours.ok) {
        std::fprintf(stderr, "the window could not be opened or scrolled\n");
        return 1;
    }
    std::printf("1 MB (reference): first step %.2f ms, median %.2f ms, slowest %.2f ms\n",
                reference.firstMs, reference.medianMs, reference.slowestMs);
    std::printf("%lld MB, coloured: %s, opened and marked up in %.1f s, peak %.0f MB\n", megabytes,
                ours.coloured ? "yes" : "no", ours.openSeconds, ours.peakMB);
    std::printf("  %d steps: first %.2f ms, median %.2f ms, slowest %.2f ms (goal <= 16 ms)\n", ours.steps,
                ours.firstMs, ours.medianMs, ours.slowestMs);
    if (reference.medianMs > 0)
        std::printf("ratio of the medians: %.2f\n", ours.medianMs / reference.medianMs);
    return 0;
}
