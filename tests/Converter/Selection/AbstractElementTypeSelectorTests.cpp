// The abstract element type selector: the built-in type hierarchy, the validly-derived tests
// over complex and simple types, and the pairwise fold of the members' types of a head.
#include "Converter/Selection/TRAbstractElementTypeSelector.h"
#include "Converter/Selection/TRBuiltinSimpleTypeHierarchy.h"
#include "tests/Converter/Selection/SelectionTestSupport.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files.
namespace abstract_element_type_selector_tests {

using namespace selection_test_support;

// The namespace manager and both selectors over one model, made in the writers' order.
struct Selectors {
    // The abstract type selector is given references to the manager and to the complex type
    // selector. Members are destroyed in reverse order of declaration, so it goes before the two
    // objects it refers to; keep it last.
    std::unique_ptr<ManagedSchema> managed;
    std::unique_ptr<TRComplexTypeSelector> complexTypes;
    std::unique_ptr<TRAbstractElementTypeSelector> abstractTypes;
};
// Call this once the schema holds all its definitions, as the tests here do. Returning the struct
// moves the pointers but not the objects they own, so the references passed between them stay
// valid.
Selectors selectorsFor(const TRXSDSchemaPtr& schema)
{
    Selectors made;
    made.managed = manage(schema);
    made.complexTypes = TRComplexTypeSelector::complexTypeSelectorWithSchema(schema);
    made.abstractTypes =
        TRAbstractElementTypeSelector::abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
            schema, *made.managed->manager, *made.complexTypes);
    return made;
}

TEST(BuiltinSimpleTypeHierarchy, GivesEachTypeItsParent)
{
    // An empty parent means that the lookup found none. That covers the roots string and decimal,
    // built-in types outside the two chains such as date, the unknown name Token, which differs
    // from token only in case, and the empty name.
    const struct {
        const char* type;
        const char* parent;
    } cases[] = {
        {"string", ""},
        {"decimal", ""},
        {"date", ""},
        {"NMTOKENS", ""},
        {"Token", ""},
        {"", ""},
        {"token", "normalizedString"},
        {"ID", "NCName"},
        {"negativeInteger", "nonPositiveInteger"},
        {"unsignedByte", "unsignedShort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TRBuiltinSimpleTypeHierarchy::parentTypeForType(c.type).value_or(""), c.parent);
    }
    // Every derived built-in type climbs to one of the two primitive roots.
    const char* derived[] = {"normalizedString",
                             "token",
                             "language",
                             "Name",
                             "NMTOKEN",
                             "NCName",
                             "ID",
                             "IDREF",
                             "ENTITY",
                             "integer",
                             "nonPositiveInteger",
                             "long",
                             "nonNegativeInteger",
                             "negativeInteger",
                             "positiveInteger",
                             "int",
                             "unsignedLong",
                             "short",
                             "byte",
                             "unsignedInt",
                             "unsignedShort",
                             "unsignedByte"};
    for (const char* type : derived) {
        QString top = type;
        int steps = 0;
        // Climbs parent by parent until a type has none. In the XML Schema hierarchy unsignedByte
        // takes six steps: unsignedShort, unsignedInt, unsignedLong, nonNegativeInteger, integer,
        // decimal.
        while (const auto parent = TRBuiltinSimpleTypeHierarchy::parentTypeForType(top)) {
            top = *parent;
            // Stops the test if the parents form a cycle, which would otherwise keep the loop
            // running for good. Up to nine steps pass.
            ASSERT_LT(++steps, 10) << type;
        }
        EXPECT_TRUE(top == "string" || top == "decimal") << type << " climbs to " << top.toStdString();
    }
}

TEST(AbstractElementTypeSelector, SimpleTypesDeriveThroughReferencesAndBuiltinTypes)
{
    const TRXSDSchemaPtr s = document();
    simpleTypeDef(s, "S", restriction("token"));
    simpleTypeDef(s, "S2", stRef("S"));
    // C1 and C2 refer to each other and reach no built-in type. The last two rows use them to
    // check that following references comes to an end.
    simpleTypeDef(s, "C1", stRef("C2"));
    simpleTypeDef(s, "C2", stRef("C1"));
    Selectors selectors = selectorsFor(s);
    const TRFacetList length = {facet("maxLength", "3")};
    // The derived type is followed upwards until it meets the base: S2 leads to S, S to token, and
    // token to normalizedString. The base itself is not followed, so S does not derive from S2
    // although S2 is only another name for it. A base with facets, a union or an annotated
    // reference matches nothing here, whereas facets on the derived side are ignored.
    const struct {
        const char* name;
        TRSimpleTypePtr derived;
        TRSimpleTypePtr base;
        bool expected;
    } cases[] = {
        {"up the built-in hierarchy, own facets ignored", restriction("token", length), restriction("string"), true},
        {"down the hierarchy", restriction("string"), restriction("token"), false},
        {"integers", restriction("unsignedByte"), restriction("integer"), true},
        {"across roots", restriction("integer"), restriction("string"), false},
        {"the same built-in type", restriction("string"), restriction("string"), true},
        {"references, then the hierarchy", stRef("S2"), restriction("normalizedString"), true},
        {"a reference to a reference", stRef("S2"), stRef("S"), true},
        {"a reference up the chain", stRef("S"), stRef("S2"), false},
        {"a built-in type to a named one", restriction("token"), stRef("S"), false},
        {"a base with facets", restriction("token"), restriction("string", length), false},
        {"a union base", restriction("string"), stUnion({restriction("string")}), false},
        {"an annotated base", stRef("S"), stRef("S", doc("named")), false},
        {"a missing definition", stRef("missing"), restriction("string"), false},
        {"a cycle to a built-in type", stRef("C1"), restriction("string"), false},
        {"a cycle to a name", stRef("C1"), stRef("S"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectors.abstractTypes->isSimpleTypeValidlyDerivedFromSimpleType(c.derived, c.base), c.expected);
    }
}

TEST(AbstractElementTypeSelector, ComplexTypesDeriveThroughTheirChainOfBases)
{
    // G and D (which extends G) are chosen named complex types; S with its attribute group
    // is a named simple-content type.
    const TRXSDSchemaPtr s = document();
    // e1 and e2 use D and G as their whole content, which makes both names worth a type; e3 adds a
    // use of D as a first child, which an extension can express. S qualifies because e4 uses the
    // simple type and the attribute group of that name together.
    root(s,
         seq({xel("e1", content(gref("D"))), xel("e2", content(gref("G"))),
              xel("e3", content(seq({gref("D"), emptyElement("y")}))),
              xel("e4", simpleContent(stRef("S"), attrGroup({attrGroupRef("S")})))}));
    // G comes first in the sequence, so the type of D extends the type of G. This is the link that
    // the rows with typeD and extendsD climb.
    groupDef(s, "D", seq({gref("G"), emptyElement("x")}));
    groupDef(s, "G", seq({emptyElement("a")}));
    simpleTypeDef(s, "S", restriction("token"));
    attributeGroupDef(s, "S", attrGroup({xattr("k")}));
    Selectors selectors = selectorsFor(s);
    // The rows below mean what they say only if these names are chosen, so the test stops here
    // otherwise.
    ASSERT_EQ(chosenNames(*selectors.complexTypes), "D, G, S");

    const TRComplexTypePtr typeG = content(gref("G"));
    const TRComplexTypePtr typeD = content(gref("D"));
    const TRComplexTypePtr extendsD = content(seq({gref("D"), emptyElement("y")}));
    const TRComplexTypePtr unrelated = content(seq({emptyElement("z")}));
    const TRComplexTypePtr notAllowed = notAllowedContent();
    // extendsD reaches G in two steps, first D as its base and then G as the base of D. A complex
    // base must be a bare reference to a chosen group, so extra particles or attributes rule it
    // out, while its mixed flag does not count. Content that is not allowed derives from nothing,
    // not even from itself. For simple content the simple types decide: ID climbs through NCName
    // to Name.
    const struct {
        const char* name;
        TRComplexTypePtr derived;
        TRComplexTypePtr base;
        bool expected;
    } cases[] = {
        {"a named type to its base", typeD, typeG, true},
        {"an extension to its base's base", extendsD, typeG, true},
        {"an extension to its base", extendsD, typeD, true},
        {"a base to its extension", typeG, typeD, false},
        {"unrelated content", unrelated, typeG, false},
        {"a base that is more than a reference", typeD, extendsD, false},
        {"a base with attributes", typeD, content(gref("G"), attrGroup({xattr("k")})), false},
        {"a mixed reference still names the base", typeD, mixedContent(gref("G")), true},
        {"simple to complex", simpleContent(restriction("string")), typeG, false},
        {"complex to simple", typeG, simpleContent(restriction("string")), false},
        {"not allowed", notAllowed, notAllowed, false},
        {"simple content to a named simple type", simpleContent(stRef("S"), attrGroup({xattr("m")})),
         simpleContent(stRef("S"), attrGroup({attrGroupRef("S")})), true},
        {"simple content to a built-in type", simpleContent(restriction("ID")), simpleContent(restriction("Name")),
         true},
        {"a simple-content base with attributes", simpleContent(restriction("ID")),
         simpleContent(restriction("Name"), attrGroup({xattr("m")})), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectors.abstractTypes->isComplexTypeIsValidlyDerivedFromComplexType(c.derived, c.base), c.expected);
    }
}

// A head H choosing among global elements, each given with its type, in that order; G is a
// group that the complex type selector chooses (b's type is exactly a reference to it).
TRXSDSchemaPtr headSchema(const std::vector<std::pair<QString, TRComplexTypePtr>>& members)
{
    const TRXSDSchemaPtr s = document();
    TRXSDParticleList choice;
    // The order of the members is kept, because the outcome of the fold can depend on it.
    for (const auto& [name, type] : members)
        choice.push_back(xel(name, type));
    groupDef(s, "H", xchoice(choice));
    groupDef(s, "G", seq({emptyElement("g")}));
    return s;
}

QString headType(const TRXSDSchemaPtr& schema, const QString& head = "H")
{
    // Fresh selectors for each call, so an answer cached for one schema cannot reach the next.
    Selectors selectors = selectorsFor(schema);
    const TRComplexTypePtr type = selectors.abstractTypes->abstractElementTypeForName(qn(head));
    // Asked again, the cached answer is the same.
    EXPECT_EQ(selectors.abstractTypes->abstractElementTypeForName(qn(head)), type);
    return type ? describeType(type) : "(no type)";
}

TEST(AbstractElementTypeSelector, FoldsTheMembersTypesPairwiseInOrder)
{
    const TRComplexTypePtr plain = content(seq({emptyElement("p")}));
    const TRComplexTypePtr a = content(seq({gref("G"), emptyElement("p")}));
    const TRComplexTypePtr b = content(gref("G"));
    const TRComplexTypePtr c = content(seq({gref("G"), emptyElement("q")}));
    const TRComplexTypePtr token = simpleContent(restriction("token", {facet("maxLength", "3")}));
    const TRComplexTypePtr string = simpleContent(restriction("string"));
    // The head takes a member's own type as the model holds it: b's is a bare reference to G.
    const struct {
        const char* name;
        // Two neighbours leave the one from which the other derives. For a, b, c the pair a and b
        // leaves b, the bare reference to G, and c derives from it too, so G remains. For a, c, b
        // the first pair has no such type and the result is lost, although b would be a base of
        // both.
        std::vector<std::pair<QString, TRComplexTypePtr>> members;
        // A restricted token and a string give string in either order, since the less specific
        // type survives on whichever side it stands.
        const char* expected;
    } cases[] = {
        {"equal types",
         {{"x", plain}, {"y", content(seq({emptyElement("p")}))}},
         "no base\ncomplexContent\n  sequence\n    element p\n      complexContent\n"},
        {"extensions around their base", {{"a", a}, {"b", b}, {"c", c}}, "no base\ncomplexContent\n  groupRef G\n"},
        {"the base first", {{"b", b}, {"a", a}, {"c", c}}, "no base\ncomplexContent\n  groupRef G\n"},
        {"two unrelated extensions before their base", {{"a", a}, {"c", c}, {"b", b}}, "(no type)"},
        {"unrelated complex contents", {{"x", plain}, {"y", content(seq({emptyElement("q")}))}}, "(no type)"},
        {"complex and simple content", {{"x", plain}, {"y", string}}, "(no type)"},
        {"a restricted token and a string",
         {{"x", token}, {"y", string}},
         "no base\nsimpleContent\n  restriction string\n"},
        {"a string and a restricted token",
         {{"y", string}, {"x", token}},
         "no base\nsimpleContent\n  restriction string\n"},
        {"a string base with attributes",
         {{"x", token}, {"y", simpleContent(restriction("string"), attrGroup({xattr("m")}))}},
         "(no type)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(headType(headSchema(c.members)), c.expected);
    }
}

TEST(AbstractElementTypeSelector, ANestedHeadContributesItsOwnType)
{
    const TRComplexTypePtr shared = content(seq({emptyElement("p")}));
    // The second member of inner decides whether that head has a type. outer then folds the result
    // with c, whose type is the shared one.
    const auto nested = [&](TRComplexTypePtr second) {
        const TRXSDSchemaPtr s = document();
        groupDef(s, "inner", xchoice({xel("a", shared), xel("b", std::move(second))}));
        groupDef(s, "outer", xchoice({gref("inner"), xel("c", shared)}));
        return s;
    };
    EXPECT_EQ(headType(nested(shared), "outer"),
              "no base\ncomplexContent\n  sequence\n    element p\n      complexContent\n");
    // a and b are unrelated, so inner has no type, and outer has none either although c alone
    // would offer one.
    EXPECT_EQ(headType(nested(content(seq({emptyElement("q")}))), "outer"), "(no type)");
}

TEST(AbstractElementTypeSelector, HeadsWithoutMembersOrWithCyclicSimpleTypesHaveNoType)
{
    // The document is empty, so the name belongs to no group at all. The answer is a null type and
    // not an error.
    EXPECT_EQ(headType(document(), "nothing"), "(no type)");

    // The member types refer to simple type definitions that refer to each other.
    const TRXSDSchemaPtr s =
        headSchema({{"x", simpleContent(stRef("C1"))}, {"y", simpleContent(restriction("string"))}});
    // Added after the head but before headType() builds the selectors, so they see the complete
    // cycle. Neither C1 nor string derives from the other, so the fold ends without a type.
    simpleTypeDef(s, "C1", stRef("C2"));
    simpleTypeDef(s, "C2", stRef("C1"));
    EXPECT_EQ(headType(s), "(no type)");
}

}  // namespace abstract_element_type_selector_tests
