// Times "Replace All" of the text view's find panel against a plain QString::replace of the
// same text: 100,000 matches in a 25 MB document (goals: at most 2 s, at most 3x the plain
// replace, one undo step that gives the old text back).
//
//   replace_all [--megabytes 25] [--matches 100000] [--pairs 5]
//
// Each run is a fresh process of its own. Ours: the document is loaded into a shown view and
// painted (not timed), then the time runs from the panel's action to the replaced text
// painted again; the time until the view's document holds all of it (read in slices while
// the window stays live) is printed beside it. The reference reads the same file and times QString::replace alone. The
// window's markup of the new text, which follows a replace-all, is the markup's own figure.
#include "BenchSupport.h"

#include "app/Editor/QVFindReplacePanel.h"
#include "app/Editor/QVTextView.h"
#include "app/Editor/QVTextViewWindowController.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

const QString Needle = QStringLiteral("needle");
const QString Replacement = QStringLiteral("thread!");

struct ReplaceMeasure : QuorvelBench::ProcessMeasure {
    double replaced = 0;
    bool oneUndoStep = false;
    bool sameAsReference = false;
    double wholeViewSeconds = 0;  // to the whole replaced text in the view's document
};

class Controller : public QVTextViewWindowController {
public:
    void setCursorLocationForIndexLineColumn(quint64, quint64, quint64) override {}
    void setSelectedNode(const QVXMLRef<QVXMLNode>&) override {}
};

// `matches` lines, each with one match, padded to about `bytes` in all.
QByteArray documentWithMatches(qint64 bytes, qint64 matches)
{
    const qint64 perLine = std::max<qint64>(bytes / matches, 60);
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doc>\n";
    const QByteArray head = "<p n=\"";
    for (qint64 i = 0; i < matches; ++i) {
        QByteArray line = head + QByteArray::number(i) + "\">a needle in ";
        line += QByteArray(int(std::max<qint64>(perLine - line.size() - 6, 0)), 'h');
        line += "</p>\n";
        text += line;
    }
    return text + "</doc>\n";
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void plainReplace(const QString& path, ReplaceMeasure& m)
{
    QString text = readText(path);
    const double start = QuorvelBench::now();
    text.replace(Needle, Replacement);
    m.seconds = QuorvelBench::now() - start;
    m.replaced = double(text.size());
    m.ok = !text.isEmpty();
}

void replaceAll(const QString& path, ReplaceMeasure& m)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "replace_all";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const QString text = readText(path);
    QVTextView view(nullptr, text);
    Controller controller;
    view.setQVDocumentWindowController(&controller);
    view.resize(1000, 800);
    view.show();
    view.viewport()->repaint();
    QVFindReplacePanel* panel = view.findPanel();
    panel->setFindString(Needle);
    panel->setReplaceString(Replacement);

    const double start = QuorvelBench::now();
    view.performFindPanelAction(QVFindReplacePanel::ReplaceAll);
    view.viewport()->repaint();
    m.seconds = QuorvelBench::now() - start;
    // The view reads the changed text again in slices on later turns of the event loop.
    while (!view.changePoint().isViewComplete())
        QCoreApplication::processEvents();
    m.wholeViewSeconds = QuorvelBench::now() - start;

    QString expected = text;
    expected.replace(Needle, Replacement);
    m.sameAsReference = view.string() == expected;
    m.replaced = panel->statusText().section(u' ', 0, 0).toDouble();
    QVTextViewUndoManager* undo = view.textViewUndoManager();
    const bool oneGroup = undo->undoGroupCount() == 1;
    undo->undo();
    m.oneUndoStep = oneGroup && view.string() == text;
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
    const qint64 megabytes = takeNumberOption(arguments, QStringLiteral("--megabytes"), 25);
    const qint64 matches = takeNumberOption(arguments, QStringLiteral("--matches"), 100000);
    const QString path = writeTemporaryFile(QStringLiteral("quorvel-replace-all-bench.xml"),
                                            documentWithMatches(megabytes * 1048576, matches));

    std::vector<ReplaceMeasure> reference;
    std::vector<ReplaceMeasure> ours;
    for (int i = 0; i < pairs; ++i) {
        reference.push_back(isolated<ReplaceMeasure>([&](ReplaceMeasure& m) { plainReplace(path, m); }));
        ours.push_back(isolated<ReplaceMeasure>([&](ReplaceMeasure& m) { replaceAll(path, m); }));
    }
    if (!allOK(reference) || !allOK(ours)) {
        std::fprintf(stderr, "cannot read or replace in %s\n", qPrintable(path));
        return 1;
    }
    const double plain = medianOf(reference, &ProcessMeasure::seconds);
    const double all = medianOf(ours, &ProcessMeasure::seconds);
    const ReplaceMeasure& first = ours.front();
    std::printf("document: %.1f MB, %.0f matches replaced, medians of %d fresh processes\n",
                double(QFile(path).size()) / 1048576.0, first.replaced, pairs);
    std::printf("QString::replace:  %.3f s\n", plain);
    std::printf("Replace All:       %.3f s  (peak %.0f MB; same text as the plain replace: %s; one undo step giving "
                "the text back: %s)\n",
                all, medianOf(ours, &ProcessMeasure::peakMB), first.sameAsReference ? "yes" : "no",
                first.oneUndoStep ? "yes" : "no");
    std::printf("  the whole replaced text in the view's document (read in slices, window live): %.3f s\n",
                medianOf(ours, &ReplaceMeasure::wholeViewSeconds));
    if (plain > 0)
        std::printf("ratio: %.2f (goals: <= 2 s, ratio <= 3)\n", all / plain);
    return 0;
}
