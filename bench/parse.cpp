// Parsing a document into the node model with exact ranges, against `xmllint --noout` on the
// same file, and the memory the parse takes.
//
//   parse [file.xml ...]     real documents (e.g. /usr/share/vulkan/registry/vk.xml)
//   parse --size MB          a generated document of that size (default: 50 MB)
//   parse --parse-only ...   one parse of each document and nothing else (for a profiler)
//   parse --repeat N ...     with --parse-only: N parses of each document, none freed
//
// For each document: the parse time (best of three, from the decoded text to the finished
// model) as a ratio to xmllint's time (best of three, whole process), the growth of the
// resident memory during the first parse as a multiple of the file's size (text, the
// parser's UTF-8 copy, the platform tree and the model), and how long a parse takes to give
// up once the version counter changes a third of the way in. Goals: ratio at most 2.0, memory at most 8 times the
// file. Memory is measured in a process of its own per document (the first parse of the
// process), so give one file per run for exact figures.
#include "BenchSupport.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Result {
    quint64 nodes = 0;
    qint64 problems = 0;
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

// Seconds of the best of `runs` parses, each timed up to the finished model.
double bestParseSeconds(int runs, const QString& text, const platform::URL& url)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<QVParser> parser = parseOnce(text, url);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

// Seconds from raising the version counter (a third into the parse) to the parse's
// return, and the nodes the abandoned parse had made.
std::pair<double, quint64> cancellationLatency(const QString& text, const platform::URL& url, double parseSeconds)
{
    std::atomic<qint64> counter{1};
    QElapsedTimer timer;
    std::atomic<qint64> raisedAt{-1};
    timer.start();
    std::thread editor([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(parseSeconds / 3));
        raisedAt = timer.nsecsElapsed();
        counter.fetch_add(1);
    });
    const std::unique_ptr<QVParser> parser = parseOnce(text, url, &counter);
    const qint64 returnedAt = timer.nsecsElapsed();
    editor.join();
    const double latency = raisedAt < 0 || returnedAt < raisedAt ? -1 : (returnedAt - raisedAt) / 1e9;
    return {latency, parser->nodeCount()};
}

void measure(const QString& path, bool parseOnly, int repeat)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return;
    }
    const QByteArray bytes = file.readAll();
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(bytes, nullptr, &error);
    if (text.isNull()) {
        std::fprintf(stderr, "cannot decode %s: %s\n", qPrintable(path), qPrintable(error.description()));
        return;
    }
    const platform::URL url = platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath());

    const qint64 before = QuorvelBench::currentResidentBytes();
    QElapsedTimer first;
    first.start();
    std::unique_ptr<QVParser> parser = parseOnce(text, url);
    const double firstSeconds = first.nsecsElapsed() / 1e9;
    const qint64 growth = QuorvelBench::peakResidentBytes() - before;
    const Result result{parser->nodeCount(),
                        qint64(parser->parseError().userInfo.value(QVValidationErrorKeyErrors).toList().size())};
    if (parseOnly) {
        std::vector<std::unique_ptr<QVParser>> kept;  // freeing is not part of the parse either
        for (int i = 1; i < repeat; ++i)
            kept.push_back(parseOnce(text, url));
        std::printf("%s: parsed in %.3f s, %llu nodes\n", qPrintable(path), firstSeconds,
                    static_cast<unsigned long long>(result.nodes));
        std::fflush(stdout);
        std::quick_exit(0);  // the tree is not freed: freeing is not part of the parse
    }
    parser.reset();

    const double parseSeconds = qMin(firstSeconds, bestParseSeconds(2, text, url));
    double lintSeconds = -1;
    for (int i = 0; i < 3; ++i) {
        const double s = QuorvelBench::secondsToRun(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        if (s >= 0 && (lintSeconds < 0 || s < lintSeconds))
            lintSeconds = s;
    }
    const auto [latency, cancelledNodes] = cancellationLatency(text, url, parseSeconds);

    const double megabytes = bytes.size() / 1048576.0;
    std::printf("%s\n", qPrintable(path));
    std::printf("  size              %.1f MB, %llu nodes, %lld problems\n", megabytes,
                static_cast<unsigned long long>(result.nodes), static_cast<long long>(result.problems));
    std::printf("  parse             %.3f s (%.1f MB/s)\n", parseSeconds, megabytes / parseSeconds);
    std::printf("  xmllint --noout   %.3f s\n", lintSeconds);
    std::printf("  ratio             %.2f (goal <= 2.0)\n", lintSeconds > 0 ? parseSeconds / lintSeconds : -1.0);
    std::printf("  memory growth     %.1f MB = %.2f x file (goal <= 8)\n", growth / 1048576.0,
                double(growth) / double(bytes.size()));
    std::printf("  cancellation      %.2f ms from the counter change to the parse's return (%llu of %llu nodes made)\n",
                latency * 1000, static_cast<unsigned long long>(cancelledNodes),
                static_cast<unsigned long long>(result.nodes));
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
    qint64 megabytes = 50;
    if (paths.size() == 2 && paths.first() == QLatin1String("--size")) {
        megabytes = paths.last().toLongLong();
        paths.clear();
    }
    if (paths.isEmpty())
        paths << QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-parse-bench.xml"),
                                                  QuorvelBench::generatedDocument(megabytes * 1024 * 1024));
    for (const QString& path : paths)
        measure(path, parseOnly, repeat);
    return 0;
}
