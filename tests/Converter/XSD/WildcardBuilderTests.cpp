/*
 * Checks in one table how a name class turns into XML Schema pieces: the plain names split out of
 * it, the wildcard that covers the rest, and the list of element wildcards made from that
 * wildcard. A case runs the steps in that order, and the wildcard built in the second step is the
 * input of the third. A case without a wildcard ends after the second step.
 */
#include "tests/Converter/ConverterTestDSL.h"

#include "Converter/XSD/TRNameClassSplitter.h"
#include "Converter/XSD/TRWildcardBuilder.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files, and the DSL's short names must stay
// visible only here.
namespace xsd_wildcard_builder_tests {

using namespace trdsl;


// Writes each name as namespace|local, so a name without a namespace shows as |a and cannot be
// confused with urn:u|a.
QStringList splitNames(TRNameClass& nameClass)
{
    QStringList names;
    for (const auto& name : TRNameClassSplitter::splitNameClass(nameClass))
        names << name->namespaceURI() + "|" + name->localName();
    return names;
}

struct SplitCase {
    const char* label;
    TRNameClassPtr nameClass;
    QStringList names;
    TRWildcardPtr wildcard;                 // null: none
    // Compared by position, so the order of the split counts; left empty when wildcard is null.
    std::vector<TRWildcardPtr> elementWildcards;
};

TEST(XSDNameClassSplit, NamesWildcardsAndElementWildcards)
{
    const TRName ux = qn("x", "urn:u");
    const TRName y = qn("y");
    // Excluding urn:u from any name makes the split yield two parts: everything but urn:u and the
    // empty namespace, then the empty namespace alone. An excluded name follows its namespace, so
    // y goes to the second part and x in urn:v stays with the first.
    const SplitCase cases[] = {
        {"single name", nm("urn:u", "x"), {"urn:u|x"}, nullptr, {}},
        {"choice of names", ncChoice({nm("", "a"), nm("urn:u", "b")}), {"|a", "urn:u|b"}, nullptr, {}},
        {"any name", anyName(), {}, wildcard(false, {}), {wildcard(false, {})}},
        {"any name except a namespace", anyName(nsName("urn:u")), {}, wildcard(false, {"urn:u"}),
         {wildcard(false, {"urn:u", ""}), wildcard(true, {""})}},
        {"any name except names", anyName(ncChoice({nm("urn:u", "x"), nm("", "y")})), {},
         wildcard(false, {}, {ux, y}), {wildcard(false, {}, {ux, y})}},
        {"split keeps each excluded name with its part", anyName(ncChoice({nsName("urn:u"), nm("urn:v", "x"), nm("", "y")})),
         {}, wildcard(false, {"urn:u"}, {qn("x", "urn:v"), y}),
         {wildcard(false, {"urn:u", ""}, {qn("x", "urn:v")}), wildcard(true, {""}, {y})}},
        {"any name except the empty namespace stays one", anyName(nsName("")), {}, wildcard(false, {""}),
         {wildcard(false, {""})}},
        {"namespace except a name", nsName("urn:u", ncChoice({nm("urn:u", "x"), nm("urn:v", "z")})), {},
         wildcard(true, {"urn:u"}, {ux}), {wildcard(true, {"urn:u"}, {ux})}},
        {"name allowed again", anyName(nsName("urn:u", nm("urn:u", "x"))), {"urn:u|x"}, wildcard(false, {"urn:u"}),
         {wildcard(false, {"urn:u", ""}), wildcard(true, {""})}},
        {"choice of wildcards is their union", ncChoice({anyName(nsName("urn:u")), nsName("urn:u"), nm("", "a")}),
         {"|a"}, wildcard(false, {}), {wildcard(false, {})}},
        {"inherited namespace", nsName("#inherit"), {}, wildcard(true, {"urn:inherited"}),
         {wildcard(true, {"urn:inherited"})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(splitNames(*c.nameClass), c.names);
        const TRWildcardPtr built = TRWildcardBuilder::wildcardWithNameClassInheritedNamespace(*c.nameClass,
                                                                                              "urn:inherited");
        // Both must be null or both set; this has to stop the test before the expected wildcard is
        // dereferenced below.
        ASSERT_EQ(built == nullptr, c.wildcard == nullptr);
        if (!built)
            continue;
        EXPECT_TRUE(built->isEqual(*c.wildcard));
        const auto split = TRWildcardBuilder::splitElementWildcard(built);
        ASSERT_EQ(split.size(), c.elementWildcards.size());
        for (std::size_t i = 0; i < split.size(); ++i)
            EXPECT_TRUE(split[i]->isEqual(*c.elementWildcards[i])) << "element wildcard " << i;
    }
    // No wildcard gives an empty list, not a list holding null.
    EXPECT_TRUE(TRWildcardBuilder::splitElementWildcard(nullptr).empty());
}

}  // namespace xsd_wildcard_builder_tests
