// Formatting ("Format", check for markup on) cold, against `xmllint --format`, both run the
// same way: a fresh process started with exec, from the file's bytes to the formatted text.
//
//   cold_format [file.xml ...] [--sizes 10,50] [--pairs N]
//
// Generated documents of each size in --sizes megabytes (default 10 and 50), the real files
// this machine has (see ColdRuns.h), then every file given. Our run opens the file as the
// editor does (bytes read, decoded into the document's text) and formats that text into
// the window's new text; the process ends there. The child's peak memory at its start, after
// decoding and after formatting shows what each step adds. Goals: at most 1.0 times xmllint's time, peak memory at most 12
// times the file. The child's split (start-up, reading, decoding, formatting) follows.
#include "BenchSupport.h"
#include "ColdRuns.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Formatter/QVFormatter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

using namespace QuorvelBench;

int child(int argc, char** argv, const QString& path)
{
    ColdChild::split("exec-to-main", ColdChild::secondsSinceFork());
    QCoreApplication application(argc, argv);
    ColdChild::split("start-up", ColdChild::secondsSinceFork());
    ColdChild::value("peak-MB-at-start", double(peakResidentBytes()) / 1048576.0);
    double start = now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray bytes = file.readAll();
    ColdChild::split("read", now() - start);
    start = now();
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(bytes, nullptr, &error);
    bytes = QByteArray();
    ColdChild::split("decode", now() - start);
    ColdChild::value("peak-MB-after-decode", double(peakResidentBytes()) / 1048576.0);
    if (text.isNull())
        return 1;
    start = now();
    // As QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError, telling the route.
    QVFormatter formatter(true);
    formatter.format(text);
    const QString formatted = formatter.parseCompleted() ? formatter.formattedXMLString() : QString();
    ColdChild::split("format", now() - start);
    ColdChild::value("written-while-parsing", formatter.wroteWhileParsing() ? 1 : 0);
    ColdChild::split("to-result", ColdChild::secondsSinceFork());
    ColdChild::value("formatted-units", double(formatted.size()));
    ColdChild::value("peak-MB-after-format", double(peakResidentBytes()) / 1048576.0);
    ColdChild::finish(formatted.isEmpty() ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv)
{
    ColdBench bench;
    bench.title = QStringLiteral("cold format");
    bench.referenceArguments = {QStringLiteral("--format")};
    bench.referenceName = QStringLiteral("xmllint --format");
    bench.goal = 1.0;
    bench.memoryGoal = 12;
    bench.documents = [](QStringList& arguments) -> std::optional<QStringList> {
        const std::vector<int> sizes = takeSizes(arguments, {10, 50});
        return generatedFiles(sizes, QStringLiteral("quorvel-cold-format")) + realFiles() + arguments;
    };
    bench.child = child;
    return runColdBench(argc, argv, bench);
}
