// Two whole derivations (inference to written schema documents) on two threads at once, as
// two document windows' markup threads run them: they share only the converter's immortal
// constants. The ThreadSanitizer run checks that this is clean.
#include "Converter/Entry/TRSchemaConverter.h"

#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>


// Named, not anonymous: unity builds join test files.
namespace derived_schema_thread_tests {

TRDerivedSchemas deriveDocument(const QString& document)
{
    return TRSchemaConverter::deriveW3CXMLSchemaForXMLTextWithXSDFilenameErrorReporter(
               document, "QuorvelDerivedSchema.xsd", nullptr)
        .value_or(TRDerivedSchemas());
}

TEST(DerivedSchemaThread, TwoDerivationsAtOnce)
{
    const QString documents[] = {
        "<r:a xmlns:r='urn:r' xmlns:m='urn:m' m:k='1' xml:lang='en'><r:b>text</r:b><m:b x='y'/><r:c><r:b/></r:c></r:a>",
        "<list><item id='1' note='n'/><item id='2'/><mixed>t<item id='3'/>t</mixed></list>",
    };
    const TRDerivedSchemas expected[] = {deriveDocument(documents[0]), deriveDocument(documents[1])};
    ASSERT_EQ(expected[0].size(), 2);
    ASSERT_EQ(expected[1].size(), 1);

    TRDerivedSchemas seen[2];
    QuorvelTest::runOnTwoThreadsAtOnce([&](int i) {
        for (int round = 0; round < 10; ++round)
            seen[i] = deriveDocument(documents[i]);
    });
    EXPECT_EQ(seen[0], expected[0]);
    EXPECT_EQ(seen[1], expected[1]);
}

}  // namespace derived_schema_thread_tests
