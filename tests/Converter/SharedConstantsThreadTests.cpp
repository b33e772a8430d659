// Conversions run on several markup threads at once and share only the converter's
// constants, each made on first use. Two threads touch them first at the same moment; the
// ThreadSanitizer run checks that this is clean. Each test runs in a process of its own
// (ctest), so the first touch really happens here.
#include "Converter/Base/TRConstants.h"
#include "Converter/Datatype/TRDatatypeInferrer.h"
#include "Converter/Datatype/TRDatatypeLibrary.h"
#include "Converter/Datatype/TRNaming.h"
#include "Converter/Pattern/TRCombine.h"

#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>


namespace {

struct Seen {
    const TRCombine* choice = nullptr;
    const TRCombine* interleave = nullptr;
    const TRDatatypeLibrary* library = nullptr;
    const TRDatatypeBase* integer = nullptr;
    bool ideographIsName = false;
    bool digitIsNCName = true;
    QString inferred;
    bool inheritMarker = false;
};

Seen touchEverything()
{
    Seen seen;
    seen.choice = TRCombineChoice();
    seen.interleave = TRCombineInterleave();
    seen.ideographIsName = TRNaming::isName(QString::fromUtf16(u"\u4E00a"));
    seen.digitIsNCName = TRNaming::isNCName(u"1a");
    seen.library = &TRDatatypeLibrary::datatypeLibraryWithNamespaceURI(TRDatatypeRepertoire::URI());
    seen.integer = seen.library->datatypeWithName("integer").get();
    TRDatatypeInferrer inferrer(TRDatatypeRepertoire::datatypeRepertoire(), "12");
    inferrer.addValue("http://h/p");
    inferrer.addValue("3");
    seen.inferred = inferrer.typeName() ? inferrer.typeName()->localName() : QString();
    const QString marker = TRInheritNamespace;
    seen.inheritMarker = TRIsInheritNamespace(marker);
    return seen;
}

}  // namespace

TEST(ConverterSharedConstantsThread, FirstTouchFromTwoThreadsAtOnce)
{
    Seen seen[2];
    QuorvelTest::runOnTwoThreadsAtOnce([&](int i) {
        seen[i] = touchEverything();
    });

    for (const Seen& s : seen) {
        EXPECT_EQ(s.choice, seen[0].choice);
        EXPECT_EQ(s.interleave, seen[0].interleave);
        EXPECT_EQ(s.library, seen[0].library);
        EXPECT_EQ(s.integer, seen[0].integer);
        EXPECT_TRUE(s.ideographIsName);
        EXPECT_FALSE(s.digitIsNCName);
        EXPECT_EQ(s.inferred, "anyURI");
        EXPECT_TRUE(s.inheritMarker);
    }
    EXPECT_NE(seen[0].choice, seen[0].interleave);
    EXPECT_EQ(seen[0].choice->value(), "choice");
}
