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
    ColdBench bench;
    bench.title = QStringLiteral("cold derive");
    bench.referenceArguments = {QStringLiteral("--stream"), QStringLiteral("--noout")};
    bench.referenceName = QStringLiteral("xmllint --stream --noout");
    bench.goal = 2.0;
    bench.documents = [](QStringList& arguments) -> std::optional<QStringList> {
        const std::vector<int> sizes = takeSizes(arguments, {10, 50});
        return generatedFiles(sizes, QStringLiteral("quorvel-cold-derive")) + realFiles() + arguments;
    };
    bench.child = child;
    return runColdBench(argc, argv, bench);
}
