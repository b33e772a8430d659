// One document search step in a window on a 25 MB document, as a user waits for it: the
// field's Return (or Shift+Return) to the match selected, scrolled to and drawn, once, in a
// fresh process.
//
//   search [--megabytes 25] [--pairs 3] [--only K]
//
// The document is one root with elements of text and attributes (a flat tree: the outline
// row and the path of a far node cost the most there). A unique needle lies 90 % of the way
// in, twice on neighbouring lines (forward steps start at 0; the "next match" step is the
// Return after that, warm), and a second one 10 % in (backward steps start at the end). The
// filtered step looks for a word that 10,000 text nodes hold, with only attributes allowed;
// the one attribute holding it comes last.
//
// Each step runs in a child process of its own, after the window has opened, loaded the
// whole text into the view (idle slices, as while a user types the string) and installed the
// markup thread's result, none of it timed; the "view still loading" row steps before the slices have run.
// "ours" is the step until the match is drawn; "settled" adds the turn of the event loop
// after it, where the line and column, the path and the outline follow the caret.
// The reference is grep on the same file (one fresh process, -c -i, -F for plain strings, -E
// for the pattern), run alternately with ours; medians of `pairs` runs.
// Goal: a plain step ≤ 20 ms both ways (the ratio to it printed); the others are reported.
#include "BenchSupport.h"
#include "EditorLibraries.h"

#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVTextSearch.h"
#include "platform/text/TextBuffer.h"

#include "QVXML/QVXMLConstants.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using QuorvelBench::now;

// Forward steps look for the first, which lies 90 % in (twice); backward steps for the second,
// 10 % in.
const QString Needle = QStringLiteral("QuorvelNeedleWord");
const QString BackNeedle = QStringLiteral("QuorvelBackNeedleWord");
const QString Filtered = QStringLiteral("zqxword");

// `megabytes` of elements; the needle 10 % and 90 % in, `Filtered` in 10,000 texts and one
// attribute after them.
QString benchDocument(qint64 megabytes)
{
    const qint64 units = megabytes * 1024 * 1024;
    QString text = QStringLiteral("<root>\n");
    text.reserve(units + 1024);
    const qint64 lines = units / 58;  // about 58 units a line
    const qint64 filteredEvery = std::max<qint64>(1, lines / 10000);
    int filtered = 0;
    for (qint64 i = 0; i < lines; ++i) {
        if (i == lines / 10)
            text += QStringLiteral("<p>") + BackNeedle + QStringLiteral("</p>\n");
        if (i == lines * 9 / 10)
            text += QStringLiteral("<p>") + Needle + QStringLiteral("</p>\n<p>") + Needle + QStringLiteral("</p>\n");
        const bool withWord = i % filteredEvery == 0 && filtered < 10000;
        filtered += withWord;
        text += QStringLiteral("<e n=\"%1\" kind=\"Plain\">Some text of line %1%2</e>\n")
                    .arg(i)
                    .arg(withWord ? QStringLiteral(" ") + Filtered : QString());
    }
    text += QStringLiteral("<last at=\"") + Filtered + QStringLiteral("\"/>\n</root>\n");
    return text;
}

// QUORVEL_BENCH_PERF_CTL and _ACK: the control and acknowledgement FIFOs of
// `perf record -D -1 --control fifo:CTL,ACK`, so that a profile holds the step and what
// settles after it, not the opening of the window.
void perfControl(const char* command)
{
    const QByteArray control = qgetenv("QUORVEL_BENCH_PERF_CTL");
    if (control.isEmpty())
        return;
    const int out = ::open(control.constData(), O_WRONLY);
    if (out < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(out, command, std::strlen(command));
    ::close(out);
    const QByteArray acknowledgement = qgetenv("QUORVEL_BENCH_PERF_ACK");
    if (const int in = acknowledgement.isEmpty() ? -1 : ::open(acknowledgement.constData(), O_RDONLY); in >= 0) {
        char reply[8];
        [[maybe_unused]] const ssize_t read = ::read(in, reply, sizeof reply);
        ::close(in);
    }
}

enum class Step { PlainForwards, PlainBackwards, RegexForwards, RegexBackwards, Filtered, NextMatch, WhileLoading };

struct Measure : QuorvelBench::ProcessMeasure {
    double stepMs = 0;
    double settledMs = 0;  // the step and the next turn of the event loop
    double coreMs = 0;  // the same search alone, after the step (no selection, no messages)
    qint64 found = -1;
};

void measureStep(const QString& text, Step step, Measure& m)
{
    // QUORVEL_BENCH_NO_OUTLINE=1: the outline hidden (its share of showing a match).
    QVPreferences::setShowDocumentTree(!qEnvironmentVariableIsSet("QUORVEL_BENCH_NO_OUTLINE"));
    // QUORVEL_BENCH_SYNCHRONOUS_MARKUP=1: the text marked up on this thread instead of by the
    // markup thread (whose result comes with the positions of long sibling lists, as a user's).
    // The step on a view still loading marks up on this thread: waiting for the markup thread
    // would let the view's slices run.
    const bool synchronous =
        qEnvironmentVariableIsSet("QUORVEL_BENCH_SYNCHRONOUS_MARKUP") || step == Step::WhileLoading;
    QVDocumentWindowController controller(nullptr, !synchronous);
    controller.setFileContents(text);
    controller.window()->resize(1200, 800);
    controller.window()->show();
    QCoreApplication::processEvents();
    if (step != Step::WhileLoading)
        while (!controller.textView()->isTextLoaded())
            QCoreApplication::processEvents();
    if (synchronous) {
        controller.markupDocumentSynchronously();
    } else {
        while (controller.markupExchange()->fullMarkupRequired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }
    const bool regex = step == Step::RegexForwards || step == Step::RegexBackwards;
    const bool backwards = step == Step::PlainBackwards || step == Step::RegexBackwards;
    controller.setSearchUsesRegex(regex);
    controller.setSearchFilterMask(step == Step::Filtered ? QVSearchFilter::Attributes : QVSearchFilter::All);
    const quint64 length = controller.textView()->textStorage().length();
    controller.textView()->setSelectedRange(platform::Range{backwards ? length : 0, 0});
    controller.searchField()->setFocus();
    controller.resetSearch(false);
    // The caret is on no match: keys would start a new search, as Return does.
    const QString& word = backwards ? BackNeedle : Needle;
    const QString string = step == Step::Filtered ? Filtered
        : regex                                   ? QString(word).replace(QStringLiteral("Word"), QStringLiteral("[W]ord"))
                                                  : word.toLower();
    controller.searchField()->setText(string);
    QCoreApplication::processEvents();
    // Return, or Shift+Return (a key of the field asking for a step backwards).
    QVSearchKeyEvent shiftReturn(QStringLiteral("S"));
    QObject* sender = backwards ? static_cast<QObject*>(&shiftReturn) : controller.searchField();
    if (step == Step::NextMatch) {
        controller.qvSearch(sender);
        QCoreApplication::processEvents();
    }
    perfControl("enable\n");
    const double start = now();
    controller.qvSearch(sender);
    m.stepMs = (now() - start) * 1000;
    // QUORVEL_BENCH_PERF_STEP_ONLY=1: the profile holds the step alone, not what settles after it.
    const bool stepOnly = qEnvironmentVariableIsSet("QUORVEL_BENCH_PERF_STEP_ONLY");
    if (stepOnly)
        perfControl("disable\n");
    QCoreApplication::processEvents();
    m.settledMs = (now() - start) * 1000;
    if (!stepOnly)
        perfControl("disable\n");
    const platform::Range found = controller.textView()->selectedRange();
    m.found = found.isNotFound() ? -1 : qint64(found.location);
    m.ok = found.length > 0;
    const platform::TextBuffer& buffer = controller.textView()->textStorage().string();
    const double core = now();
    if (step == Step::Filtered)
        controller.searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFromUsingFilter(
            string, buffer, false, true, false, true, 0, controller.searchFilter());
    else if (regex)
        QVTextSearch::rangeOfRegularExpression(string, buffer, backwards ? length : 0, backwards, true);
    else
        QVTextSearch::rangeOfString(string, buffer, backwards ? length : 0, backwards, true);
    m.coreMs = (now() - core) * 1000;
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES")) {
        // The parts of showing a match, again: selection, scrolling, painting.
        controller.textView()->setSelectedRange(platform::Range{length / 2, 0});
        const double t0 = now();
        controller.textView()->setSelectedRange(found);
        const double t1 = now();
        controller.textView()->ensureCursorVisible();
        const double t2 = now();
        controller.textView()->viewport()->repaint();
        const double t3 = now();
        std::printf("  select %.1f ms, scroll %.1f ms, paint %.1f ms\n", (t1 - t0) * 1000, (t2 - t1) * 1000,
                    (t3 - t2) * 1000);
        std::fflush(stdout);
    }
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
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--pairs"), 3));
    // --only K: the K-th step alone (1 to 7), for a profiler.
    const int only = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--only"), 0));

    const QString text = benchDocument(megabytes);
    const QString path = QuorvelBench::writeTemporaryFile(QStringLiteral("search_bench.xml"), text.toUtf8());
    struct Case {
        const char* name;
        Step step;
        QStringList grep;
        double goalMs;  // 0: reported only
    };
    const Case cases[] = {
        {"plain forwards", Step::PlainForwards, {"-c", "-i", "-F", Needle.toLower(), path}, 20},
        {"plain backwards", Step::PlainBackwards, {"-c", "-i", "-F", BackNeedle.toLower(), path}, 20},
        {"regex forwards", Step::RegexForwards, {"-c", "-i", "-E", "QuorvelNeedle[W]ord", path}, 0},
        {"regex backwards", Step::RegexBackwards, {"-c", "-i", "-E", "QuorvelBackNeedle[W]ord", path}, 0},
        {"filtered, 10,000 rejected", Step::Filtered, {"-c", "-i", "-F", Filtered, path}, 0},
        {"plain forwards, next match", Step::NextMatch, {"-c", "-i", "-F", Needle.toLower(), path}, 20},
        {"plain forwards, view loading", Step::WhileLoading, {"-c", "-i", "-F", Needle.toLower(), path}, 0},
    };
    std::printf("document %.1f MB (%lld UTF-16 units); medians of %d fresh runs\n",
                double(text.toUtf8().size()) / 1048576.0, qint64(text.size()), pairs);
    std::printf("%-30s %9s %9s %9s %9s %8s %9s %s\n", "step", "ours ms", "settled", "core ms", "grep ms", "ratio",
                "found at", "goal (step)");
    bool met = true;
    for (const Case& c : cases) {
        if (only > 0 && &c != &cases[only - 1])
            continue;
        std::vector<double> ours;
        std::vector<double> settled;
        std::vector<double> cores;
        std::vector<double> reference;
        qint64 found = -1;
        bool ok = true;
        for (int i = 0; i < pairs; ++i) {
            reference.push_back(QuorvelBench::command(QStringLiteral("grep"), c.grep).seconds * 1000);
            const Measure m =
                QuorvelBench::isolated<Measure>([&](Measure& out) { measureStep(text, c.step, out); });
            ok = ok && m.ok;
            found = m.found;
            ours.push_back(m.stepMs);
            settled.push_back(m.settledMs);
            cores.push_back(m.coreMs);
        }
        const double oursMs = QuorvelBench::median(ours);
        const double grepMs = QuorvelBench::median(reference);
        std::printf("%-30s %9.2f %9.2f %9.2f %9.2f %8.2f %9lld ", c.name, oursMs, QuorvelBench::median(settled),
                    QuorvelBench::median(cores), grepMs, oursMs / grepMs, found);
        if (c.goalMs > 0) {
            std::printf("%.2f of %.0f ms\n", oursMs / c.goalMs, c.goalMs);
            met = met && oursMs <= c.goalMs;
        } else {
            std::printf("-\n");
        }
        if (!ok) {
            std::printf("  (no match selected)\n");
            met = false;
        }
    }
    std::printf(met ? "goals met\n" : "some goals missed\n");
    return 0;
}
