// Keystroke latency in a real document window: from the key event to the updated node tree
// and the painted colours, in the middle of large documents, each size in a fresh process.
//
//   keystroke [--sizes 1,10,50] [--letters 201] [--brackets 5] [--idle-wait 300] [--crlf] [--full-repaint] [--blocks]
//
// For each size (MB) of generated document a child process opens a document window (markup
// thread on), waits for the first markup, scrolls to a word in the middle and then:
// - types a letter into the word and removes it again, --letters times: measured from the
//   key event through the edit hook (the fragment re-parsed and merged), the queued colouring
//   of the visible text and the paint of what the key changed (posted update requests; with
//   --full-repaint also a synchronous repaint of the whole view, as earlier figures had it);
// - types a "<" there and removes it, --brackets times: the keystroke itself is measured the
//   same way; since a "<" in text makes a fragment that runs to the end of the text, it goes
//   to the background, measured from the key event to the applied markup reply.
// Throughout, a 1 ms timer records the longest time the main thread's event loop did not
// turn (goal: at most 16 ms at 50 MB, the reply's installation included).
// Reported: median and 99th percentile per kind, the share of letters handled without a full
// markup, the peak memory, and the 50/1 MB ratio of the letter medians (goals: at most 1 ms
// median at 10 MB; ratio at most 1.5). There is no reference tool for a keystroke; the time
// of `xmllint --noout` on the same file is printed for scale against the background markup.
#include "BenchSupport.h"

#include "QVXML/Model/QVXMLLeanTree.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentEditHook.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using QuorvelBench::now;
using platform::Range;

int letterCount = 201;
int bracketCount = 5;
double idleWaitSeconds = 300;
bool fullRepaint = false;

struct Measure : QuorvelBench::ProcessMeasure {
    double megabytes = 0;
    double openSeconds = 0;
    double letterMedianMs = 0, letterP99Ms = 0;
    double letterEditMedianMs = 0, letterPaintMedianMs = 0;  // the key event to the updated tree; then colouring and paint
    double bracketMedianMs = 0, bracketP99Ms = 0;
    double replyMedianMs = 0, replyMaxMs = 0;
    double longestStallTypingMs = 0, longestStallReplyMs = 0;
    double handledShare = 0;
    quint64 treesBuilt = 0;  // platform trees built in the child (the markup thread's and the window's)
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The longest gap between two turns of the event loop, seen by a 1 ms timer.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double t = now();
            if (m_last > 0)
                record(t - m_last, m_last);
            m_last = t;
        });
        m_timer.start();
    }
    void restart()
    {
        m_last = 0;
        m_longest = 0;
        m_phaseStart = now();
    }
    // A step measured by hand (a synchronous keystroke) counts as a stall too.
    void note(double seconds) { record(seconds, now() - seconds); }
    double longestMs() const { return m_longest * 1000; }
    // With --blocks, each block over 16 ms goes to stderr as it is seen: how long, and when it
    // began, to be matched with a profile (`perf record -k CLOCK_MONOTONIC` shares the clock).
    static inline bool reportBlocks = false;

private:
    void record(double seconds, double began)
    {
        m_longest = std::max(m_longest, seconds);
        if (reportBlocks && seconds > 0.016)
            std::fprintf(stderr, "  block of %.1f ms at %.3f s into the phase (steady clock %.3f s)\n", seconds * 1000,
                         began - m_phaseStart, began);
    }

    QTimer m_timer;
    double m_last = 0, m_longest = 0, m_phaseStart = now();
};

quint64 middleOfAWord(const QString& text)
{
    for (qsizetype i = text.indexOf(u'>', text.size() / 2); i >= 0 && i + 3 < text.size();
         i = text.indexOf(u'>', i + 1)) {
        if (text[i + 1].isLetter() && text[i + 2].isLetter())
            return quint64(i + 2);
    }
    return quint64(text.size() / 2);
}

void sendKey(QWidget* view, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
}

bool waitFor(QVMarkupExchange& markup, StallWatch& watch, double timeout)
{
    const double start = now();
    while (markup.fullMarkupRequired() && now() - start < timeout) {
        const double before = now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watch.note(now() - before);
    }
    return !markup.fullMarkupRequired();
}

void measure(const QByteArray& bytes, Measure& m)
{
    m.megabytes = double(bytes.size()) / 1048576.0;
    const QString text = QString::fromUtf8(bytes);
    QVParser::initialize();
    QVPreferences::sharedPreferences();
    QVXMLConstants::initializeConstants();
    QVDocumentWindowController controller(nullptr, true);
    controller.setFileContents(text);
    double start = now();
    controller.showWindow();
    QVMarkupExchange& markup = *controller.markupExchange();
    StallWatch watch;
    if (!waitFor(markup, watch, 600))
        return;
    // Opened means the whole text is in the view too: an edit made while a large text still
    // loads into the view loads the rest at once (measured by the open, not by a keystroke).
    QVTextView& view = *controller.textView();
    while (!view.changePoint().isViewComplete() && now() - start < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    m.openSeconds = now() - start;
    const quint64 at = middleOfAWord(text);
    view.setSelectedRange(Range{at, 0});
    view.ensureCursorVisible();
    QCoreApplication::processEvents();
    view.viewport()->repaint();

    // One keystroke: the event, the edit hook, the queued colouring, the paint.
    std::vector<double> hookParts, paintParts;
    auto keystroke = [&](Qt::Key key, const QString& typed) {
        const double t0 = now();
        sendKey(&view, key, typed);
        const double t1 = now();
        // What the key left to paint is painted by the posted update requests (a paint that
        // colours a block asks for one more pass); --full-repaint paints the whole view too.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        if (fullRepaint)
            view.viewport()->repaint();
        const double t2 = now();
        hookParts.push_back((t1 - t0) * 1000);
        paintParts.push_back((t2 - t1) * 1000);
        const double seconds = t2 - t0;
        watch.note(seconds);
        return seconds * 1000;
    };

    std::vector<double> letters;
    const auto before = controller.editHook()->statistics();
    if (StallWatch::reportBlocks)
        std::fprintf(stderr, "letters phase\n");
    watch.restart();
    for (int i = 0; i < letterCount; ++i) {
        view.setSelectedRange(Range{at, 0});
        QCoreApplication::processEvents();  // a turn of the loop between placing the caret and typing
        letters.push_back(keystroke(Qt::Key_X, QStringLiteral("x")));
        keystroke(Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
    }
    m.longestStallTypingMs = watch.longestMs();
    const auto after = controller.editHook()->statistics();
    m.handledShare = double(after.handled - before.handled) / double(std::max<quint64>(1, after.edits - before.edits));
    m.letterMedianMs = QuorvelBench::median(letters);
    m.letterEditMedianMs = QuorvelBench::median(hookParts);
    m.letterPaintMedianMs = QuorvelBench::median(paintParts);
    // Early word of the letters (stderr: this runs in the child), in case the background part is slow.
    std::fprintf(stderr, "[%.1f MB] letters: median %.3f ms (edit %.3f ms, colouring and paint %.3f ms), handled %.0f %%, "
                 "longest stall %.1f ms\n",
                 m.megabytes, m.letterMedianMs, m.letterEditMedianMs, m.letterPaintMedianMs, 100 * m.handledShare,
                 m.longestStallTypingMs);
    m.letterP99Ms = percentile(letters, 0.99);
    // Let the validation or derivation that typing asked for finish before the next part: the
    // thread is idle once no reply came for 3 s (at most 5 minutes).
    double lastReply = now();
    QObject::connect(&markup, &QVMarkupExchange::replyHandled, [&lastReply] { lastReply = now(); });
    for (const double until = now() + idleWaitSeconds; now() < until && now() - lastReply < 3;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::vector<double> brackets, replies;
    if (StallWatch::reportBlocks)
        std::fprintf(stderr, "'<' phase\n");
    watch.restart();
    for (int i = 0; i < bracketCount; ++i) {
        view.setSelectedRange(Range{at, 0});
        const double t0 = now();
        brackets.push_back(keystroke(Qt::Key_Less, QStringLiteral("<")));
        // A reply that does not come within 10 minutes is reported as such (-1).
        replies.push_back(waitFor(markup, watch, 600) ? (now() - t0) * 1000 : -1);
        keystroke(Qt::Key_Backspace, QString());
        if (!waitFor(markup, watch, 600))
            break;
    }
    m.longestStallReplyMs = watch.longestMs();
    m.bracketMedianMs = QuorvelBench::median(brackets);
    m.bracketP99Ms = percentile(brackets, 0.99);
    m.replyMedianMs = QuorvelBench::median(replies);
    m.replyMaxMs = *std::max_element(replies.begin(), replies.end());
    m.treesBuilt = QVXMLLeanTree::buildCount();
    controller.window()->close();
    QCoreApplication::processEvents();
    m.ok = true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's preferences go to a folder of their own, never the user's.
    QTemporaryDir home;
    QuorvelBench::useTemporaryHome(home.path());
    QApplication application(argc, argv);
    std::vector<int> sizes{1, 10, 50};
    bool crlf = false;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--sizes") && i + 1 < arguments.size()) {
            sizes.clear();
            for (const QString& size : arguments[++i].split(QLatin1Char(',')))
                sizes.push_back(size.toInt());
        } else if (arguments[i] == QLatin1String("--letters") && i + 1 < arguments.size()) {
            letterCount = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--brackets") && i + 1 < arguments.size()) {
            bracketCount = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--idle-wait") && i + 1 < arguments.size()) {
            idleWaitSeconds = std::max(0, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--crlf")) {
            crlf = true;
        } else if (arguments[i] == QLatin1String("--full-repaint")) {
            fullRepaint = true;
        } else if (arguments[i] == QLatin1String("--blocks")) {
            StallWatch::reportBlocks = true;
        }
    }

    std::vector<Measure> measures;
    for (const int size : sizes) {
        QByteArray bytes = QuorvelBench::generatedDocument(qint64(size) * 1048576);
        if (crlf)
            bytes.replace("\n", "\r\n");
        const QString path = QuorvelBench::writeTemporaryFile(QStringLiteral("keystroke.xml"), bytes);
        const QuorvelBench::ProcessMeasure reference = QuorvelBench::xmllintNoout(path);
        const Measure m = QuorvelBench::isolated<Measure>([&](Measure& out) { measure(bytes, out); });
        if (!m.ok) {
            std::printf("%d MB: FAILED\n", size);
            return 1;
        }
        std::printf("%5.1f MB: opened and marked up in %.2f s (xmllint --noout %.2f s), peak %.0f MB\n", m.megabytes,
                    m.openSeconds, reference.seconds, m.peakMB);
        std::printf("  letter in a word: median %.3f ms, p99 %.3f ms (%d keys, %.0f %% handled), longest stall %.1f ms\n",
                    m.letterMedianMs, m.letterP99Ms, letterCount, 100 * m.handledShare, m.longestStallTypingMs);
        std::printf("    of which key event to updated tree %.3f ms, visible colouring and paint %.3f ms (medians over letters and backspaces)\n",
                    m.letterEditMedianMs, m.letterPaintMedianMs);
        std::printf("  '<' in a word:    median %.3f ms, p99 %.3f ms; to the applied reply median %.0f ms, max %.0f ms "
                    "(%.1f x xmllint); longest stall %.1f ms\n",
                    m.bracketMedianMs, m.bracketP99Ms, m.replyMedianMs, m.replyMaxMs,
                    reference.seconds > 0 ? m.replyMedianMs / 1000 / reference.seconds : 0.0, m.longestStallReplyMs);
        std::printf("  platform trees built: %llu\n", static_cast<unsigned long long>(m.treesBuilt));
        measures.push_back(m);
    }
    if (measures.size() >= 2)
        std::printf("ratio %.0f MB / %.0f MB (letter medians): %.2f (goal <= 1.5; goal letter median <= 1 ms at 10 MB)\n",
                    measures.back().megabytes, measures.front().megabytes,
                    measures.back().letterMedianMs / measures.front().letterMedianMs);
    return 0;
}
