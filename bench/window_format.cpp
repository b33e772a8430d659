// Formatting a large document in the document window, as a user waits for it: the Format
// command (the formatted text replacing the whole text as one undo step, the new text marked
// up), then one undo step back to the old text and its markup; against `xmllint --format` of
// the same file (goal: at most 2 times).
//
//   window_format [file.xml]     a real document, or a generated one of about 25 MB
//   window_format --size MB      a generated document of that size
//   window_format --pairs N      N cold pairs (default: 3)
//   window_format --indent N     the window's indent size (default: inferred from the text);
//                                the formatter indents by it (no re-indentation follows)
//   window_format --settle       before the format and before the undo, wait (not timed) until
//                                the thread answered the validation (or schema derivation) of
//                                the text shown, as a user who looks at the result first; by
//                                default each step follows the last at once, and its markup
//                                waits until the thread gives up the stale validation
//
// Each of our runs is a fresh process (a child of its own) that opens the window on the text
// and waits for its first markup (not timed), then times the command and the undo, each until
// the markup thread's reply for the new text is applied (the text coloured and its tree
// installed), as a user waits for it. The longest stretch the main thread was busy while the
// markup ran says whether the window stayed usable.
#include "BenchSupport.h"
#include "EditorLibraries.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Markup/QVMessage.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

qint64 indentSize = 0;
bool settle = false;

struct WindowFormatMeasure : QuorvelBench::ProcessMeasure {
    double formatSeconds = 0;  // command to the applied markup of the formatted text
    double formatTextSeconds = 0;  // of which the command itself, to the formatted text in the view
    double undoSeconds = 0;  // undo to the applied markup of the old text
    double undoTextSeconds = 0;  // of which the undo itself, to the old text in the view
    double longestStallMs = 0;  // the longest main-thread stretch while a markup ran
    bool restored = false;  // the undo gave back every character
    bool undoReinstated = false;  // the undo's tree was the one kept from before the format
};

// Waits in the event loop (blocked, as an idle window does) until `count` reaches `wanted` (at
// most 10 minutes); notes in `stallMs` how late a 10 ms timer fired at worst, that is the
// longest the window could not answer input.
bool waitForCount(const int& count, int wanted, double& stallMs)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(600 * 1000);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    double last = QuorvelBench::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double at = QuorvelBench::now();
        stallMs = std::max(stallMs, (at - last) * 1000 - 10);
        last = at;
    });
    tick.start(10);
    while (count < wanted && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return count >= wanted;
}

void coldWindowFormat(const QString& path, WindowFormatMeasure& m)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, &error);
    if (text.isNull())
        return;
    QVDocumentWindowController controller(nullptr, true);
    controller.setFileContents(text);
    if (indentSize > 0)
        controller.setDocumentIndentSettings(indentSize, true);
    controller.window()->resize(1200, 800);
    controller.window()->show();
    // The exchange exists once the window does; the thread's check-in (and the first markup
    // request) comes through the event loop, after this.
    int applied = 0;  // markup replies applied
    int answered = 0;  // validation and derivation replies
    int answeredBefore = 0;  // of which before the last applied markup reply
    QObject::connect(controller.markupExchange(), &QVMarkupExchange::replyHandled, [&](qint32 type, bool ok) {
        if (type == QVMessageTypeMarkupResponse && ok) {
            ++applied;
            answeredBefore = answered;
        }
        if (type == QVMessageTypeValidationResponse || type == QVMessageTypeSchemaDerivationResponse)
            ++answered;
    });
    // The undo gives back a text whose tree the window kept: installing it again counts as the
    // applied markup of that text.
    int reinstated = 0;
    QObject::connect(controller.markupExchange(), &QVMarkupExchange::markupResultReinstated, [&] {
        ++applied;
        ++reinstated;
        answeredBefore = answered;
    });
    double untimedStall = 0;
    // The thread answers the validation or derivation of a text after its markup.
    const auto settled = [&] { return !settle || waitForCount(answered, answeredBefore + 1, untimedStall); };
    if (!waitForCount(applied, 1, untimedStall) || !settled())
        return;

    const double start = QuorvelBench::now();
    controller.performCommand(QStringLiteral("qvFormatIgnoringErrors"), nullptr);
    const double formattedText = QuorvelBench::now();
    if (!waitForCount(applied, 2, m.longestStallMs))
        return;
    const double formatted = QuorvelBench::now();
    if (!settled())
        return;
    const double undoStart = QuorvelBench::now();
    const bool changed = controller.textView()->textStorage().length() != quint64(text.size());
    controller.textView()->textViewUndoManager()->undo();
    const double undoneText = QuorvelBench::now();
    if (!waitForCount(applied, 3, m.longestStallMs))
        return;
    const double undone = QuorvelBench::now();

    m.formatSeconds = formatted - start;
    m.formatTextSeconds = formattedText - start;
    m.undoSeconds = undone - undoStart;
    m.undoTextSeconds = undoneText - undoStart;
    m.seconds = m.formatSeconds + m.undoSeconds;
    m.restored = changed && controller.XMLText() == text;
    m.undoReinstated = reinstated > 0;
    m.ok = true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace QuorvelBench;
    const QuorvelBench::OffscreenBenchHome home;
    QApplication application(argc, argv);
    QuorvelBench::initializeEditorLibraries();

    QStringList arguments = application.arguments().mid(1);
    const int pairs = int(takeNumberOption(arguments, QStringLiteral("--pairs"), 3));
    const qint64 megabytes = takeNumberOption(arguments, QStringLiteral("--size"), 25);
    indentSize = takeNumberOption(arguments, QStringLiteral("--indent"), 0);
    settle = arguments.removeAll(QStringLiteral("--settle")) > 0;
    const QString path = !arguments.isEmpty()
        ? arguments.first()
        : writeTemporaryFile(QStringLiteral("quorvel-window-format-bench.xml"), generatedDocument(megabytes << 20));

    const ColdPairs<WindowFormatMeasure> runs = coldPairs<WindowFormatMeasure>(
        pairs, [&] { return xmllint({QStringLiteral("--format")}, path); },
        [&](WindowFormatMeasure& m) { coldWindowFormat(path, m); });
    if (!allOK(runs.ours)) {
        std::fprintf(stderr, "cannot read, decode or format %s\n", qPrintable(path));
        return 1;
    }
    const double reference = medianOf(runs.reference, &ProcessMeasure::seconds);
    const double ours = medianOf(runs.ours, &WindowFormatMeasure::seconds);
    std::printf("document: %.1f MB, medians of %d cold runs%s\n", double(QFile(path).size()) / 1048576.0, pairs,
                settle ? ", each step from a settled window" : ", each step at once after the last");
    std::printf("xmllint --format:            %.3f s  %.0f MB peak\n", reference,
                medianOf(runs.reference, &ProcessMeasure::peakMB));
    std::printf("window: format + markup      %.3f s  (the format itself %.3f s)\n",
                medianOf(runs.ours, &WindowFormatMeasure::formatSeconds),
                medianOf(runs.ours, &WindowFormatMeasure::formatTextSeconds));
    std::printf("        undo + markup        %.3f s  (the undo itself %.3f s)\n",
                medianOf(runs.ours, &WindowFormatMeasure::undoSeconds),
                medianOf(runs.ours, &WindowFormatMeasure::undoTextSeconds));
    std::printf("        in all               %.3f s  %.0f MB peak\n", ours,
                medianOf(runs.ours, &WindowFormatMeasure::peakMB));
    std::printf("longest main-thread stretch while marking up: %.0f ms\n",
                medianOf(runs.ours, &WindowFormatMeasure::longestStallMs));
    std::printf("undo gave back the text: %s; its tree %s\n", runs.ours.front().restored ? "yes" : "NO",
                runs.ours.front().undoReinstated ? "kept from before the format" : "marked up again");
    if (reference > 0)
        std::printf("ratio: %.2f (goal <= 2)\n", ours / reference);
    return 0;
}
