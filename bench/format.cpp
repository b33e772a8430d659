// Times formatting a document ("Format", check for markup on) against `xmllint --format` on
// the same file, and prints the ratio (goal: at most 1.5).
//
//   format [file.xml]      a real document, or a generated one of about 50 MB
//   format --size MB       a generated document of that size
//
// Our time starts from the decoded text, as the formatting command has it, and ends with the
// formatted text; xmllint's is the whole command, reading the file and writing the result.
#include "BenchSupport.h"

#include "QVXML/Formatter/QVFormatter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QByteArray bytes;
    QString path;
    if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
        bytes = QuorvelBench::generatedDocument(qint64(std::atoi(argv[2])) << 20);
    } else if (argc > 1) {
        path = QString::fromLocal8Bit(argv[1]);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        bytes = file.readAll();
    } else {
        bytes = QuorvelBench::generatedDocument(qint64(50) << 20);
    }
    if (path.isEmpty())
        path = QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-format-bench.xml"), bytes);
    const QString text = QString::fromUtf8(bytes);

    const double reference = QuorvelBench::secondsToRun(QStringLiteral("xmllint"), {QStringLiteral("--format"), path});
    qsizetype length = 0;
    platform::Error error;
    const double ours = QuorvelBench::bestSeconds(3, [&] {
        length = QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(text, true, &error).size();
    });
    std::printf("document: %.1f MB\n", bytes.size() / 1048576.0);
    std::printf("formatted text: %lld UTF-16 units%s\n", static_cast<long long>(length),
                error.isNull() ? "" : " (with parse errors)");
    std::printf("xmllint --format: %.3f s\n", reference);
    std::printf("QVFormatter:      %.3f s\n", ours);
    if (reference > 0)
        std::printf("ratio: %.2f (goal <= 1.5)\n", ours / reference);
    std::printf("peak memory: %.0f MB\n", QuorvelBench::peakResidentBytes() / 1048576.0);
    return 0;
}
