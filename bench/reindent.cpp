// Times re-indenting all of a document in the text view ("Indent All") against
// `xmllint --format` of the same file, and checks what the user sees meanwhile: one undo step
// that gives the old text back, and no stretch of the main thread over 100 ms without a
// progress report.
//
//   reindent [file.xml]     a real document, or a generated one of 100,000 lines
//   reindent --lines N      a generated document of N lines
//   reindent --pairs N      N cold pairs (default: 5)
//
// Each of our runs is a fresh process (a child of its own): the document is put into a view
// and marked up first (opening it, not timed), then the whole text is re-indented; the time
// runs from the command to the re-indented text in the view. Each is paired with a whole run
// of `xmllint --format` (reading, formatting, writing), and the medians are compared. The
// view's document reads the changed text again in slices afterwards; the time until all of
// it is there is printed beside the ratio.
#include "BenchSupport.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/QVPreferences.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

struct ReindentMeasure : QuorvelBench::ProcessMeasure {
    double longestSilence = 0;  // seconds without a progress report while indenting
    double lines = 0;
    double progressReports = 0;
    bool changed = false;
    bool oneUndoStep = false;
    double loadSeconds = 0;  // the text into the view (not part of the command)
    double computeSeconds = 0;  // to the last line's indentation
    double wholeViewSeconds = 0;  // to the whole re-indented text in the view's document
};

// Hands the view the markup result and times its progress reports.
class Controller : public QVTextViewWindowController {
public:
    void setCursorLocationForIndexLineColumn(quint64, quint64, quint64) override {}
    void setSelectedNode(const QVXMLRef<QVXMLNode>&) override {}
    std::shared_ptr<QVMarkedUpText> markupAttributedString() const override { return marked; }
    void synchronousActivityDidProgressToStageOf(double stage, double) override
    {
        report();
        if (stage < 0)
            computed = last;
    }
    void report()
    {
        const double t = QuorvelBench::now();
        longest = std::max(longest, t - last);
        last = t;
        ++reports;
    }
    std::shared_ptr<QVMarkedUpText> marked;
    double last = 0;
    double computed = 0;
    double longest = 0;
    int reports = 0;
};

// `lines` lines of nested elements without indentation: sections of items, attributes on
// lines of their own, comments over two lines, text lines.
QByteArray flatDocument(qint64 lines)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book>\n";
    qint64 written = 2;
    for (qint64 section = 0; written < lines - 1; ++section) {
        text += "<section id=\"s" + QByteArray::number(section) + "\">\n<title>Section</title>\n";
        text += "<!-- a comment\nover two lines -->\n";
        written += 4;
        for (int item = 0; item < 12 && written < lines - 2; ++item) {
            text += "<para role=\"r\"\nxml:lang=\"en\">\nText of the item, caf\xc3\xa9.\n</para>\n";
            written += 4;
        }
        text += "</section>\n";
        ++written;
    }
    return text + "</book>\n";
}

void reindent(const QString& path, ReindentMeasure& m)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "reindent";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QVXMLConstants::initializeConstants();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
    const double loading = QuorvelBench::now();
    QVTextView view(nullptr, text);
    m.loadSeconds = QuorvelBench::now() - loading;
    view.resize(1000, 800);
    view.setIndentSize(4);
    view.setSoftTabs(true);
    auto xml = std::make_shared<QVXML>();
    xml->markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    Controller controller;
    controller.marked = xml->attributedString();
    view.setQVDocumentWindowController(&controller);
    m.lines = double(text.count(QLatin1Char('\n')));

    const double start = QuorvelBench::now();
    controller.last = start;
    view.indentAll();
    controller.report();
    m.seconds = QuorvelBench::now() - start;
    m.computeSeconds = controller.computed - start;
    m.longestSilence = controller.longest;
    m.progressReports = controller.reports - 1;
    // The view reads a changed text again lazily (slices of a few milliseconds on later turns
    // of the event loop, the window live meanwhile): until all of it is in the document.
    while (!view.changePoint().isViewComplete())
        QCoreApplication::processEvents();
    m.wholeViewSeconds = QuorvelBench::now() - start;
    m.changed = view.string() != text;
    QVTextViewUndoManager* undo = view.textViewUndoManager();
    const bool oneGroup = undo->undoGroupCount() == 1;
    undo->undo();
    m.oneUndoStep = oneGroup && view.string() == text && !undo->canUndo();
    view.setQVDocumentWindowController(nullptr);
    m.ok = true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace QuorvelBench;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const int pairs = int(takeNumberOption(arguments, QStringLiteral("--pairs"), 5));
    const qint64 lines = takeNumberOption(arguments, QStringLiteral("--lines"), 100000);
    const QString path = !arguments.isEmpty()
        ? arguments.first()
        : writeTemporaryFile(QStringLiteral("quorvel-reindent-bench.xml"), flatDocument(lines));

    const ColdPairs<ReindentMeasure> runs = coldPairs<ReindentMeasure>(
        pairs, [&] { return xmllint({QStringLiteral("--format")}, path); },
        [&](ReindentMeasure& m) { reindent(path, m); });
    if (!allOK(runs.ours)) {
        std::fprintf(stderr, "cannot read or re-indent %s\n", qPrintable(path));
        return 1;
    }
    const double reference = medianOf(runs.reference, &ProcessMeasure::seconds);
    const double ours = medianOf(runs.ours, &ReindentMeasure::seconds);
    const ReindentMeasure& first = runs.ours.front();
    std::printf("document: %.1f MB, %.0f lines, medians of %d cold runs\n", double(QFile(path).size()) / 1048576.0,
                first.lines, pairs);
    std::printf("xmllint --format: %.3f s\n", reference);
    std::printf("Indent All:       %.3f s  (text changed: %s, one undo step giving the text back: %s)\n", ours,
                first.changed ? "yes" : "no", first.oneUndoStep ? "yes" : "no");
    std::printf("  of which computing the lines: %.3f s; loading the text into a view (not timed): %.3f s\n",
                medianOf(runs.ours, &ReindentMeasure::computeSeconds),
                medianOf(runs.ours, &ReindentMeasure::loadSeconds));
    std::printf("  the whole re-indented text in the view's document (read in slices, window live): %.3f s\n",
                medianOf(runs.ours, &ReindentMeasure::wholeViewSeconds));
    std::printf("longest stretch without a progress report: %.0f ms (goal <= 100), %.0f reports\n",
                medianOf(runs.ours, &ReindentMeasure::longestSilence) * 1000, first.progressReports);
    if (reference > 0)
        std::printf("ratio: %.2f (goal <= 1.5)\n", ours / reference);
    return 0;
}
