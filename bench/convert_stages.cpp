// The converter's stages before writing (analysis, build, simplification) on grammars inferred
// from generated documents of 50, 500 and 5,000 element names with 20 attributes each.
//
//   convert_stages [--names N ...]
//
// For each size, in a fresh process of its own (what a user waits for the first time): the
// seconds of each stage, and how each grows against the smallest size, next to n log n
// (goal: no stage grows faster than n log n).
#include "BenchSupport.h"

#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TRGuide.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct StageMeasure : QuorvelBench::ProcessMeasure {
    double analysis = 0;
    double build = 0;
    double transform = 0;
};

// Every name occurs under the root twice (so that its attributes are inferred as required
// or optional) and holds the next name, so the grammar is one chain of n defines.
QString generatedDocument(int names)
{
    QString text = "<root>";
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (int i = 0; i < names; ++i) {
            text += QString("<e%1").arg(i);
            for (int a = 0; a < 20; ++a) {
                if (repeat == 0 || a % 3)
                    text += QString(" a%1='%2'").arg(a).arg(a % 2 ? QString::number(i) : QString("v%1").arg(i));
            }
            text += i + 1 < names ? QString("><e%1/></e%2>").arg(i + 1).arg(i) : QString(">text</e%1>").arg(i);
        }
    }
    return text + "</root>";
}

StageMeasure measure(int names)
{
    const QString document = generatedDocument(names);
    return QuorvelBench::isolated<StageMeasure>([&](StageMeasure& m) {
        auto collection = TRInferrer::inferSchemaForXML(document);
        auto reporter = TRErrorReporter::errorReporter();
        double start = QuorvelBench::now();
        auto info = TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(collection, reporter);
        m.analysis = QuorvelBench::now() - start;
        start = QuorvelBench::now();
        auto schema = TRBasicBuilder::buildBasicSchemaWithSchemaInfoGuideErrorReporter(
            *info, TRGuide::guideWithDefaultGroupEnableAbstractElements(true), reporter);
        m.build = QuorvelBench::now() - start;
        start = QuorvelBench::now();
        TRTransformer::transformerWithSchemaErrorReporter(schema, reporter)->transform();
        m.transform = QuorvelBench::now() - start;
        m.seconds = m.analysis + m.build + m.transform;
        m.ok = !reporter->hadError();
    });
}

double nLogN(double n) { return n * std::log2(n); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::vector<int> sizes;
    QStringList arguments = application.arguments().mid(1);
    while (arguments.contains("--names"))
        sizes.push_back(int(QuorvelBench::takeNumberOption(arguments, "--names", 50)));
    if (sizes.empty())
        sizes = {50, 500, 5000};
    StageMeasure first;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const StageMeasure m = measure(sizes[i]);
        if (!m.ok) {
            std::printf("%d names: failed\n", sizes[i]);
            continue;
        }
        if (i == 0)
            first = m;
        const double expected = nLogN(sizes[i]) / nLogN(sizes[0]);
        std::printf("%d names x 20 attributes: analysis %.4f s (x%.1f), build %.4f s (x%.1f), "
                    "transform %.4f s (x%.1f); n log n grows x%.1f; peak %.1f MB\n",
                    sizes[i], m.analysis, m.analysis / first.analysis, m.build, m.build / first.build, m.transform,
                    m.transform / first.transform, expected, m.peakMB);
    }
    return EXIT_SUCCESS;
}
