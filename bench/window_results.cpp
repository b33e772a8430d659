// The document window's results on large trees: what a caret move costs (selected node, XPath
// path, outline selection, gutter highlight), what installing a new tree costs with 50 rows
// tracked as expanded, and how the messages table with 10,000 entries opens and scrolls.
//
//   window_results [--siblings 100000] [--depth 250] [--moves 201] [--repeat 1]
//
// --repeat walks the caret places that many times (for a profiler; the figures are the first
// walk's). QUORVEL_BENCH_STAGES=1 prints the parts of the messages table's opening
// and the walk again with the outline hidden (the text is laid out by then: compare it with
// a --repeat walk, not with the first).
//
// A caret move is timed from setting the selection until the work it queued (the edit
// engine's look at the caret's characters) is done: everything before the next frame but its
// painting. The messages table's opening is the list, the layout and the first paint.
//
// Two generated documents: one root with N sibling elements, and one nested `depth` levels
// (libxml2's default nesting limit is 256) with a few siblings on every level. Each document is
// measured in a child process of its own (a fresh process, as a user meets it), in a window
// shown offscreen at 1200 x 800 with the outline and the messages visible.
// Goals: a caret move ≤ 1 ms (median); a new tree with 50 tracked paths ≤ 50 ms; no messages
// frame over 16 ms. The ratio printed is the figure over its goal (≤ 1 meets it); xmllint's
// parse of the same file is printed beside them for scale.
#include "BenchSupport.h"
#include "EditorLibraries.h"

#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVTableView.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/QVXMLConstants.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using QuorvelBench::now;

int repeatCaretWalk = 1;

struct Measure : QuorvelBench::ProcessMeasure {
    double openSeconds = 0;       // window, first markup and first paint
    double caretMedianMs = 0;
    double caretMaxMs = 0;
    double stepMedianMs = 0;  // the caret moved to the next element, one line or level on
    double stepMaxMs = 0;
    double installMs = 0;         // a new tree with the tracked paths expanded again
    int trackedPaths = 0;
    double messagesOpenMs = 0;    // 10,000 entries listed and painted
    double messagesFrameMaxMs = 0;
};

struct Document {
    QString text;
    std::vector<quint64> carets;  // caret places spread over the document
    std::vector<quint64> steps;  // consecutive elements from the middle on
    std::vector<QVXMLIndexPath> tracked;
};

Document wideDocument(int siblings, int moves)
{
    Document d;
    d.text = QStringLiteral("<r>\n");
    d.text.reserve(siblings * 24);
    const int every = std::max(1, siblings / moves);
    for (int i = 0; i < siblings; ++i) {
        if (i % every == 0)
            d.carets.push_back(quint64(d.text.size() + 5));
        if (i > siblings / 2 && i <= siblings / 2 + moves)
            d.steps.push_back(quint64(d.text.size() + 5));
        d.text += QStringLiteral("<e n=\"%1\">t%1</e>\n").arg(i);
    }
    d.text += QStringLiteral("</r>\n");
    // Rows of the root's children (white space between them is no node).
    for (int k = 0; k < 50; ++k)
        d.tracked.push_back({0, quint64(k * (siblings / 50))});
    return d;
}

Document deepDocument(int depth, int moves)
{
    Document d;
    QVXMLIndexPath path{0};
    for (int level = 0; level < depth; ++level) {
        d.text += QStringLiteral("<s%1><a>x</a><b>y</b>").arg(level % 7);
        if (level > 0)
            path.push_back(2);  // the next level follows <a> and <b>
        // Expanded <a> rows along the way: 50 leaf paths.
        if (level % 5 == 4 && d.tracked.size() < 50) {
            d.tracked.push_back(path);
            d.tracked.back().push_back(0);
        }
    }
    for (int level = depth; level-- > 0;)
        d.text += QStringLiteral("</s%1>").arg(level % 7);
    qsizetype from = 0;
    for (int i = 0; i < moves; ++i) {
        from = d.text.indexOf(QLatin1String("<a>x"), from);
        if (from < 0)
            from = 0;
        d.carets.push_back(quint64(from + 3));
        from += std::max<qsizetype>(1, d.text.size() / (moves * 40));
    }
    for (qsizetype at = d.text.indexOf(QLatin1String("<a>x"), d.text.size() / 3);
         at >= 0 && d.steps.size() < size_t(moves); at = d.text.indexOf(QLatin1String("<a>x"), at + 1))
        d.steps.push_back(quint64(at + 3));
    while (d.tracked.size() < 50)
        d.tracked.push_back(d.tracked.back());
    return d;
}

std::shared_ptr<QVXML> marked(const QString& text)
{
    auto xml = std::make_shared<QVXML>();
    xml->markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    return xml;
}

platform::Error manyMessages(int count)
{
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString text = i % 10 == 0 ? QStringLiteral("Element e content does not follow the DTD, expecting (a | b)*, got ").repeated(3)
                                         : QStringLiteral("No declaration for attribute n of element e");
        list << QVariant::fromValue(platform::Error(QStringLiteral("bench"), i,
                                                    {{platform::LocalizedDescriptionKey, text},
                                                     {QVValidationErrorKeyKind, QStringLiteral("Error")},
                                                     {QVValidationErrorKeyLine, i + 2},
                                                     {QVValidationErrorKeyColumn, 1}}));
    }
    return platform::Error(QStringLiteral("bench"), 0, {{QVValidationErrorKeyErrors, list}});
}

// Everything the window still has to do and draw, done: a step's figure holds its own work,
// not what an earlier step left for the next frame.
void settle(QVDocumentWindowController& controller)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    controller.window()->repaint();
}

void measureDocument(const Document& document, Measure& m)
{
    QVPreferences::setShowDocumentTree(true);
    QVPreferences::setShowDocumentMessages(true);
    const double start = now();
    QVDocumentWindowController controller(nullptr, false);
    controller.setFileContents(document.text);
    controller.window()->resize(1200, 800);
    controller.window()->show();
    QCoreApplication::processEvents();
    controller.window()->repaint();
    m.openSeconds = now() - start;

    // Caret moves: the handlers run in the view's own cursor signals; the work they queue (the
    // edit engine's look at the caret's characters) runs before the next frame, so it counts.
    // The frame's painting does not.
    settle(controller);
    // Step by step, as the arrow keys move it (first: the jumps below leave the caret where
    // the outline expansions that follow expect it).
    std::vector<double> steps;
    for (const quint64 caret : document.steps) {
        const double t = now();
        controller.textView()->setSelectedRange(platform::Range{caret, 0});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        steps.push_back((now() - t) * 1000);
    }
    m.stepMedianMs = steps.empty() ? 0 : QuorvelBench::median(steps);
    m.stepMaxMs = steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end());
    std::vector<double> moves;
    for (const quint64 caret : document.carets) {
        const double t = now();
        controller.textView()->setSelectedRange(platform::Range{caret, 0});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        moves.push_back((now() - t) * 1000);
    }
    m.caretMedianMs = QuorvelBench::median(moves);
    m.caretMaxMs = *std::max_element(moves.begin(), moves.end());
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES")) {
        // The same walk with the outline hidden (over text already laid out).
        controller.setTreeIsVisible(false);
        std::vector<double> hidden;
        for (const quint64 caret : document.carets) {
            const double t = now();
            controller.textView()->setSelectedRange(platform::Range{caret + 1, 0});
            hidden.push_back((now() - t) * 1000);
        }
        std::printf("caret moves with the outline hidden: median %.3f ms\n", QuorvelBench::median(hidden));
        std::fflush(stdout);
        controller.setTreeIsVisible(true);
    }
    for (int again = 1; again < repeatCaretWalk; ++again)
        for (const quint64 caret : document.carets)
            controller.textView()->setSelectedRange(platform::Range{caret, 0});

    // The user's expansions, then a new tree from a full markup (made beforehand: the markup
    // itself is the markup thread's time).
    QVOutlineView* outline = controller.outline();
    for (const QVXMLIndexPath& path : document.tracked) {
        QModelIndex index;
        for (const quint64 step : path) {
            index = controller.XMLDocumentDataSource()->index(int(step), 0, index);
            outline->expand(index);
        }
    }
    m.trackedPaths = int(controller.manuallyExpandedNodes().leafIndexPaths().size());
    // The replaced tree goes to the closing worker, off this thread.
    const auto next = marked(document.text);
    const double t = now();
    controller.setXML(next);
    m.installMs = (now() - t) * 1000;

    // The messages table: 10,000 entries listed and drawn, then paged through (once the replaced
    // tree is freed: a separate step for the user, so its worker does not share the timing).
    QVDocumentCloser::waitUntilClosed();
    controller.setMessagesHeight(300);
    settle(controller);
    const platform::Error messages = manyMessages(10000);
    QVTableView* table = controller.messagesTable();
    const double open = now();
    controller.setErrors(messages);
    const double t1 = now();
    QCoreApplication::processEvents();
    const double t2 = now();
    table->viewport()->repaint();
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES"))
        std::printf("messages: list %.1f ms, layout %.1f ms, paint %.1f ms\n", (t1 - open) * 1000, (t2 - t1) * 1000,
                    (now() - t2) * 1000), std::fflush(stdout);
    // The opening is a frame of its own: its time counts against the frame goal too.
    m.messagesOpenMs = (now() - open) * 1000;
    m.messagesFrameMaxMs = m.messagesOpenMs;
    QScrollBar* bar = table->verticalScrollBar();
    for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
        const double frame = now();
        bar->setValue(bar->value() + bar->pageStep());
        const double scrolled = now();
        table->viewport()->repaint();
        const double ms = (now() - frame) * 1000;
        if (ms > 8 && qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES"))
            std::printf("messages: frame %d took %.1f ms (scroll %.1f ms)\n", step, ms, (scrolled - frame) * 1000),
                std::fflush(stdout);
        m.messagesFrameMaxMs = std::max(m.messagesFrameMaxMs, ms);
    }
    m.ok = true;
    controller.window()->hide();
}

}  // namespace

int main(int argc, char** argv)
{
    const QuorvelBench::OffscreenBenchHome home;
    QApplication application(argc, argv);
    QuorvelBench::initializeEditorLibraries();

    QStringList arguments = application.arguments().mid(1);
    const int siblings = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--siblings"), 100000));
    const int depth = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--depth"), 250));
    const int moves = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--moves"), 201));
    repeatCaretWalk = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--repeat"), 1));

    struct Case {
        const char* name;
        Document document;
    };
    const Case cases[] = {
        {"wide", wideDocument(siblings, moves)},
        {"deep", deepDocument(depth, moves)},
    };
    std::printf("%-5s %9s %10s %9s %9s %8s %9s %9s %9s %10s\n", "doc", "size MB", "xmllint s", "open s", "caret ms",
                "max ms", "tree ms", "msgs ms", "frame ms", "peak MB");
    bool met = true;
    for (const Case& c : cases) {
        const QString path = QuorvelBench::writeTemporaryFile(QStringLiteral("window_results_%1.xml").arg(c.name),
                                                              c.document.text.toUtf8());
        const QuorvelBench::ProcessMeasure reference = QuorvelBench::xmllintNoout(path);
        const Measure m = QuorvelBench::isolated<Measure>([&](Measure& out) { measureDocument(c.document, out); });
        if (!m.ok) {
            std::printf("%-5s failed\n", c.name);
            met = false;
            continue;
        }
        std::printf("%-5s %9.2f %10.3f %9.2f %9.3f %8.2f %9.1f %9.1f %9.2f %10.1f\n", c.name,
                    double(c.document.text.toUtf8().size()) / 1048576.0, reference.seconds, m.openSeconds,
                    m.caretMedianMs, m.caretMaxMs, m.installMs, m.messagesOpenMs, m.messagesFrameMaxMs, m.peakMB);
        std::printf("      caret stepping to the next element: median %.3f ms, max %.2f ms\n", m.stepMedianMs,
                    m.stepMaxMs);
        std::printf(
            "      ratios to the goals: caret median %.2f, stepping %.2f (1 ms), tree with %d tracked paths %.2f (50 ms), "
            "messages slowest frame (opening included) %.2f (16 ms)\n",
            m.caretMedianMs / 1.0, m.stepMedianMs / 1.0, m.trackedPaths, m.installMs / 50.0,
            m.messagesFrameMaxMs / 16.0);
        met = met && m.caretMedianMs <= 1.0 && m.stepMedianMs <= 1.0 && m.installMs <= 50.0
            && m.messagesFrameMaxMs <= 16.0;
    }
    std::printf(met ? "all goals met\n" : "some goals missed\n");
    return 0;
}
