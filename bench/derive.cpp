// The whole derivation of W3C XML Schema documents from one document, as a user waits for it.
//
//   derive [--size MB] [--pairs N] [file.xml ...]
//
// 1. A document of --size MB (default 50; generated) or each file given: from the file to the
//    written schema texts (reading, inference, analysis, build, simplification, writing), each
//    run the first of a fresh process, paired with `xmllint --stream --noout` on the same file
//    at the same moment; the ratio of their medians (goal: at most 2.0).
// 2. A generated 1 MB document without a grammar through the editor's text entry point (the
//    text already in memory, as the markup thread has it): the median latency of fresh
//    processes (goal: well under the 0.25 s pause before re-markup).
#include "BenchSupport.h"

#include "Converter/Entry/TRSchemaConverter.h"
#include "Converter/Inference/TRInferrer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

const QString derivedSchemaName = QStringLiteral("QuorvelDerivedSchema.xsd");

struct DeriveMeasure : QuorvelBench::ProcessMeasure {
    int documents = 0;
    qint64 schemaCharacters = 0;
};

void record(DeriveMeasure& m, const std::optional<TRDerivedSchemas>& schemas, double start)
{
    m.seconds = QuorvelBench::now() - start;
    m.ok = schemas && schemas->contains(derivedSchemaName);
    if (!schemas)
        return;
    m.documents = int(schemas->size());
    for (const QString& text : *schemas)
        m.schemaCharacters += text.size();
}

void measureFile(const QString& path, int pairs)
{
    const double fileMB = double(QFileInfo(path).size()) / 1048576.0;
    const auto runs = QuorvelBench::coldPairs<DeriveMeasure>(
        pairs, [&] { return QuorvelBench::xmllint({"--stream", "--noout"}, path); },
        [&](DeriveMeasure& m) {
            const double start = QuorvelBench::now();
            const auto collection = TRInferrer::inferSchemaForXMLFile(path);
            record(m, TRSchemaConverter::deriveW3CXMLSchemaForSchemaCollectionWithXSDFilenameErrorReporter(
                          collection, derivedSchemaName, nullptr),
                   start);
        });
    if (!QuorvelBench::allOK(runs.ours) || !QuorvelBench::allOK(runs.reference)) {
        std::printf("%s: failed\n", qPrintable(path));
        return;
    }
    const double ours = QuorvelBench::medianOf(runs.ours, &DeriveMeasure::seconds);
    const double reference = QuorvelBench::medianOf(runs.reference, &QuorvelBench::ProcessMeasure::seconds);
    std::printf("%s (%.1f MB): derivation %.3f s, xmllint --stream %.3f s (medians of %d fresh processes each), "
                "ratio %.2f (goal <= 2.0); peak %.1f MB; %d schema documents, %lld characters\n",
                qPrintable(QFileInfo(path).fileName()), fileMB, ours, reference, pairs, ours / reference,
                QuorvelBench::medianOf(runs.ours, &DeriveMeasure::peakMB), runs.ours.front().documents,
                runs.ours.front().schemaCharacters);
}

void measureEditorText(qint64 bytes, int runs)
{
    const QString text = QString::fromUtf8(QuorvelBench::generatedDocument(bytes));
    std::vector<DeriveMeasure> measures;
    for (int i = 0; i < runs; ++i) {
        measures.push_back(QuorvelBench::isolated<DeriveMeasure>([&](DeriveMeasure& m) {
            const double start = QuorvelBench::now();
            record(m, TRSchemaConverter::deriveW3CXMLSchemaForXMLTextWithXSDFilenameErrorReporter(
                          text, derivedSchemaName, nullptr),
                   start);
        }));
    }
    if (!QuorvelBench::allOK(measures)) {
        std::printf("editor text (%.1f MB): failed\n", double(bytes) / 1048576.0);
        return;
    }
    std::printf("editor text (%.1f MB, no grammar): derivation %.3f s (median of %d fresh processes; "
                "goal well under 0.25 s)\n",
                double(bytes) / 1048576.0, QuorvelBench::medianOf(measures, &DeriveMeasure::seconds), runs);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const qint64 sizeMB = QuorvelBench::takeNumberOption(arguments, "--size", 50);
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, "--pairs", 3));
    QStringList paths;
    for (const QString& argument : arguments)
        if (!argument.startsWith("--"))
            paths << argument;
    if (paths.isEmpty())
        paths << QuorvelBench::writeTemporaryFile("derive.xml", QuorvelBench::generatedDocument(sizeMB * 1048576));
    for (const QString& path : paths)
        measureFile(path, pairs);
    measureEditorText(1048576, 5);
    return EXIT_SUCCESS;
}
