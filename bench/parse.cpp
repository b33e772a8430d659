// Parsing a document into the node model with exact ranges, against `xmllint --noout` on the
// same file, and the memory the parse takes.
//
//   parse [file.xml ...]     real documents (e.g. /usr/share/vulkan/registry/vk.xml)
//   parse --size MB          a generated document of that size (default: 50 MB)
//   parse --pairs N          N cold pairs per document (default: 5)
//   parse --parse-only ...   one parse of each document and nothing else (for a profiler)
//   parse --repeat N ...     with --parse-only: N parses of each document, none freed
//
// What a user waits for: each of our runs is the first parse of a fresh process (a child of
// its own, cold heap), from the file's bytes (reading and decoding included) to the finished
// model, then the closing of the document (handing it to the closing worker, which frees the
// model and the platform tree), timed apart. Each is paired with a whole run of `xmllint --noout` on the same file, and the medians
// are compared. Goals: parse at most 1.5 times xmllint; peak memory of the process at most 18
// times the file; closing at most 0.2 s. Also reported: how long a parse takes to give up once
// the version counter changes a third of the way in.
#include "BenchSupport.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using QuorvelBench::now;

struct ParseMeasure : QuorvelBench::ProcessMeasure {
    double closeSeconds = 0;  // what the closing thread waits for
    double freeSeconds = 0;   // from the closing to the document freed on the closing worker
    double nodes = 0;
    double problems = 0;
};

struct CancelMeasure : QuorvelBench::ProcessMeasure {
    double nodesMade = 0;
};

// The parser with its results; destroying them is not part of the parse.
std::unique_ptr<QVParser> parseOnce(const QString& text, const platform::URL& url,
                                    const std::atomic<qint64>* counter = nullptr)
{
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, url, 1, counter);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    return parser;
}

// The file as the editor opens it: its bytes decoded by the encoding they declare. Null when
// the file cannot be read or decoded.
QString openedText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    platform::Error error;
    return QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, &error);
}

platform::URL fileURL(const QString& path)
{
    return platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath());
}

// One cold parse: bytes to model, then closing.
void coldParse(const QString& path, ParseMeasure& m)
{
    const double start = now();
    const QString text = openedText(path);
    if (text.isNull())
        return;
    std::unique_ptr<QVParser> parser = parseOnce(text, fileURL(path));
    m.seconds = now() - start;
    m.nodes = double(parser->nodeCount());
    m.problems = double(parser->parseError().userInfo.value(QVValidationErrorKeyErrors).toList().size());
    const double closing = now();
    QVDocumentCloser::closeParser(std::move(parser));
    m.closeSeconds = now() - closing;
    QVDocumentCloser::waitUntilClosed();
    m.freeSeconds = now() - closing;
    m.ok = true;
}

// Seconds from raising the version counter (a third into the parse) to the parse's return,
// and the nodes the abandoned parse had made.
void cancellation(const QString& path, double parseSeconds, CancelMeasure& m)
{
    const QString text = openedText(path);
    std::atomic<qint64> counter{1};
    std::atomic<double> raisedAt{-1};
    const double start = now();
    std::thread editor([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(parseSeconds / 3));
        raisedAt = now();
        counter.fetch_add(1);
    });
    const std::unique_ptr<QVParser> parser = parseOnce(text, fileURL(path), &counter);
    const double returnedAt = now();
    editor.join();
    m.seconds = raisedAt < start || returnedAt < raisedAt ? -1 : returnedAt - raisedAt;
    m.nodesMade = double(parser->nodeCount());
    m.ok = true;
}

void profileRun(const QString& path, int repeat)
{
    const QString text = openedText(path);
    const double start = now();
    std::unique_ptr<QVParser> parser = parseOnce(text, fileURL(path));
    const double seconds = now() - start;
    std::vector<std::unique_ptr<QVParser>> kept;  // freeing is not part of the parse
    for (int i = 1; i < repeat; ++i)
        kept.push_back(parseOnce(text, fileURL(path)));
    std::printf("%s: parsed in %.3f s, %llu nodes\n", qPrintable(path), seconds,
                static_cast<unsigned long long>(parser->nodeCount()));
    std::fflush(stdout);
    std::quick_exit(0);  // the trees are not freed: freeing is not part of the parse
}

void measure(const QString& path, int pairs)
{
    using namespace QuorvelBench;
    const ColdPairs<ParseMeasure> runs = coldPairs<ParseMeasure>(
        pairs, [&] { return xmllintNoout(path); }, [&](ParseMeasure& m) { coldParse(path, m); });
    if (!allOK(runs.ours)) {
        std::printf("%s: could not be read, decoded or parsed\n", qPrintable(path));
        return;
    }
    const double parse = medianOf(runs.ours, &ParseMeasure::seconds);
    const double lint = medianOf(runs.reference, &ProcessMeasure::seconds);
    const double peakMB = medianOf(runs.ours, &ParseMeasure::peakMB);
    const double lintPeakMB = medianOf(runs.reference, &ProcessMeasure::peakMB);
    const CancelMeasure cancelled =
        isolated<CancelMeasure>([&](CancelMeasure& m) { cancellation(path, parse, m); });

    const double fileMB = double(QFileInfo(path).size()) / 1048576.0;
    const ParseMeasure& first = runs.ours.front();
    std::printf("%s\n", qPrintable(path));
    std::printf("  size              %.1f MB, %.0f nodes, %.0f problems\n", fileMB, first.nodes, first.problems);
    std::printf("  cold parse        %.3f s (%.1f MB/s), median of %d, reading and decoding included\n", parse,
                fileMB / parse, pairs);
    std::printf("  xmllint --noout   %.3f s%s\n", lint, allOK(runs.reference) ? "" : " (reported errors)");
    std::printf("  ratio             %.2f (goal <= 1.5)\n", lint > 0 ? parse / lint : -1.0);
    std::printf("  peak memory       %.1f MB = %.2f x file (goal <= 18); xmllint %.1f MB = %.2f x file\n", peakMB,
                peakMB / fileMB, lintPeakMB, lintPeakMB / fileMB);
    std::printf("  closing           %.3f s on the closing thread (goal <= 0.2); freed on the worker in %.3f s\n",
                medianOf(runs.ours, &ParseMeasure::closeSeconds), medianOf(runs.ours, &ParseMeasure::freeSeconds));
    std::printf("  cancellation      %.2f ms from the counter change to the parse's return (%.0f of %.0f nodes made)\n",
                cancelled.seconds * 1000, cancelled.nodesMade, first.nodes);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    platform::libxml::Library::initialize();
    QVParser::initialize();
    QVExternalEntityLoader::install();

    QStringList paths = application.arguments().mid(1);
    const bool parseOnly = paths.removeAll(QStringLiteral("--parse-only")) > 0;
    const int repeat = int(QuorvelBench::takeNumberOption(paths, QStringLiteral("--repeat"), 1));
    const int pairs = int(QuorvelBench::takeNumberOption(paths, QStringLiteral("--pairs"), 5));
    const qint64 megabytes = QuorvelBench::takeNumberOption(paths, QStringLiteral("--size"), 50);
    if (paths.isEmpty())
        paths << QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-parse-bench.xml"),
                                                  QuorvelBench::generatedDocument(megabytes * 1024 * 1024));
    for (const QString& path : paths) {
        if (parseOnly)
            profileRun(path, repeat);
        measure(path, pairs);
    }
    return 0;
}
