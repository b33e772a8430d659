// Two conversions on two threads at once: each analyses its own grammar and transforms its
// own XML Schema model; they share only the converter's immortal constants (the shared
// child types, the empty attribute group), which both touch first at the same moment. The
// ThreadSanitizer run checks that this is clean.
#include "tests/Converter/ConverterTestDSL.h"

#include "Converter/XSD/TRChildTypeVisitor.h"
#include "Converter/XSD/TRXSDSchema.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"
#include "Converter/XSD/TRXSDSchemaTransformer.h"

#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>


// Named, not anonymous: unity builds join test files, and the DSL's short names must stay
// visible only here.
namespace xsd_analysis_thread_tests {

using namespace trdsl;


struct AnalysisSeen {
    quint64 startFlags = 0;
    quint64 cycleFlags = 99;
    const TRChildType* notAllowed = nullptr;
    const TRAttributeUse* emptyGroup = nullptr;
    bool modelUnchanged = false;
};

AnalysisSeen analyseAndTransform()
{
    AnalysisSeen seen;
    const TRPatternPtr loopBody = opt(ref("loop"));
    auto info = TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(
        collection(grammar({{TRStartDefineName, choice({el("a", text()), attr("x", list(notAllowed())), ref("loop")})},
                            {"loop", loopBody}})),
        TRErrorReporter::errorReporter());
    seen.startFlags = info->childTypeForPattern(*info->start())->flags();
    seen.cycleFlags = info->childTypeForPattern(*loopBody)->flags();
    seen.notAllowed = TRChildTypeNotAllowed().get();

    auto schema = TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, "main.xsd", QString());
    const TRXSDParticlePtr particle = seq({xel("a", complexContent(gref("g"))), xel("b", notAllowedContent())});
    auto root = schema->addRootWithParticleLocationAnnotation(particle, nullptr, nullptr);
    TRXSDSchemaTransformer(schema).transform();
    seen.modelUnchanged = root->particle() == particle;
    seen.emptyGroup = TRAttributeGroupEmpty().get();
    return seen;
}

TEST(XSDAnalysisThread, TwoConversionsAtOnce)
{
    AnalysisSeen seen[2];
    QuorvelTest::runOnTwoThreadsAtOnce([&](int i) {
        seen[i] = analyseAndTransform();
    });

    for (const AnalysisSeen& s : seen) {
        EXPECT_EQ(s.startFlags, TRChildType::Element | TRChildType::Empty);
        EXPECT_EQ(s.cycleFlags, TRChildType::Empty);
        EXPECT_EQ(s.notAllowed, seen[0].notAllowed);
        EXPECT_EQ(s.emptyGroup, seen[0].emptyGroup);
        EXPECT_TRUE(s.modelUnchanged);
    }
}

}  // namespace xsd_analysis_thread_tests
