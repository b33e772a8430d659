// Deriving W3C XML Schema documents from a file cold, against `xmllint --stream --noout`, both
// run the same way: a fresh process started with exec, from the file to the schema texts
// (reading, inference, analysis, build, simplification, writing).
//
//   cold_derive [file.xml ...] [--sizes 10,50] [--pairs N]
//
// Generated documents of each size in --sizes megabytes (default 10 and 50), the real files
// this machine has (see ColdRuns.h), then every file given. The converter reads the file's
// bytes as they are where they are UTF-8 (its reader's scan). Goal: at most 2.0 times xmllint.
#include "BenchSupport.h"
#include "ColdRuns.h"

#include "Converter/Entry/TRSchemaConverter.h"
#include "Converter/Inference/TRInferrer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

using namespace QuorvelBench;

int child(int argc, char** argv, const QString& path)
{
    ColdChild::split("exec-to-main", ColdChild::secondsSinceFork());
    QCoreApplication application(argc, argv);
    ColdChild::split("start-up", ColdChild::secondsSinceFork());
    double start = now();
    const auto collection = TRInferrer::inferSchemaForXMLFile(path);
    ColdChild::split("inference", now() - start);
    start = now();
    const QString name = QStringLiteral("QuorvelDerivedSchema.xsd");
    const auto schemas =
        TRSchemaConverter::deriveW3CXMLSchemaForSchemaCollectionWithXSDFilenameErrorReporter(collection, name, nullptr);
    ColdChild::split("derivation", now() - start);
    ColdChild::split("to-result", ColdChild::secondsSinceFork());
    if (schemas)
        ColdChild::value("schema-documents", double(schemas->size()));
    ColdChild::finish(schemas && schemas->contains(name) ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (ColdChild::take(arguments))
        return child(argc, argv, arguments.value(1));

    QCoreApplication application(argc, argv);
    arguments = application.arguments().mid(1);
    const int pairs = int(takeNumberOption(arguments, QStringLiteral("--pairs"), 5));
    const std::vector<int> sizes = takeSizes(arguments, {10, 50});
    const QStringList paths = generatedFiles(sizes, QStringLiteral("quorvel-cold-derive")) + realFiles() + arguments;
    std::printf("cold derive: fresh processes, %d pairs each, %s\n", pairs, qPrintable(machineLoad()));
    for (const QString& path : paths) {
        const ColdPairRuns runs = runPairs(
            pairs,
            [&] {
                return runReference(QStringLiteral("xmllint"),
                                    {QStringLiteral("--stream"), QStringLiteral("--noout"), path});
            },
            [&] {
                return runSelf({QStringLiteral("--cold-child"), path});
            });
        printPairs(QFileInfo(path).fileName(), QStringLiteral("xmllint --stream --noout"), runs, QFileInfo(path).size(),
                   2.0);
    }
    return 0;
}
