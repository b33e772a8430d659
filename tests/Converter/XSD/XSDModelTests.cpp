/*
 * Checks the value semantics of the XML Schema model: occurrence arithmetic, equality and hashing
 * of particles, attribute uses, simple and complex types, wildcard membership and union, and the
 * lifetime of a schema with its includes. The equality tests feed tables of pairs to one shared
 * helper, which asks both ways and then compares the hashes of equal pairs. The last test watches
 * weak pointers to see when the whole model is released.
 */
#include "tests/Converter/ConverterTestDSL.h"

#include "Converter/XSD/TRXSDSchema.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files, and the DSL's short names must stay
// visible only here.
namespace xsd_model_tests {

using namespace trdsl;


struct OccursCase {
    const char* label;
    TROccurs a;
    TROccurs b;
    TROccurs sum;
    TROccurs product;
};

// Just over half of the unbounded marker, so adding it to itself already passes the marker and has
// to saturate, while kHuge + 3 still fits below it.
constexpr qint64 kHuge = TROccursUnbounded / 2 + 1;

TEST(XSDOccurs, ArithmeticAndSaturation)
{
    // Each row gives a, b, then the expected sum and product. Minimum and maximum are worked out
    // separately: {2, 3} and {2, 2} give {4, 5} and {4, 6}. In the last row the maximum is
    // unbounded from the start; the minimum stays finite when added, at kHuge + 3, but saturates
    // when multiplied by 3.
    const OccursCase cases[] = {
        {"one then zero-or-more", TROccursOne, TROccursZeroOrMore, {1, TROccursUnbounded}, {0, TROccursUnbounded}},
        {"finite", {2, 3}, {1, 1}, {3, 4}, {2, 3}},
        {"finite product", {2, 3}, {2, 2}, {4, 5}, {4, 6}},
        {"optional in one-or-more", TROccursOptional, TROccursOneOrMore, {1, TROccursUnbounded},
         {0, TROccursUnbounded}},
        // An unbounded factor makes the maximum unbounded even when the other one is 0.
        {"zero times unbounded", {0, 0}, TROccursOneOrMore, {1, TROccursUnbounded}, {0, TROccursUnbounded}},
        // Finite results beyond 64 bits saturate instead of overflowing.
        {"huge sums and products", {kHuge, kHuge}, {kHuge, kHuge}, {TROccursUnbounded, TROccursUnbounded},
         {TROccursUnbounded, TROccursUnbounded}},
        {"huge minimum only", {kHuge, TROccursUnbounded}, {3, TROccursUnbounded},
         {kHuge + 3, TROccursUnbounded}, {TROccursUnbounded, TROccursUnbounded}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TROccurs::addAnd(c.a, c.b), c.sum) << TROccurs::addAnd(c.a, c.b).description().toStdString();
        EXPECT_EQ(TROccurs::multiplyAnd(c.a, c.b), c.product)
            << TROccurs::multiplyAnd(c.a, c.b).description().toStdString();
    }
}

TEST(XSDOccurs, EqualityAndExactHash)
{
    const TROccurs made = TROccurs::occursWithMinMax(1, 1);
    EXPECT_EQ(made, TROccursOne);
    EXPECT_EQ(made.hash(), TROccursOne.hash());
    // The hash is the exclusive or of the two bounds, here 3 ^ 5 = 6, so different ranges can
    // collide and equality has to tell them apart.
    EXPECT_EQ(TROccurs(3, 5).hash(), quint64(3 ^ 5));
    EXPECT_NE(TROccursOptional, TROccursOne);
}

// Pairs of model values and whether they must be equal; equal ones must hash alike.
template <typename Ptr>
struct EqualityCase {
    const char* label;
    Ptr a;
    Ptr b;
    bool equal;
};

// Both pointers of a pair are dereferenced, so neither may be null. Equality is asked from each
// side because the two objects can be of different classes, and the answer must not depend on
// which one is asked. Unequal pairs may still share a hash, so theirs are not compared.
template <typename Ptr>
void expectEquality(const std::vector<EqualityCase<Ptr>>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
        EXPECT_EQ(c.b->isEqual(*c.a), c.equal);
        if (c.equal) {
            EXPECT_EQ(c.a->hash(), c.b->hash());
        }
    }
}

TEST(XSDModelEquality, ParticlesCompareByExactClass)
{
    auto string = simpleContent(stRef("string"));
    auto a = xel("a", string);
    auto b = xel("b", string);
    // Has its own location and its own content object, so a match with a shows that neither the
    // location nor shared pointers decide equality.
    auto located = TRElement::elementWithLocationAnnotationNameComplexType(
        std::make_shared<TRSourceLocation>("file:///other.rng", 7, 3), nullptr, qn("a"), simpleContent(stRef("string")));
    // The type argument is written out because a braced list gives the compiler nothing to deduce
    // Ptr from. A repeat of exactly one is still a node of its own and differs from its bare
    // child.
    expectEquality<TRXSDParticlePtr>({
        {"location never counts", a, located, true},
        {"other complex type", a, xel("a", simpleContent(stRef("int"))), false},
        {"annotation counts", a, xel("a", string, doc("x")), false},
        {"same annotation text", xel("a", string, doc("x")), xel("a", string, doc("x")), true},
        {"namespace counts", a,
         TRElement::elementWithLocationAnnotationNameComplexType(nullptr, nullptr, qn("a", "urn:x"), string), false},
        {"sequence vs choice", seq({a, b}), xchoice({a, b}), false},
        {"sequence vs all", seq({a, b}), all({a, b}), false},
        {"order counts", seq({a, b}), seq({b, a}), false},
        {"equal sequences", seq({a, b}), seq({xel("a", string), xel("b", string)}), true},
        {"length counts", seq({a}), seq({a, a}), false},
        {"group refs", gref("g"), gref("g"), true},
        {"group ref vs its particle", gref("g"), seq({a}), false},
        {"repeat vs child", repeat(a, TROccursOne), a, false},
        {"repeat occurs", repeat(a, TROccursOptional), repeat(a, {0, 1}), true},
        {"repeat other occurs", repeat(a, TROccursOptional), repeat(a, TROccursZeroOrMore), false},
        {"wildcard elements", anyEl(wildcard(true, {"urn:x"})), anyEl(wildcard(true, {"urn:x"})), true},
        {"not-allowed content is compared by identity", xel("a", notAllowedContent()),
         xel("a", notAllowedContent()), false},
    });
}

TEST(XSDModelEquality, AttributeUsesAndSimpleTypes)
{
    auto x = xattr("x", stRef("string"));
    // An absent default is a null QString, and Qt's own == treats null and empty strings as equal,
    // so the model has to look at nullness to keep optAttr(x) apart from a default of "".
    expectEquality<TRAttributeUsePtr>({
        {"attributes", x, xattr("x", stRef("string")), true},
        {"attribute type", x, xattr("x", stRef("int")), false},
        {"untyped vs typed", x, xattr("x"), false},
        {"default value", optAttr(x, "1"), optAttr(x, "1"), true},
        {"absent vs empty default", optAttr(x), optAttr(x, ""), false},
        {"optional vs required", optAttr(x), x, false},
        {"choice never equals a group", attrChoice({x}), attrGroup({x}), false},
        {"choices", attrChoice({x, anyAttr(wildcard(false, {}))}), attrChoice({x, anyAttr(wildcard(false, {}))}),
         true},
        {"empty group", attrGroup({}), TRAttributeGroupEmpty(), true},
        {"empty choice is not the empty group", attrChoice({}), TRAttributeGroupEmpty(), false},
        {"group refs", attrGroupRef("g"), attrGroupRef("g"), true},
    });
    auto prefixed = TRFacet::facetWithSourceLocationAnnotationNameValuePrefixNamespace(nullptr, nullptr,
                                                                                        "enumeration", "p:v", "p",
                                                                                        "urn:p");
    auto otherPrefix = TRFacet::facetWithSourceLocationAnnotationNameValuePrefixNamespace(nullptr, nullptr,
                                                                                           "enumeration", "p:v", "q",
                                                                                           "urn:p");
    EXPECT_FALSE(prefixed->isEqual(*otherPrefix));
    EXPECT_FALSE(prefixed->isEqual(*facet("enumeration", "p:v")));
    EXPECT_EQ(prefixed->hash(), otherPrefix->hash());  // prefix and namespace stay out of the hash
    // A list with no occurrences given stands for zero or more, so it equals one with {0,
    // unbounded}. Facets and union members are compared in order.
    expectEquality<TRSimpleTypePtr>({
        {"restrictions", restriction("token", {facet("enumeration", "a")}),
         restriction("token", {facet("enumeration", "a")}), true},
        {"facet order counts", restriction("token", {facet("enumeration", "a"), facet("enumeration", "b")}),
         restriction("token", {facet("enumeration", "b"), facet("enumeration", "a")}), false},
        {"base counts", restriction("token"), restriction("string"), false},
        {"ref vs restriction", stRef("token"), restriction("token"), false},
        {"lists", stList(stRef("int")), stList(stRef("int"), {0, TROccursUnbounded}), true},
        {"list occurs", stList(stRef("int")), stList(stRef("int"), TROccursOneOrMore), false},
        {"unions", stUnion({stRef("int"), stRef("date")}), stUnion({stRef("int"), stRef("date")}), true},
        {"union order counts", stUnion({stRef("int"), stRef("date")}), stUnion({stRef("date"), stRef("int")}), false},
    });
}

// Unlike particles, complex types of different classes can be equal: an extension matches plain
// content with the same attribute uses, particle and mixed flag, and its base name plays no part.
// Both must then hash alike as well.
TEST(XSDModelEquality, ComplexTypesAdmitDerivedClasses)
{
    auto particle = seq({xel("a", simpleContent(stRef("string")))});
    auto uses = attrGroup({xattr("x")});
    auto plain = complexContent(particle, uses, true);
    auto extension = TRComplexTypeComplexContentExtension::
        complexTypeComplexContentExtensionWithAttributeUsesParticleMixedBase(uses, particle, true, "base");
    auto simplePlain = simpleContent(stRef("int"), uses);
    auto simpleExtension =
        TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithAttributeUsesSimpleTypeBase(
            uses, stRef("int"), "base");
    auto notAllowed = notAllowedContent();
    expectEquality<TRComplexTypePtr>({
        {"extension equals plain content", plain, extension, true},
        {"mixed counts", plain, complexContent(particle, uses, false), false},
        {"simple extension equals plain", simplePlain, simpleExtension, true},
        {"simple vs complex content", simplePlain, complexContent(particle, uses), false},
        {"not-allowed equals itself", notAllowed, notAllowed, true},
        {"two not-allowed objects differ", notAllowed, notAllowedContent(), false},
    });
}

TEST(XSDWildcard, ContainsNameAndEquality)
{
    const TRName noNamespace = qn("x");
    // A positive wildcard lists what it admits, so an empty list admits nothing; a negative one
    // lists what it refuses, so an empty list admits everything.
    EXPECT_FALSE(wildcard(true, {})->containsName(noNamespace));
    EXPECT_TRUE(wildcard(false, {})->containsName(qn("x", "urn:1")));
    EXPECT_TRUE(wildcard(true, {""})->containsName(noNamespace));
    EXPECT_TRUE(wildcard(false, {"urn:1"})->containsName(noNamespace));
    // The namespace passes here, since only urn:1 is refused, but an excluded name is refused on
    // its own.
    EXPECT_FALSE(wildcard(false, {"urn:1"}, {noNamespace})->containsName(noNamespace));

    auto positive = wildcard(true, {"urn:1", "urn:2"});
    auto negative = wildcard(false, {"urn:1", "urn:2"});
    EXPECT_FALSE(positive->isEqual(*negative));
    // The sign stays out of the hash, so opposite wildcards over the same namespaces collide and
    // only isEqual separates them.
    EXPECT_EQ(positive->hash(), negative->hash());
    EXPECT_TRUE(positive->isEqual(*wildcard(true, {"urn:2", "urn:1"})));  // sets: order-free
    EXPECT_EQ(positive->hash(), wildcard(true, {"urn:2", "urn:1"})->hash());
}

// Two positive lists are joined and two negative ones intersected: refusing {urn:1, urn:2} and
// refusing {urn:2, urn:3} leaves only urn:2 refused. With mixed signs the result is negative, less
// the namespaces the positive side admits. A name stays excluded only while the other side does
// not admit it.
TEST(XSDWildcard, Union)
{
    const TRName x1 = qn("x", "urn:1");
    struct Case {
        const char* label;
        TRWildcardPtr a;
        TRWildcardPtr b;
        TRWildcardPtr expected;
    } cases[] = {
        {"positive+positive", wildcard(true, {"urn:1"}), wildcard(true, {"urn:2"}),
         wildcard(true, {"urn:1", "urn:2"})},
        {"negative+negative", wildcard(false, {"urn:1", "urn:2"}), wildcard(false, {"urn:2", "urn:3"}),
         wildcard(false, {"urn:2"})},
        {"positive+negative", wildcard(true, {"urn:1"}), wildcard(false, {"urn:1", "urn:2"}),
         wildcard(false, {"urn:2"})},
        {"negative+positive", wildcard(false, {"urn:1"}), wildcard(true, {"urn:1", "urn:3"}), wildcard(false, {})},
        {"excluded name allowed by the other", wildcard(true, {"urn:1"}, {x1}), wildcard(true, {"urn:1"}),
         wildcard(true, {"urn:1"})},
        {"excluded name survives", wildcard(true, {"urn:1"}, {x1}), wildcard(true, {"urn:2"}),
         wildcard(true, {"urn:1", "urn:2"}, {x1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(TRWildcard::unionAnd(*c.a, *c.b)->isEqual(*c.expected));
    }
    // Positive namespaces keep first-added order: a's, then b's new ones.
    auto united = TRWildcard::unionAnd(*wildcard(true, {"urn:2", "urn:1"}), *wildcard(true, {"urn:3", "urn:1"}));
    // isEqual ignores order, so the list itself is compared here. The repeated urn:1 is not added
    // twice.
    EXPECT_EQ(QStringList(united->namespaces().begin(), united->namespaces().end()),
              QStringList({"urn:2", "urn:1", "urn:3"}));
}

TEST(XSDSchemaModel, ContextSharesMapsAndFreesEverything)
{
    // Weak pointers watch the context and a definition without keeping either alive, so they show
    // whether an ownership cycle remains.
    std::weak_ptr<TRXSDSchemaContext> weakContext;
    std::weak_ptr<TRGroupDefinition> weakDefinition;
    {
        auto root = TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, "main.xsd", QString());
        auto child = root->addIncludeWithURIEncodingLocationAnnotation("child.xsd", "ISO-8859-1", nullptr, nullptr);
        // Replaced in the name map by the next definition of g; weakDefinition follows it, so a
        // leftover owner would show at the end.
        auto first = child->defineGroupWithNameParticleLocationAnnotation("g", gref("a"), nullptr, nullptr);
        auto second = root->defineGroupWithNameParticleLocationAnnotation("g", gref("b"), nullptr, nullptr);
        EXPECT_EQ(root->groupForName("g"), second);  // the later definition wins the shared map
        EXPECT_EQ(child->groupForName("g"), second);
        EXPECT_EQ(child->parent(), root);
        EXPECT_EQ(root->parent(), nullptr);
        ASSERT_EQ(root->subschemas().size(), 2u);
        EXPECT_EQ(root->subschemas()[1], child);
        // The schema was made with a null encoding name, which falls back to UTF-8.
        EXPECT_EQ(root->stringEncoding(), platform::UTF8StringEncoding);
        weakContext = root->context().weak_from_this();
        weakDefinition = first;
        root.reset();
        EXPECT_FALSE(weakContext.expired());  // the child's handle keeps the whole model
    }
    // The local handles are gone at the end of the block, so anything still alive here would be
    // held from inside the model.
    EXPECT_TRUE(weakContext.expired());
    EXPECT_TRUE(weakDefinition.expired());
}

}  // namespace xsd_model_tests
