// Full markup (parse + colouring pass) against libxml2's command-line parser.
//
//   markup [file.xml ...] [--size MB] [--pairs N] [--markup-only]
//
// --markup-only parses and marks up the generated document in this process and prints its
// times (for a profiler).
// A generated document of --size megabytes (default 50) is always measured, then every file
// given. Each step runs in a child process of its own (the first run of a fresh process, as a
// user meets it), so that each peak-memory figure is that step's alone; --pairs N rounds
// (default 5) of the first three steps give medians:
// - `xmllint --noout` on the file (time and peak memory): the reference;
// - the parse alone (QVParser into the node model), from the file's bytes (reading and
//   decoding included);
// - parse + markup through the facade (QVXML::markupURLSupplementalDTDVersionVersionCheck),
//   also from the file's bytes, with the colouring pass timed on its own too, then the closing
//   of the document (handing tree and marked-up text to the closing worker), timed apart, and
//   the time until the worker has freed them;
// - a markup whose version counter moves on half-way through the colouring pass, timed from
//   the change to the markup's return.
// Reported: seconds and peak resident MB of each step, the ratios to xmllint (goals: parse at
// most 1.5, parse + markup at most 1.8), peak memory against the file's size (goal: at most
// 18x), the closing time (goal: at most 0.2 s), the runs and node values of the marked-up text
// with the bytes they take, and the abandonment latency.
#include "BenchSupport.h"

#include "QVServices/QVSEncodingUtils.h"

#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLLeanTree.h"
#include "QVXML/Parser/QVParser.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using QuorvelBench::now;

struct Measure : QuorvelBench::ProcessMeasure {
    double passSeconds = 0;   // the colouring pass alone
    double closeSeconds = 0;  // closing the document: what the closing thread waits for
    double freeSeconds = 0;   // from the closing to the document freed on the closing worker
    double runs = 0;
    double values = 0;
    double treesBuilt = 0;  // documents whose platform trees were built during parse and markup
};

// The file as the editor opens it: its bytes decoded by the encoding they declare.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    platform::Error error;
    return QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, &error);
}

void parseOnly(const QString& path, Measure& m)
{
    const double start = now();
    const QString text = readText(path);
    auto parser = QVParser::create(nullptr, platform::URL(), 0, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindDetect;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    m.seconds = now() - start;
    m.ok = parser->document() != nullptr;
}

void parseAndMarkup(const QString& path, Measure& m)
{
    const double start = now();
    const QString text = readText(path);
    // The steps of markupURLSupplementalDTDVersionVersionCheck, with the pass timed apart.
    auto owned = std::make_unique<QVXML>();
    QVXML& markup = *owned;
    markup.parseURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    const double passStart = now();
    markup.initialiseAttributedStringWithString(text);
    markup.markup(nullptr);
    const double end = now();
    m.seconds = end - start;
    m.passSeconds = end - passStart;
    m.treesBuilt = double(QVXMLLeanTree::buildCount());
    m.ok = markup.document() != nullptr;
    if (const auto marked = markup.attributedString()) {
        m.runs = double(marked->runCount());
        m.values = double(marked->valueCount());
    }
    const double closing = now();
    QVDocumentCloser::closeMarkup(std::move(owned));
    m.closeSeconds = now() - closing;
    QVDocumentCloser::waitUntilClosed();
    m.freeSeconds = now() - closing;
}

// Moves the version on when the pass reaches the given stage and notes when.
class Abandoning : public QVXMLDelegate {
public:
    explicit Abandoning(std::atomic<qint64>& version) : m_version(version) {}
    void XMLDidProgressToStageOf(QVXML*, double stage, double stages) override
    {
        // Half-way through a pass of 3 or 5 stages; at its end for 1 or 2.
        if (changedAt == 0 && stage > 1 && stage >= std::ceil(stages / 2)) {
            ++m_version;
            changedAt = now();
        }
    }
    double changedAt = 0;

private:
    std::atomic<qint64>& m_version;
};

void abandonedMarkup(const QString& path, Measure& m)
{
    const QString text = readText(path);
    std::atomic<qint64> version = 1;
    Abandoning delegate(version);
    QVXML markup(&delegate);
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 1, &version);
    m.seconds = delegate.changedAt > 0 ? now() - delegate.changedAt : -1;
}

void report(const QString& label, const QString& path, int pairs)
{
    using namespace QuorvelBench;
    const double megabytes = double(QFile(path).size()) / 1048576.0;
    std::printf("\n%s: %.1f MB, medians of %d cold runs\n", qPrintable(label), megabytes, pairs);
    std::vector<ProcessMeasure> lints;
    std::vector<Measure> parses, fulls;
    for (int i = 0; i < pairs; ++i) {
        lints.push_back(xmllintNoout(path));
        parses.push_back(isolated<Measure>([&](Measure& m) { parseOnly(path, m); }));
        fulls.push_back(isolated<Measure>([&](Measure& m) { parseAndMarkup(path, m); }));
    }
    const Measure abandoned = isolated<Measure>([&](Measure& m) { abandonedMarkup(path, m); });
    const double lint = medianOf(lints, &ProcessMeasure::seconds), lintPeak = medianOf(lints, &ProcessMeasure::peakMB);
    const double parse = medianOf(parses, &Measure::seconds), parsePeak = medianOf(parses, &Measure::peakMB);
    const double full = medianOf(fulls, &Measure::seconds), fullPeak = medianOf(fulls, &Measure::peakMB);
    std::printf("  xmllint --noout        %7.2f s  %8.1f MB peak%s\n", lint, lintPeak,
                allOK(lints) ? "" : "  (reported errors)");
    std::printf("  parse (node model)     %7.2f s  %8.1f MB peak%s\n", parse, parsePeak,
                allOK(parses) ? "" : "  (no document)");
    std::printf("  parse + markup         %7.2f s  %8.1f MB peak  (colouring pass %.2f s; platform trees "
                "built: %.0f)\n",
                full, fullPeak, medianOf(fulls, &Measure::passSeconds), medianOf(fulls, &Measure::treesBuilt));
    std::printf("  closing                %7.3f s on the closing thread (goal <= 0.2); tree and marked-up text\n"
                "                         freed on the worker in %.3f s\n",
                medianOf(fulls, &Measure::closeSeconds), medianOf(fulls, &Measure::freeSeconds));
    // 8 bytes a run; a value slot is a weak node pointer and a link index (18 bytes).
    const Measure& one = fulls.front();
    const double textMB = (one.runs * 8 + one.values * 18) / 1048576.0;
    std::printf("  marked-up text         %.0f runs, %.0f node values: %.1f MB (%.1fx the file)\n", one.runs,
                one.values, textMB, textMB / megabytes);
    std::printf("  ratio to xmllint       parse + markup %.2f (goal <= 1.8); parse alone %.2f (goal <= 1.5)\n",
                full / lint, parse / lint);
    std::printf("  peak memory            %.1fx the file (goal <= 18x); markup adds %.1f MB (%.1fx the file)\n",
                fullPeak / megabytes, fullPeak - parsePeak, (fullPeak - parsePeak) / megabytes);
    std::printf("  abandonment            %.3f ms from the version change to the markup's return\n",
                abandoned.seconds * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QVParser::initialize();

    int megabytes = 50;
    int pairs = 5;
    bool markupOnly = false;
    QStringList files;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--size") && i + 1 < arguments.size())
            megabytes = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--pairs") && i + 1 < arguments.size())
            pairs = qMax(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--markup-only"))
            markupOnly = true;
        else
            files << arguments[i];
    }

    QTemporaryDir folder;
    const QString generated = folder.filePath(QStringLiteral("generated.xml"));
    QFile out(generated);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QuorvelBench::generatedDocument(qint64(megabytes) * 1024 * 1024));
    out.close();

    if (markupOnly) {
        Measure m;
        parseAndMarkup(generated, m);
        std::printf("parse + markup %.2f s, colouring pass %.2f s\n", m.seconds, m.passSeconds);
        return 0;
    }
    report(QStringLiteral("generated document"), generated, pairs);
    for (const QString& file : files)
        report(file, file, pairs);
    return 0;
}
