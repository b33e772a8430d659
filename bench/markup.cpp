// Full markup (parse + colouring pass) against libxml2's command-line parser.
//
//   markup [file.xml ...] [--size MB] [--markup-only]
//
// --markup-only parses and marks up the generated document in this process and prints its
// times (for a profiler).
// A generated document of --size megabytes (default 50) is always measured, then every file
// given. Each step runs in a child process of its own, so that each peak-memory figure is that
// step's alone:
// - `xmllint --noout` on the file (time and peak memory): the reference;
// - the parse alone (QVParser into the node model);
// - parse + markup through the facade (QVXML::markupURLSupplementalDTDVersionVersionCheck),
//   with the colouring pass timed on its own too.
// - a markup whose version counter moves on half-way through the colouring pass, timed from
//   the change to the markup's return.
// Reported: seconds and peak resident MB of each step, the ratio of parse + markup to xmllint
// (goal: at most 2.0), peak memory against the file's size (goal: at most 8x), the runs and
// node values of the marked-up text with the bytes they take, and the abandonment latency.
#include "BenchSupport.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Parser/QVParser.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using QuorvelBench::now;

struct Measure : QuorvelBench::ProcessMeasure {
    double passSeconds = 0;  // the colouring pass alone
    double runs = 0;
    double values = 0;
};

// The file as the editor holds it: decoded into UTF-16 (time not counted: xmllint reads
// bytes, the editor has its text before any markup).
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void parseOnly(const QString& path, Measure& m)
{
    const QString text = readText(path);
    const double start = now();
    auto parser = QVParser::create(nullptr, platform::URL(), 0, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindDetect;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    m.seconds = now() - start;
    m.ok = parser->document() != nullptr;
}

void parseAndMarkup(const QString& path, Measure& m)
{
    const QString text = readText(path);
    const double start = now();
    // The steps of markupURLSupplementalDTDVersionVersionCheck, with the pass timed apart.
    QVXML markup;
    markup.parseURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    const double passStart = now();
    markup.initialiseAttributedStringWithString(text);
    markup.markup(nullptr);
    const double end = now();
    m.seconds = end - start;
    m.passSeconds = end - passStart;
    m.ok = markup.document() != nullptr;
    if (const auto marked = markup.attributedString()) {
        m.runs = double(marked->runCount());
        m.values = double(marked->valueCount());
    }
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

void report(const QString& label, const QString& path)
{
    const double megabytes = double(QFile(path).size()) / 1048576.0;
    std::printf("\n%s: %.1f MB\n", qPrintable(label), megabytes);
    const QuorvelBench::ProcessMeasure lint = QuorvelBench::xmllintNoout(path);
    const Measure parse = QuorvelBench::isolated<Measure>([&](Measure& m) { parseOnly(path, m); });
    const Measure full = QuorvelBench::isolated<Measure>([&](Measure& m) { parseAndMarkup(path, m); });
    const Measure abandoned = QuorvelBench::isolated<Measure>([&](Measure& m) { abandonedMarkup(path, m); });
    std::printf("  xmllint --noout        %7.2f s  %8.1f MB peak%s\n", lint.seconds, lint.peakMB,
                lint.ok ? "" : "  (reported errors)");
    std::printf("  parse (node model)     %7.2f s  %8.1f MB peak%s\n", parse.seconds, parse.peakMB,
                parse.ok ? "" : "  (no document)");
    std::printf("  parse + markup         %7.2f s  %8.1f MB peak  (colouring pass %.2f s)\n", full.seconds,
                full.peakMB, full.passSeconds);
    // 8 bytes a run; a value slot is a weak node pointer and a link index (18 bytes).
    const double textMB = (full.runs * 8 + full.values * 18) / 1048576.0;
    std::printf("  marked-up text         %.0f runs, %.0f node values: %.1f MB (%.1fx the file)\n", full.runs,
                full.values, textMB, textMB / megabytes);
    std::printf("  ratio to xmllint       %.2f (goal <= 2.0); parse alone %.2f\n", full.seconds / lint.seconds,
                parse.seconds / lint.seconds);
    std::printf("  peak memory            %.1fx the file (goal <= 8x); markup adds %.1f MB (%.1fx the file)\n",
                full.peakMB / megabytes, full.peakMB - parse.peakMB, (full.peakMB - parse.peakMB) / megabytes);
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
    bool markupOnly = false;
    QStringList files;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--size") && i + 1 < arguments.size())
            megabytes = arguments[++i].toInt();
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
    report(QStringLiteral("generated document"), generated);
    for (const QString& file : files)
        report(file, file);
    return 0;
}
