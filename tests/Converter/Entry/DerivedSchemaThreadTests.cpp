// Two whole derivations (inference to written schema documents) on two threads at once, as
// two document windows' markup threads run them: they share only the converter's immortal
// constants. The ThreadSanitizer run checks that this is clean.
#include "Converter/Entry/TRSchemaConverter.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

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
    std::latch start(2);
    auto run = [&](int i) {
        start.arrive_and_wait();
        for (int round = 0; round < 10; ++round)
            seen[i] = deriveDocument(documents[i]);
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    EXPECT_EQ(seen[0], expected[0]);
    EXPECT_EQ(seen[1], expected[1]);
}

}  // namespace derived_schema_thread_tests
