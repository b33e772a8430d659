// Grammar inference from one document, against `xmllint --stream --noout` on the same file,
// and the memory it takes.
//
//   infer [file.xml ...]     real documents
//   infer --size MB          a generated document of that size (default: 50 MB)
//
// For each document, in a fresh process of its own (what a user waits for the first time):
// the time from the file to the finished grammar (reading the file, parsing and grammar
// construction) as a ratio to xmllint's whole run (goal: at most 2.0); the peak memory of the
// process as a multiple of the file's size, and the growth of the resident memory during
// inference (goal: bounded by the grammar, under 2 times the file).
#include "BenchSupport.h"

#include "Converter/Inference/TRGrammarPrinter.h"
#include "Converter/Inference/TRInferrer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

struct InferMeasure : QuorvelBench::ProcessMeasure {
    double inferenceGrowthMB = 0;
    int grammarLines = 0;
};

void measure(const QString& path)
{
    const double fileMB = double(QFileInfo(path).size()) / 1048576.0;
    const InferMeasure ours = QuorvelBench::isolated<InferMeasure>([&](InferMeasure& m) {
        const double start = QuorvelBench::now();
        const qint64 before = QuorvelBench::currentResidentBytes();
        const auto collection = TRInferrer::inferSchemaForXMLFile(path);
        m.seconds = QuorvelBench::now() - start;
        m.inferenceGrowthMB = double(QuorvelBench::peakResidentBytes() - before) / 1048576.0;
        auto& grammar = *collection->schemaDocumentMap().value(TREditorDocumentURI)->pattern();
        m.grammarLines = int(TRGrammarPrinter::print(grammar).count(u'\n')) + 1;
        m.ok = true;
    });
    const double reference = QuorvelBench::secondsToRun("xmllint", {"--stream", "--noout", path});
    if (!ours.ok || reference <= 0) {
        std::printf("%s: failed (ours %d, xmllint %.3f s)\n", qPrintable(path), ours.ok, reference);
        return;
    }
    std::printf("%s (%.1f MB): inference %.3f s, xmllint --stream %.3f s, ratio %.2f (goal <= 2.0); "
                "peak %.1f MB = %.2f x file, growth during inference %.1f MB = %.2f x file (goal < 2.0); "
                "grammar %d lines\n",
                qPrintable(QFileInfo(path).fileName()), fileMB, ours.seconds, reference, ours.seconds / reference,
                ours.peakMB, ours.peakMB / fileMB, ours.inferenceGrowthMB, ours.inferenceGrowthMB / fileMB,
                ours.grammarLines);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList paths;
    qint64 sizeMB = 50;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--size" && i + 1 < arguments.size())
            sizeMB = arguments[++i].toLongLong();
        else if (!arguments[i].startsWith("--"))
            paths << arguments[i];
    }
    if (paths.isEmpty())
        paths << QuorvelBench::writeTemporaryFile("infer.xml", QuorvelBench::generatedDocument(sizeMB * 1048576));
    for (const QString& path : paths)
        measure(path);
    return EXIT_SUCCESS;
}
