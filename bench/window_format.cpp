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
//
// Each of our runs is a fresh process (a child of its own) that opens the window on the text
// (not timed), then times the command and the undo. The window marks up on the main thread
// here, so the figures include the markups the user waits for before the window is coloured.
#include "BenchSupport.h"
#include "EditorLibraries.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

qint64 indentSize = 0;

struct WindowFormatMeasure : QuorvelBench::ProcessMeasure {
    double formatSeconds = 0;  // command to coloured formatted text
    double undoSeconds = 0;  // undo to coloured old text
    double undoTextSeconds = 0;  // of which the undo itself, to the old text in the view
    bool restored = false;  // the undo gave back every character
};

void coldWindowFormat(const QString& path, WindowFormatMeasure& m)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, &error);
    if (text.isNull())
        return;
    QVDocumentWindowController controller(nullptr, false);
    controller.setFileContents(text);
    if (indentSize > 0)
        controller.setDocumentIndentSettings(indentSize, true);
    controller.window()->resize(1200, 800);
    controller.window()->show();
    QCoreApplication::processEvents();

    const double start = QuorvelBench::now();
    controller.performCommand(QStringLiteral("qvFormatIgnoringErrors"), nullptr);
    QCoreApplication::processEvents();
    const double formatted = QuorvelBench::now();
    const bool changed = controller.textView()->textStorage().length() != quint64(text.size());
    controller.textView()->textViewUndoManager()->undo();
    const double undoneText = QuorvelBench::now();
    controller.markupDocumentSynchronously();
    QCoreApplication::processEvents();
    const double undone = QuorvelBench::now();

    m.formatSeconds = formatted - start;
    m.undoSeconds = undone - formatted;
    m.undoTextSeconds = undoneText - formatted;
    m.seconds = undone - start;
    m.restored = changed && controller.XMLText() == text;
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
    std::printf("document: %.1f MB, medians of %d cold runs\n", double(QFile(path).size()) / 1048576.0, pairs);
    std::printf("xmllint --format:            %.3f s  %.0f MB peak\n", reference,
                medianOf(runs.reference, &ProcessMeasure::peakMB));
    std::printf("window: format + markup      %.3f s\n", medianOf(runs.ours, &WindowFormatMeasure::formatSeconds));
    std::printf("        undo + markup        %.3f s  (the undo itself %.3f s)\n",
                medianOf(runs.ours, &WindowFormatMeasure::undoSeconds),
                medianOf(runs.ours, &WindowFormatMeasure::undoTextSeconds));
    std::printf("        in all               %.3f s  %.0f MB peak\n", ours,
                medianOf(runs.ours, &WindowFormatMeasure::peakMB));
    std::printf("undo gave back the text: %s\n", runs.ours.front().restored ? "yes" : "NO");
    if (reference > 0)
        std::printf("ratio: %.2f (goal <= 2)\n", ours / reference);
    return 0;
}
