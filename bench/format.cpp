// Times formatting a document ("Format", check for markup on) against `xmllint --format` on
// the same file, and prints the ratio (goal: at most 1.5).
//
//   format [file.xml]      a real document, or a generated one of about 50 MB
//   format --size MB       a generated document of that size
//   format --pairs N       N cold pairs (default: 5)
//
// What a user waits for: each of our runs is the first of a fresh process (a child of its
// own), from the file's bytes (reading and decoding included) to the formatted text, then
// freeing it; each is paired with a whole run of `xmllint --format` (reading the file and
// writing the result), and the medians are compared.
#include "BenchSupport.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Formatter/QVFormatter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

struct FormatMeasure : QuorvelBench::ProcessMeasure {
    double length = 0;  // UTF-16 units of the formatted text
    bool parseErrors = false;
};

void coldFormat(const QString& path, FormatMeasure& m)
{
    const double start = QuorvelBench::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, &error);
    if (text.isNull())
        return;
    platform::Error formatError;
    QString formatted = QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(text, true, &formatError);
    m.length = double(formatted.size());
    formatted = QString();
    m.seconds = QuorvelBench::now() - start;
    m.parseErrors = !formatError.isNull();
    m.ok = true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace QuorvelBench;
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const int pairs = int(takeNumberOption(arguments, QStringLiteral("--pairs"), 5));
    const qint64 megabytes = takeNumberOption(arguments, QStringLiteral("--size"), 50);
    const QString path = !arguments.isEmpty()
                             ? arguments.first()
                             : writeTemporaryFile(QStringLiteral("quorvel-format-bench.xml"),
                                                  generatedDocument(megabytes << 20));

    const ColdPairs<FormatMeasure> runs = coldPairs<FormatMeasure>(
        pairs, [&] { return xmllint({QStringLiteral("--format")}, path); },
        [&](FormatMeasure& m) { coldFormat(path, m); });
    if (!allOK(runs.ours)) {
        std::fprintf(stderr, "cannot read or decode %s\n", qPrintable(path));
        return 1;
    }
    const double reference = medianOf(runs.reference, &ProcessMeasure::seconds);
    const double ours = medianOf(runs.ours, &FormatMeasure::seconds);
    std::printf("document: %.1f MB, medians of %d cold runs\n", double(QFile(path).size()) / 1048576.0, pairs);
    std::printf("formatted text: %.0f UTF-16 units%s\n", runs.ours.front().length,
                runs.ours.front().parseErrors ? " (with parse errors)" : "");
    std::printf("xmllint --format: %.3f s  %.0f MB peak\n", reference, medianOf(runs.reference, &ProcessMeasure::peakMB));
    std::printf("QVFormatter:      %.3f s  %.0f MB peak\n", ours, medianOf(runs.ours, &FormatMeasure::peakMB));
    if (reference > 0)
        std::printf("ratio: %.2f (goal <= 1.5)\n", ours / reference);
    return 0;
}
