// Two conversions on two threads at once, each from its own instance document to its own
// simplified model: they share only the converter's immortal constants. The ThreadSanitizer
// run checks that this is clean.
#include "tests/Converter/XSDModelPrinter.h"

#include "Converter/Build/TRConversionStages.h"
#include "Converter/Inference/TRInferrer.h"

#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>


// Named, not anonymous: unity builds join test files.
namespace conversion_stages_thread_tests {

QString convertDocument(const QString& document)
{
    auto model = TRConversionStages::analyseBuildAndSimplify(TRInferrer::inferSchemaForXML(document),
                                                             TRErrorReporter::errorReporter());
    return model ? xsdprint::printSchema(model->rootSchema) : QString();
}

TEST(ConversionStagesThread, TwoConversionsAtOnce)
{
    const QString documents[] = {
        "<a xmlns='urn:a' k='1'><b>text</b><b x='y'/><c><b/></c></a>",
        "<list><item id='1' note='n'/><item id='2'/><mixed>t<item id='3'/>t</mixed></list>",
    };
    const QString expected[] = {convertDocument(documents[0]), convertDocument(documents[1])};
    ASSERT_FALSE(expected[0].isEmpty());
    ASSERT_FALSE(expected[1].isEmpty());

    QString seen[2];
    QuorvelTest::runOnTwoThreadsAtOnce([&](int i) {
        for (int round = 0; round < 20; ++round)
            seen[i] = convertDocument(documents[i]);
    });
    EXPECT_EQ(seen[0], expected[0]);
    EXPECT_EQ(seen[1], expected[1]);
}

} // namespace conversion_stages_thread_tests
