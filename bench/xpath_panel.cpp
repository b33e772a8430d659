// The XPath query panel listing 10,000 node results: from running the query to the coloured
// lines in the panel, once, in a fresh process, as a user waits for it.
//
//   xpath_panel [--results 10000] [--pairs 3]
//
// Two documents: a small one that holds little beyond the results (about 1 MB), and one of
// 25 MB with the results spread through it. The first query on a parsed document also builds
// its libxml2 tree (parsed nodes are lean until then): that is part of the wait and counted.
// Each run opens a window in a child process of its own, marks the text up (not timed), shows
// the panel and runs the query. The reference is `xmllint --xpath` printing the same nodes,
// run alternately with ours; medians of `pairs` runs. Goal: ≤ 1 s to list the results.
#include "BenchSupport.h"
#include "EditorLibraries.h"

#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVXPathQueryPanel.h"

#include "QVXML/QVXMLConstants.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using QuorvelBench::now;

const QString Expression = QStringLiteral("//e[@hit]");

// `results` elements with a hit attribute among plain ones, about `megabytes` in all.
QString benchDocument(qint64 megabytes, int results)
{
    const qint64 lines = std::max<qint64>(results, megabytes * 1024 * 1024 / 44);  // about 44 bytes a line
    const qint64 every = std::max<qint64>(1, lines / results);
    QString text = QStringLiteral("<root>\n");
    text.reserve(lines * 64 + 64);
    int hits = 0;
    for (qint64 i = 0; i < lines; ++i) {
        const bool hit = i % every == 0 && hits < results;
        hits += hit;
        text += QStringLiteral("<e n=\"%1\"%2>Text of line <b>%1</b></e>\n")
                    .arg(i)
                    .arg(hit ? QStringLiteral(" hit=\"yes\"") : QString());
    }
    return text + QStringLiteral("</root>\n");
}

struct Measure : QuorvelBench::ProcessMeasure {
    double queryMs = 0;
    int redraws = 0;
    char message[64] = {};
};

void measureQuery(const QString& text, Measure& m)
{
    QVDocumentWindowController controller(nullptr, false);
    controller.setFileContents(text);
    controller.window()->resize(1200, 800);
    controller.window()->show();
    QCoreApplication::processEvents();
    controller.markupDocumentSynchronously();
    QVXPathQueryPanel* panel = controller.xpathQueryWindow();
    panel->show();
    panel->setExpression(Expression);
    QCoreApplication::processEvents();
    const double start = now();
    controller.qvXPathQuery();
    panel->repaint();
    m.queryMs = (now() - start) * 1000;
    m.redraws = panel->progressRedraws();
    qstrncpy(m.message, panel->message()->text().toUtf8().constData(), sizeof m.message);
    m.ok = controller.xpathQueryResults().has_value();
    controller.window()->hide();
}

}  // namespace

int main(int argc, char** argv)
{
    const QuorvelBench::OffscreenBenchHome home;
    QApplication application(argc, argv);
    QuorvelBench::initializeEditorLibraries();
    QStringList arguments = application.arguments().mid(1);
    const int results = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--results"), 10000));
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--pairs"), 3));

    std::printf("%-8s %9s %9s %11s %8s %8s %s\n", "doc MB", "ours ms", "xmllint", "ratio", "goal", "redraws",
                "message");
    bool met = true;
    for (const qint64 megabytes : {qint64(1), qint64(25)}) {
        const QString text = benchDocument(megabytes, results);
        const QString path = QuorvelBench::writeTemporaryFile(QStringLiteral("xpath_panel_bench.xml"), text.toUtf8());
        std::vector<double> ours;
        std::vector<double> reference;
        Measure last;
        for (int i = 0; i < pairs; ++i) {
            reference.push_back(
                QuorvelBench::xmllint({QStringLiteral("--xpath"), Expression}, path).seconds * 1000);
            last = QuorvelBench::isolated<Measure>([&](Measure& out) { measureQuery(text, out); });
            ours.push_back(last.queryMs);
            met = met && last.ok;
        }
        const double oursMs = QuorvelBench::median(ours);
        const double lintMs = QuorvelBench::median(reference);
        std::printf("%-8.1f %9.1f %9.1f %11.2f %8.2f %8d %s\n", double(text.toUtf8().size()) / 1048576.0, oursMs,
                    lintMs, oursMs / lintMs, oursMs / 1000.0, last.redraws, last.message);
        met = met && oursMs <= 1000.0;
    }
    std::printf(met ? "goal met\n" : "goal missed\n");
    return 0;
}
