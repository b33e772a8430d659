/*
 * Runs the transformer over small hand-made schemas and compares exact printed dumps, indentation
 * included. Most tests go through two helpers, one for a root particle and one for attribute uses:
 * each puts its input into a fresh schema, keeps the returned definition, transforms the schema
 * and prints what the definition then holds. That works because the transformer replaces the
 * contents of definitions in place. Where identity matters, the tests compare pointers instead of
 * text, to tell a kept or reused object from an equal new one.
 */
#include "tests/Converter/ConverterTestDSL.h"
#include "tests/Converter/XSDModelPrinter.h"

#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files.
namespace transformer_tests {

using namespace trdsl;

TRXSDSchemaPtr newSchema()
{
    return TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, "main", QString());
}

// A null particle stands for no content and prints as a bare complexContent line.
TRComplexTypePtr emptyContent() { return complexContent(nullptr); }
TRXSDParticlePtr xelNs(const QString& local, const QString& ns)
{
    return TRElement::elementWithLocationAnnotationNameComplexType(nullptr, nullptr, qn(local, ns), emptyContent());
}
// Wraps a particle as the whole content of an element, the one position in these tests where an
// all group is kept as it is.
TRXSDParticlePtr owner(TRXSDParticlePtr particle) { return xel("owner", complexContent(std::move(particle))); }

// The printed root particle after one transformation of a schema whose only item is a root
// declaration of `particle` (plus the group definitions given).
QString transformRoot(TRXSDParticlePtr particle, std::vector<std::pair<QString, TRXSDParticlePtr>> groups = {})
{
    auto schema = newSchema();
    auto root = schema->addRootWithParticleLocationAnnotation(std::move(particle), nullptr, nullptr);
    // The root is added before the groups it refers to. References carry only a name, so the
    // groups need to exist by the time the transform runs, not earlier.
    for (auto& [name, groupParticle] : groups)
        schema->defineGroupWithNameParticleLocationAnnotation(name, groupParticle, nullptr, nullptr);
    TRTransformer::transformerWithSchemaErrorReporter(schema, TRErrorReporter::errorReporter())->transform();
    xsdprint::Printer printer;
    // Read from the definition after the transform; the particle passed in is the one from before
    // it.
    printer.particle(root->particle(), 0);
    return printer.text();
}

TEST(Transformer, LegalAllGroupOfAnElementIsKept)
{
    // Each member is a plain element of no other namespace and occurs at most once, which is what
    // keeps the group legal.
    const auto kept = owner(all({xel("a", emptyContent()), repeat(xel("b", emptyContent()), TROccursOptional)}));
    auto schema = newSchema();
    auto root = schema->addRootWithParticleLocationAnnotation(kept, nullptr, nullptr);
    TRTransformer::transformerWithSchemaErrorReporter(schema, TRErrorReporter::errorReporter())->transform();
    // Compares pointers: the very same particle must come back, not a rebuilt copy that prints
    // alike.
    EXPECT_EQ(root->particle(), kept);
    // An all group without members counts as legal too.
    EXPECT_EQ(transformRoot(owner(all({}))), "element owner\n  complexContent\n    all\n");
}

TEST(Transformer, OtherAllGroupsBecomeRepeatedChoices)
{
    const auto a = xel("a", emptyContent());
    const auto b = xel("b", emptyContent());
    // Each case breaks one condition for keeping the group: a member from another namespace, a
    // member that may occur twice, a member that is not an element, a group that is not the
    // content of an element. The result accepts more than the source. With a and b 0..2, the
    // rewrite is a choice of a and b repeated 0..*, and the inner count is dropped because the
    // outer repeat already covers it. A sequence inside becomes a choice for the same reason:
    // order no longer counts.
    const struct {
        TRXSDParticlePtr particle;
        QString expected;
    } cases[] = {
        {owner(all({a, xelNs("x", "urn:other")})),
         "element owner\n  complexContent\n    repeat 0..*\n      choice\n        element a\n"
         "          complexContent\n        element {urn:other}x\n          complexContent\n"},
        {owner(all({a, repeat(b, TROccurs(0, 2))})),
         "element owner\n  complexContent\n    repeat 0..*\n      choice\n        element a\n"
         "          complexContent\n        element b\n          complexContent\n"},
        {owner(all({seq({a, b})})),
         "element owner\n  complexContent\n    repeat 0..*\n      choice\n        choice\n          element a\n"
         "            complexContent\n          element b\n            complexContent\n"},
        {all({a}), "repeat 0..*\n  choice\n    element a\n      complexContent\n"},
        // A nested element's own legal all group is kept inside the rewritten outer one.
        {owner(all({xelNs("x", "urn:other"), owner(all({a}))})),
         "element owner\n  complexContent\n    repeat 0..*\n      choice\n        element {urn:other}x\n"
         "          complexContent\n        element owner\n          complexContent\n            all\n"
         "              element a\n                complexContent\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transformRoot(c.particle), c.expected);
}

TEST(Transformer, AllBodyInlinesGroupsThatHoldSequencesAndStopsAtCycles)
{
    const auto a = xel("a", emptyContent());
    // plain holds no sequence, so its reference stays. seq must be opened up: behind a kept
    // reference its sequence would still fix an order, while the members of an all group may be
    // interleaved. Inlined, the sequence turns into a choice of its two elements.
    EXPECT_EQ(transformRoot(all({gref("plain"), gref("seq")}), {{"plain", a}, {"seq", seq({a, a})}}),
              "repeat 0..*\n  choice\n    groupRef plain\n    choice\n      element a\n        complexContent\n"
              "      element a\n        complexContent\n");
    // "loop" holds a sequence that refers back to itself: inlined once, then kept as a reference.
    EXPECT_EQ(transformRoot(all({gref("loop")}), {{"loop", seq({a, repeat(gref("loop"), TROccursOptional)})}}),
              "repeat 0..*\n  choice\n    choice\n      element a\n        complexContent\n      groupRef loop\n");
    // A cycle without a sequence answers no and stays a reference.
    EXPECT_EQ(transformRoot(all({gref("round")}), {{"round", xchoice({a, gref("round")})}}),
              "repeat 0..*\n  choice\n    groupRef round\n");
}

TEST(Transformer, UnionsOfEnumerationsOfOneBaseCombine)
{
    // Builds a restriction of the base that has one enumeration facet for each value, in the order
    // given.
    auto enumeration = [](const QString& base, std::initializer_list<QString> values) {
        TRFacetList facets;
        for (const QString& v : values)
            facets.push_back(facet("enumeration", v));
        return restriction(base, std::move(facets));
    };
    // Members combine only when all restrict the same base and carry nothing but enumerations;
    // values then follow member order, a b c d in the first case. Merging the others would change
    // the meaning: facets of different kinds in one restriction all apply at once, so "a" with
    // length 0 would accept nothing, and a bare token member accepts any token, which a list
    // holding only "a" would not. A union of one member remains a union.
    const struct {
        TRSimpleTypePtr type;
        QString expected;
    } cases[] = {
        {stUnion({enumeration("token", {"a", "b"}), enumeration("token", {"c", "d"})}),
         "restriction token\n  facet enumeration=\"a\"\n  facet enumeration=\"b\"\n  facet enumeration=\"c\"\n"
         "  facet enumeration=\"d\"\n"},
        {stUnion({enumeration("token", {"a"}), enumeration("NCName", {"c"})}),
         "union\n  restriction token\n    facet enumeration=\"a\"\n  restriction NCName\n"
         "    facet enumeration=\"c\"\n"},
        {stUnion({enumeration("token", {"a"}), restriction("token", {facet("length", "0")})}),
         "union\n  restriction token\n    facet enumeration=\"a\"\n  restriction token\n    facet length=\"0\"\n"},
        {stUnion({enumeration("token", {"a"}), restriction("token")}),
         "union\n  restriction token\n    facet enumeration=\"a\"\n  restriction token\n"},
        {stUnion({enumeration("token", {"a"})}), "union\n  restriction token\n    facet enumeration=\"a\"\n"},
    };
    for (const auto& c : cases) {
        auto schema = newSchema();
        auto definition = schema->defineSimpleTypeWithNameSimpleTypeLocationAnnotation("t", c.type, nullptr, nullptr);
        TRTransformer::transformerWithSchemaErrorReporter(schema, TRErrorReporter::errorReporter())->transform();
        xsdprint::Printer printer;
        printer.simpleType(definition->simpleType(), 0);
        EXPECT_EQ(printer.text(), c.expected);
        // A pointer comparison, so it holds for the unions that print unchanged as well.
        EXPECT_NE(definition->simpleType(), c.type) << "a union is always made anew";
    }
}

// The printed attribute uses of an attribute-group definition "uses" after the transform.
QString transformUses(TRAttributeUsePtr uses, std::vector<std::pair<QString, TRAttributeUsePtr>> groups = {})
{
    auto schema = newSchema();
    // The definition under test comes first and the groups it may refer to follow, found by name
    // during the transform. They are transformed in the same run, but only "uses" is printed.
    auto definition = schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation("uses", std::move(uses),
                                                                                          nullptr, nullptr);
    for (auto& [name, groupUses] : groups)
        schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(name, groupUses, nullptr, nullptr);
    TRTransformer::transformerWithSchemaErrorReporter(schema, TRErrorReporter::errorReporter())->transform();
    xsdprint::Printer printer;
    printer.uses(definition->attributeUses(), 0);
    return printer.text();
}

TEST(AttributeTransformation, ChoicesBecomeGroupsThatAcceptEveryBranch)
{
    const auto integer = restriction("integer");
    const auto token = restriction("token");
    // An attribute stays required only if every branch has it; otherwise it becomes optional, as a
    // and b do in the first case. In the second, c is in both branches with one type, so it is
    // kept once and required, a turns optional, and the second branch has nothing left to add.
    // Types that differ form a union, and defaults that differ are dropped, leaving the attribute
    // optional.
    const struct {
        TRAttributeUsePtr uses;
        QString expected;
    } cases[] = {
        {attrChoice({xattr("a"), xattr("b")}),
         "attributeGroup\n  optional\n    attribute a\n  optional\n    attribute b\n"},
        {attrChoice({attrGroup({xattr("c", integer), xattr("a")}), attrGroup({xattr("c", integer)})}),
         "attributeGroup\n  attributeGroup\n    attribute c\n      restriction integer\n    optional\n"
         "      attribute a\n"},
        {attrChoice({xattr("d", integer), xattr("d", token)}),
         "attributeGroup\n  attribute d\n    union\n      restriction integer\n      restriction token\n"},
        {attrChoice({xattr("d", integer), attrGroup({xattr("e")})}),
         "attributeGroup\n  optional\n    attribute d\n      restriction integer\n  attributeGroup\n    optional\n"
         "      attribute e\n"},
        // One branch has d without type or default: its d stays, the other's is dropped.
        {attrChoice({xattr("d", integer), attrGroup({xattr("d"), xattr("e")})}),
         "attributeGroup\n  attributeGroup\n    attribute d\n    optional\n      attribute e\n"},
        // Untyped d with different defaults: the merged d has no type (no empty union).
        {attrChoice({optAttr(xattr("d"), "1"), optAttr(xattr("d"), "2")}),
         "attributeGroup\n  optional\n    attribute d\n"},
        // Equal types once: that type itself, not a union of one.
        {attrChoice({optAttr(xattr("d", integer), "1"), optAttr(xattr("d", integer), "2")}),
         "attributeGroup\n  optional\n    attribute d\n      restriction integer\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transformUses(c.uses), c.expected);
}

TEST(AttributeTransformation, EnumerationTypesOfDisagreeingBranchesCombine)
{
    const auto a = restriction("token", {facet("enumeration", "a")});
    const auto b = restriction("token", {facet("enumeration", "b")});
    // The empty branch lacks d, so d becomes optional, yet its type is left alone because only one
    // branch gives one.
    EXPECT_EQ(transformUses(attrChoice({xattr("d", a), attrGroup({})})),
              "attributeGroup\n  optional\n    attribute d\n      restriction token\n"
              "        facet enumeration=\"a\"\n");
    // Both branches have d, so it stays required. The union of the two types is itself combined as
    // in the union test above, which is why a single restriction with a and b is printed and no
    // union line.
    EXPECT_EQ(transformUses(attrChoice({xattr("d", a), xattr("d", b)})),
              "attributeGroup\n  attribute d\n    restriction token\n      facet enumeration=\"a\"\n"
              "      facet enumeration=\"b\"\n");
}

TEST(AttributeTransformation, WildcardsOfAGroupMerge)
{
    // Two lists of allowed namespaces add up to one wildcard that allows both, put at the place of
    // the last one. The emptied places print as (empty), so the other uses keep their positions.
    EXPECT_EQ(transformUses(attrGroup({anyAttr(wildcard(true, {"urn:a"})), xattr("x"),
                                       anyAttr(wildcard(true, {"urn:b"}))})),
              "attributeGroup\n  (empty)\n  attribute x\n  (empty)\n  anyAttribute +(urn:a urn:b)\n");
    // The wider wildcard stays where it stands; the narrower one's place is left empty.
    EXPECT_EQ(transformUses(attrGroup({anyAttr(wildcard(false, {})), anyAttr(wildcard(true, {"urn:a"}))})),
              "attributeGroup\n  anyAttribute -()\n  (empty)\n");
    // The same pair in the opposite order: an exclusion list with nothing in it covers every
    // namespace, so it wins wherever it stands.
    EXPECT_EQ(transformUses(attrGroup({anyAttr(wildcard(true, {"urn:a"})), anyAttr(wildcard(false, {}))})),
              "attributeGroup\n  (empty)\n  anyAttribute -()\n");
}

TEST(AttributeTransformation, ReferencesAreKeptOrReplacedByTheirRewrittenGroup)
{
    // Each branch declares c required; the other branch lacks it, so c must become optional
    // and the reference gives way to the group's rewritten uses.
    EXPECT_EQ(transformUses(attrChoice({attrGroupRef("g"), xattr("b")}), {{"g", attrGroup({xattr("c")})}}),
              "attributeGroup\n  attributeGroup\n    optional\n      attribute c\n  optional\n    attribute b\n");
    // Here both branches bring c as required, so nothing has to change and the reference can stay;
    // the second, equal one is dropped.
    EXPECT_EQ(transformUses(attrChoice({attrGroupRef("g"), attrGroupRef("g")}), {{"g", attrGroup({xattr("c")})}}),
              "attributeGroup\n  attributeGroupRef g\n");
}

TEST(AttributeTransformation, DefinitionsAreTransformedOnceAndCyclesEnd)
{
    auto schema = newSchema();
    // Refers to "late" before that group is defined, so the pass meets the reference ahead of the
    // definition.
    schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "user", attrChoice({attrGroupRef("late"), xattr("b")}), nullptr, nullptr);
    auto late = schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "late", attrChoice({xattr("x"), xattr("y")}), nullptr, nullptr);
    // A choice that refers to its own group, which would recurse without end unless the
    // transformer notices that the group is already being worked on.
    auto loop = schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "loop", attrChoice({attrGroupRef("loop"), xattr("z")}), nullptr, nullptr);
    auto transformer = TRTransformer::transformerWithSchemaErrorReporter(schema, TRErrorReporter::errorReporter());
    // Asks for the rewritten group by name before the pass, on the same transformer, since the
    // result is remembered there and not in the schema.
    const TRAttributeUsePtr first = transformer->transformedAttributeGroupForName("late");
    transformer->transform();
    // A second rewrite of the choice would make another object, so equal pointers show that the
    // work was done once.
    EXPECT_EQ(late->attributeUses(), first) << "the pass reuses what the reference made";
    // Reaching this line at all shows that the cycle ended; beyond that, only the presence of a
    // result is checked.
    EXPECT_TRUE(loop->attributeUses());
}

TEST(AttributeTransformation, EachOfTwoDefinitionsOfOneNameKeepsItsOwnUses)
{
    auto schema = newSchema();
    // Both definitions stay in the schema under one name. A result looked up by name alone would
    // give the two the same attribute, so each must be rewritten from its own uses.
    auto earlier = schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "twice", attrChoice({xattr("early")}), nullptr, nullptr);
    auto later = schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "twice", attrChoice({xattr("late")}), nullptr, nullptr);
    TRTransformer::transformerWithSchemaErrorReporter(schema, TRErrorReporter::errorReporter())->transform();
    xsdprint::Printer printer;
    // One printer takes both definitions, so its text holds the earlier one followed by the later
    // one.
    printer.uses(earlier->attributeUses(), 0);
    printer.uses(later->attributeUses(), 0);
    EXPECT_EQ(printer.text(), "attributeGroup\n  attribute early\nattributeGroup\n  attribute late\n");
}

TEST(AttributeTransformation, ChooseUseIndex)
{
    const auto integer = restriction("integer");
    // The three pointers own the uses while the cases below hold raw ones, so they must outlive
    // the table. A failed cast would give null, which reads as a branch without the attribute.
    const auto typed = std::dynamic_pointer_cast<const TRSingleAttributeUse>(TRAttributeUsePtr(xattr("d", integer)));
    const auto untyped = std::dynamic_pointer_cast<const TRSingleAttributeUse>(TRAttributeUsePtr(xattr("d")));
    const auto withDefault = std::dynamic_pointer_cast<const TRSingleAttributeUse>(optAttr(xattr("d", integer), "1"));
    const struct {
        std::vector<const TRSingleAttributeUse*> uses;
        int expected;
    } cases[] = {
        {{nullptr, typed.get(), untyped.get()}, 2},
        {{nullptr, typed.get(), typed.get()}, 1},
        {{typed.get(), withDefault.get()}, -1},
        {{nullptr, nullptr}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRTransformer::chooseUseIndexLength(c.uses, c.uses.size()), c.expected);
}

} // namespace transformer_tests
