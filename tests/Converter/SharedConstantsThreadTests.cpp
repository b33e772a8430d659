// Conversions run on several markup threads at once and share only the converter's
// constants, each made on first use. Two threads touch them first at the same moment; the
// ThreadSanitizer run checks that this is clean. Each test runs in a process of its own
// (ctest), so the first touch really happens here.
#include "Converter/Base/TRConstants.h"
#include "Converter/Datatype/TRDatatypeInferrer.h"
#include "Converter/Datatype/TRDatatypeLibrary.h"
#include "Converter/Datatype/TRNaming.h"
#include "Converter/Pattern/TRCombine.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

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
    std::latch start(2);
    Seen seen[2];
    auto run = [&](int i) {
        start.arrive_and_wait();
        seen[i] = touchEverything();
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();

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
