// The complex type selector: what its survey records for each position of a reference, which
// names its passes choose, and how it rewrites contents as extensions of the chosen names.
#include "Converter/Selection/TRRefs.h"
#include "tests/Converter/Selection/SelectionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// Named, not anonymous: unity builds join test files.
namespace complex_type_selector_tests {

using namespace selection_test_support;

// "elements=e f definitions=D type|nonType desirable|undesirable"; "(none)" without a record.
QString describeRecord(const std::shared_ptr<TRRefs>& refs)
{
    // Looking up a name that the survey did not record gives a null pointer.
    if (!refs)
        return "(none)";
    QStringList elements;
    for (const auto& element : refs->referencingElements())
        elements << element->name().localName();
    QStringList definitions;
    for (const auto& definition : refs->referencingDefinitions())
        definitions << definition;
    // The first word tells whether some use stands where no type can replace the reference; one
    // such use is enough to mark the name nonType. The second tells whether some use is by itself
    // a good reason to make a type.
    return "elements=" + elements.join(' ') + " definitions=" + definitions.join(' ')
        + (refs->nonTypeReference() ? " nonType" : " type") + (refs->desirable() ? " desirable" : " undesirable");
}

// Selects which of the three survey maps a row reads, since groups, attribute groups and simple
// types are recorded apart even when they share a name.
enum class Kind { Group, AttributeGroup, SimpleType };

TEST(ComplexTypeSelector, TheSurveyJudgesEachReferenceByItsPosition)
{
    const TRXSDParticlePtr x = emptyElement("x");
    const struct {
        const char* name;
        Kind kind;
        // Fills an empty document. The lambdas take the schema pointer by value but change the
        // document that the test goes on to survey.
        std::function<void(const TRXSDSchemaPtr&)> build;
        const char* expected;
    } cases[] = {
        {"whole content of an element", Kind::Group, [](auto s) { root(s, xel("e", content(gref("G")))); },
         "elements=e definitions= type desirable"},
        {"first child of a sequence", Kind::Group,
         [&](auto s) {
             // Being first is judged through nested sequences: G is the first child of the first
             // child, so an extension can still express it. Such a use permits a type but does not
             // call for one, hence undesirable.
             root(s, xel("e", content(seq({seq({gref("G"), x}), x}))));
         },
         "elements=e definitions= type undesirable"},
        {"later child of a sequence", Kind::Group,
         [&](auto s) {
             // An extension can only append to its base, so a reference with x before it cannot
             // become the base type. No element is recorded for it.
             root(s, xel("e", content(seq({x, gref("G")}))));
         },
         "elements= definitions= nonType desirable"},
        {"in a choice", Kind::Group,
         [&](auto s) {
             // A choice, a repeat and an all each rule out a type, even where G is their first or
             // only child.
             root(s, xel("e", content(xchoice({gref("G"), x}))));
         },
         "elements= definitions= nonType desirable"},
        {"in a repeat", Kind::Group, [](auto s) { root(s, xel("e", content(repeat(gref("G"), TROccursZeroOrMore)))); },
         "elements= definitions= nonType desirable"},
        {"in an all", Kind::Group, [](auto s) { root(s, xel("e", content(all({gref("G")})))); },
         "elements= definitions= nonType desirable"},
        {"a root declaration's own particle", Kind::Group, [](auto s) { root(s, gref("G")); },
         "elements= definitions= type undesirable"},
        {"a group definition's particle", Kind::Group, [](auto s) { groupDef(s, "D", gref("G")); },
         "elements= definitions=D type desirable"},
        {"an element starts its content afresh", Kind::Group,
         [&](auto s) {
             // Inside D the reference lies in a choice that is a later child, which would be no
             // place for a type. The element e opens a new content, so the use is credited to e
             // and D is not recorded.
             groupDef(s, "D", seq({x, xchoice({xel("e", content(gref("G")))})}));
         },
         "elements=e definitions= type desirable"},
        {"equal elements count once", Kind::Group,
         [](auto s) {
             // The two elements are separate objects with the same name and type. They are
             // compared by value, so the record lists e once.
             root(s, xchoice({xel("e", content(gref("G"))), xel("e", content(gref("G")))}));
         },
         "elements=e definitions= type desirable"},
        {"a definition in an included document", Kind::Group,
         [](auto s) {
             // The survey follows includes: D is defined in the inner document and still shows up
             // in the map of the outer schema.
             groupDef(s->addIncludeWithURIEncodingLocationAnnotation("inner", QString(), nullptr, nullptr), "D",
                      gref("G"));
         },
         "elements= definitions=D type desirable"},
        {"attribute group among an element's uses", Kind::AttributeGroup,
         [](auto s) {
             // Unlike particles, attributes have no order, so the reference may stand after
             // another attribute and still count as a type position.
             root(s, xel("e", content(nullptr, attrGroup({xattr("a"), attrGroupRef("G")}))));
         },
         "elements=e definitions= type desirable"},
        {"attribute group in an attribute choice", Kind::AttributeGroup,
         [](auto s) {
             // A choice among attributes does not rule out a type either, in contrast to a choice
             // among particles.
             root(s, xel("e", content(nullptr, attrChoice({xattr("a"), attrGroupRef("G")}))));
         },
         "elements=e definitions= type desirable"},
        {"attribute group in an attribute group definition", Kind::AttributeGroup,
         [](auto s) { attributeGroupDef(s, "A", attrGroup({attrGroupRef("G")})); },
         "elements= definitions=A type desirable"},
        {"simple type as simple content", Kind::SimpleType,
         [](auto s) { root(s, xel("e", simpleContent(stRef("G")))); }, "elements=e definitions= type undesirable"},
        {"simple type of an attribute", Kind::SimpleType,
         [](auto s) { root(s, xel("e", content(nullptr, attrGroup({optAttr(xattr("a", stRef("G")))})))); },
         "elements= definitions= nonType undesirable"},
        {"simple type definition", Kind::SimpleType, [](auto s) { simpleTypeDef(s, "S", stRef("G")); },
         "elements= definitions=S type undesirable"},
        {"simple type in a union", Kind::SimpleType,
         [](auto s) {
             // Within a union or a list the simple type is only a part of another type, so the
             // reference cannot stand for a complex type. In all the simple type rows the use is
             // undesirable; it takes an attribute group of the same name to have one chosen.
             simpleTypeDef(s, "S", stUnion({restriction("string"), stRef("G")}));
         },
         "elements= definitions= nonType undesirable"},
        {"simple type in a list", Kind::SimpleType, [](auto s) { simpleTypeDef(s, "S", stList(stRef("G"))); },
         "elements= definitions= nonType undesirable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRXSDSchemaPtr schema = document();
        c.build(schema);
        const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(schema);
        const TRComplexTypeSelector::RefsMap& map = c.kind == Kind::Group ? selector->groupMap()
            : c.kind == Kind::AttributeGroup                              ? selector->attributeGroupMap()
                                                                          : selector->simpleTypeMap();
        EXPECT_EQ(describeRecord(map.value("G")), c.expected);
        // The parent definition and element are state that the survey keeps while it walks the
        // schema. Both must be cleared at the end, or a later use would be credited to the wrong
        // owner.
        EXPECT_TRUE(selector->parentDefinition().isNull());
        EXPECT_FALSE(selector->parentElement());
    }
}

TEST(ComplexTypeSelector, ChoosesNamesWhoseEveryUseCanBeAType)
{
    const TRXSDParticlePtr x = emptyElement("x");
    // Adds the definition of G that most rows share. The rows call it after the root, so
    // references come before the definition they name.
    const auto withGroupG = [&](const TRXSDSchemaPtr& s) { groupDef(s, "G", seq({emptyElement("a")})); };
    const struct {
        const char* name;
        // Each row builds its own document, so no use recorded in one row can affect the next.
        std::function<void(const TRXSDSchemaPtr&)> build;
        const char* chosen;
    } cases[] = {
        {"whole content of two elements",
         [&](auto s) {
             root(s, seq({xel("e1", content(gref("G"))), xel("e2", content(gref("G")))}));
             withGroupG(s);
         },
         "G"},
        {"also inside a choice elsewhere",
         [&](auto s) {
             // e1 alone would be reason enough to choose G, but the use inside the choice of e2
             // cannot be a type, and one such use rules the name out.
             root(s, seq({xel("e1", content(gref("G"))), xel("e2", content(xchoice({gref("G"), x})))}));
             withGroupG(s);
         },
         ""},
        {"only from a root declaration",
         [&](auto s) {
             root(s, gref("G"));
             withGroupG(s);
         },
         ""},
        {"only as the first child of sequences",
         [&](auto s) {
             // The use could be written as an extension, but nothing makes the type worth having,
             // so G stays a group.
             root(s, xel("e", content(seq({gref("G"), x}))));
             withGroupG(s);
         },
         ""},
        {"with its attribute group, the same elements, no desirable use",
         [&](auto s) {
             // The same sequence as in the row before, but e also refers to the attribute group G.
             // Group and attribute group are then used by exactly the same elements, and that is
             // enough without a desirable use.
             root(s, xel("e", content(seq({gref("G"), x}), attrGroup({attrGroupRef("G")}))));
             withGroupG(s);
         },
         "G"},
        {"with its attribute group, one element uses only the group",
         [&](auto s) {
             // Both elements use the group, but only e1 uses the attribute group. One type holding
             // both would give e2 an attribute it does not have, so the name is dropped.
             root(s,
                  seq({xel("e1", content(gref("G"), attrGroup({attrGroupRef("G")}))), xel("e2", content(gref("G")))}));
             withGroupG(s);
         },
         ""},
        {"mixed and not mixed users",
         [&](auto s) {
             // A named type has one mixed setting for all its users. e1 and e2 disagree, so there
             // is no type that suits both.
             root(s, seq({xel("e1", content(gref("G"))), xel("e2", mixedContent(gref("G")))}));
             withGroupG(s);
         },
         ""},
        {"mixed users only",
         [&](auto s) {
             // With all users mixed, the type itself is mixed, which the list of names shows as a
             // suffix.
             root(s, seq({xel("e1", mixedContent(gref("G"))), xel("e2", mixedContent(gref("G")))}));
             withGroupG(s);
         },
         "G mixed"},
        {"an extending group met before its base",
         [&](auto s) {
             // D begins with G, so whether G can be a type depends on D being one, since only a
             // type can extend a type. D is met first here and is settled by the time G is judged.
             root(s, seq({xel("e1", content(gref("D"))), xel("e2", content(gref("G")))}));
             groupDef(s, "D", seq({gref("G"), x}));
             withGroupG(s);
         },
         "D, G"},
        {"an extending group met after its base (a second pass)",
         [&](auto s) {
             // The same model with the elements swapped. G is met while D is still open, so one
             // pass would miss it; the result must not depend on the order.
             root(s, seq({xel("e2", content(gref("G"))), xel("e1", content(gref("D")))}));
             groupDef(s, "D", seq({gref("G"), x}));
             withGroupG(s);
         },
         "D, G"},
        {"two definitions that extend each other",
         [](auto s) {
             // Each definition has an element that uses it as whole content, but each also waits
             // for the other to be chosen first. Neither is, which also shows that the repeated
             // passes come to an end.
             root(s, seq({xel("e1", content(gref("D1"))), xel("e2", content(gref("D2")))}));
             groupDef(s, "D1", gref("D2"));
             groupDef(s, "D2", gref("D1"));
         },
         ""},
        {"a simple type without an attribute group",
         [](auto s) {
             // A simple type is already a type that an element can name, so nothing is gained by a
             // complex type of the same name.
             root(s, xel("e", simpleContent(stRef("S"))));
             simpleTypeDef(s, "S", restriction("string"));
         },
         ""},
        {"a simple type with its attribute group",
         [](auto s) {
             // Here one complex type can hold both the simple content S and the attributes of the
             // group S.
             root(s, xel("e", simpleContent(stRef("S"), attrGroup({attrGroupRef("S")}))));
             simpleTypeDef(s, "S", restriction("string"));
             attributeGroupDef(s, "S", attrGroup({xattr("a")}));
         },
         "S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRXSDSchemaPtr schema = document();
        c.build(schema);
        EXPECT_EQ(chosenNames(*TRComplexTypeSelector::complexTypeSelectorWithSchema(schema)), c.chosen);
    }
}

// G is chosen with its attribute group and S with its attribute group; H and T are not.
TRXSDSchemaPtr transformFixture()
{
    const TRXSDSchemaPtr s = document();
    // eG and e2 each use the group G and the attribute group G together, so the two are paired and
    // chosen. eS does the same for the simple type S. H lies in a choice and T has no attribute
    // group, so both keep their plain form.
    root(s,
         seq({xel("eG", content(gref("G"), attrGroup({attrGroupRef("G")}))),
              xel("e2", content(seq({gref("G"), emptyElement("b")}), attrGroup({attrGroupRef("G"), xattr("c")}))),
              xel("eH", content(xchoice({gref("H")}))),
              xel("eS", simpleContent(stRef("S"), attrGroup({attrGroupRef("S"), xattr("s")}))),
              xel("eT", simpleContent(stRef("T")))}));
    // The group and the attribute group below share the name G, and the name is what pairs them
    // into one type.
    groupDef(s, "G", seq({emptyElement("a")}));
    attributeGroupDef(s, "G", attrGroup({xattr("g")}));
    groupDef(s, "H", emptyElement("h"));
    simpleTypeDef(s, "S", restriction("token"));
    attributeGroupDef(s, "S", attrGroup({xattr("t")}));
    simpleTypeDef(s, "T", restriction("string"));
    return s;
}

TEST(ComplexTypeSelector, ContentsBecomeExtensionsOfTheirBase)
{
    const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(transformFixture());
    // The expected texts below depend on this choice, so the test stops if it differs.
    ASSERT_EQ(chosenNames(*selector), "G, S");
    const TRXSDParticlePtr b = emptyElement("b");
    // The base is taken out and the rest is what the extension adds. A sequence left with one
    // child shrinks to that child: G then b becomes b, and a sequence of G and b followed by c
    // becomes b then c. Where nothing in the content leads to a chosen group, the type comes back
    // with no base and its particle as it was.
    const struct {
        const char* name;
        TRComplexTypePtr content;
        // With nothing left beside the base, the mixed flag is not shown for the result; with b
        // left over, the extension is marked mixed.
        const char* expected;
    } cases[] = {
        {"exactly the base", content(gref("G")), "extends G\ncomplexContent\n"},
        {"exactly the base, mixed", mixedContent(gref("G")), "extends G\ncomplexContent\n"},
        {"the base and more, mixed", complexContent(seq({gref("G"), b}), nullptr, true),
         "extends G\ncomplexContent mixed\n  element b\n    complexContent\n"},
        {"the base deep in first children", content(seq({seq({gref("G"), b}), emptyElement("c")})),
         "extends G\ncomplexContent\n  sequence\n    element b\n      complexContent\n    element c\n"
         "      complexContent\n"},
        {"the base's attribute group drops out", content(gref("G"), attrGroup({attrGroupRef("G"), xattr("c")})),
         "extends G\ncomplexContent\n  attributeGroup\n    attribute c\n"},
        {"a group not chosen", content(gref("H")), "no base\ncomplexContent\n  groupRef H\n"},
        {"no particle", content(nullptr), "no base\ncomplexContent\n"},
        {"the base inside a choice", content(xchoice({gref("G")})),
         "no base\ncomplexContent\n  choice\n    groupRef G\n"},
        {"the base as a later child", content(seq({b, gref("G")})),
         "no base\ncomplexContent\n  sequence\n    element b\n      complexContent\n    groupRef G\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast is not checked at run time. Each row must therefore hold complex content, since
        // any other kind would be undefined behaviour.
        const auto& plain = static_cast<const TRComplexTypeComplexContent&>(*c.content);
        EXPECT_EQ(describeType(selector->transformComplexContent(plain)), c.expected);
    }
}

TEST(ComplexTypeSelector, SimpleContentsExtendOnlyAChosenSimpleType)
{
    const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(transformFixture());
    // S moves to the base, so the result has no simple type of its own and only the attribute s is
    // left to add. G is chosen, but as a group, so a reference to a simple type of that name finds
    // no base.
    const struct {
        const char* name;
        TRComplexTypePtr content;
        const char* expected;
    } cases[] = {
        {"a chosen simple type", simpleContent(stRef("S"), attrGroup({attrGroupRef("S"), xattr("s")})),
         "extends S\nsimpleContent\n  attributeGroup\n    attribute s\n  (no simple type)\n"},
        {"a simple type not chosen", simpleContent(stRef("T")), "no base\nsimpleContent\n  typeRef T\n"},
        {"a name chosen for its group", simpleContent(stRef("G")), "no base\nsimpleContent\n  typeRef G\n"},
        {"a built-in type", simpleContent(restriction("string")), "no base\nsimpleContent\n  restriction string\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An unchecked cast again, so a row added here must be built as simple content.
        const auto& plain = static_cast<const TRComplexTypeSimpleContent&>(*c.content);
        EXPECT_EQ(describeType(selector->transformSimpleContent(plain)), c.expected);
    }
}

TEST(ComplexTypeSelector, FindsTheBaseAndRemovesWhatItStandsFor)
{
    const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(transformFixture());
    const TRXSDParticlePtr b = emptyElement("b");
    // An empty base means none was found. The search goes only through the first children of
    // sequences; it does not enter a choice, a repeat or an all, nor the content of an element,
    // because there the reference cannot be the base of the surrounding type.
    const struct {
        const char* name;
        TRXSDParticlePtr particle;
        const char* base;
    } bases[] = {
        {"none", nullptr, ""},
        {"a chosen group", gref("G"), "G"},
        {"a group not chosen", gref("H"), ""},
        {"an empty sequence", seq({}), ""},
        {"first of a nested sequence", seq({seq({gref("G")}), b}), "G"},
        {"in a choice", xchoice({gref("G")}), ""},
        {"in a repeat", repeat(gref("G"), TROccursOptional), ""},
        {"in an all", all({gref("G")}), ""},
        {"an element", xel("e", content(gref("G"))), ""},
    };
    for (const auto& c : bases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selector->baseForParticle(c.particle).value_or(""), c.base);
    }

    EXPECT_EQ(selector->transformParticle(nullptr), nullptr);
    // Null means that nothing is left to write, because the base stands for the whole particle.
    EXPECT_EQ(selector->transformParticle(gref("G")), nullptr);
    // Compares pointers: with G removed, the sequence gives way to the very particle b and not to
    // a copy.
    EXPECT_EQ(selector->transformParticle(seq({gref("G"), b})), b);
    const TRXSDParticlePtr element = xel("e", content(gref("G")));
    EXPECT_EQ(selector->transformParticle(element), element) << "an element's own type is left to its writer";
    const TRXSDParticlePtr notChosen = seq({gref("H"), b});
    // When there is nothing to remove, the original pointer comes back, so a caller keeps the same
    // object.
    EXPECT_EQ(selector->transformParticle(notChosen), notChosen);

    // Attribute groups behave differently from particles: removing a whole reference leaves an
    // empty group and not null. The result may be a new object, so it is compared by value.
    EXPECT_TRUE(TRXSDEqual(selector->transformAttributeUses(attrGroupRef("G")), TRAttributeGroupEmpty()));
    EXPECT_TRUE(TRXSDEqual(selector->transformAttributeUses(attrGroupRef("S")), TRAttributeGroupEmpty()));
    // A group left with one attribute stays a group, unlike a sequence left with one child.
    EXPECT_TRUE(TRXSDEqual(selector->transformAttributeUses(attrGroup({attrGroupRef("G"), xattr("c")})),
                           attrGroup({xattr("c")})));
    const TRAttributeUsePtr other = attrGroup({attrGroupRef("H"), xattr("c")});
    EXPECT_EQ(selector->transformAttributeUses(other), other);
}

TEST(ComplexTypeSelector, WritesTheNamedTypesOfChosenDefinitions)
{
    const TRXSDSchemaPtr schema = transformFixture();
    // Owns the manager that the reference below points to, so it has to live until the end of the
    // test.
    const auto managed = manage(schema);
    const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(schema);
    TRNamespaceManager& manager = *managed->manager;

    // Merges the two definitions called G into one type, with the attribute g from the attribute
    // group and the element a from the group. G starts with an element and not with a chosen
    // group, so it has no base.
    EXPECT_EQ(describeType(selector->createComplexTypeForGroupNamespaceManager("G", manager)),
              "no base\ncomplexContent\n  attributeGroup\n    attribute g\n  sequence\n    element a\n"
              "      complexContent\n");
    EXPECT_EQ(describeType(selector->createComplexTypeForSimpleType("S")),
              "no base\nsimpleContent\n  attributeGroup\n    attribute t\n  restriction token\n");
    // Each call gives null because the name is not chosen for that kind of definition: H and T are
    // not chosen at all, G is chosen as a group, S as a simple type, and the last name has no
    // definition. Callers must test the result before they use it.
    EXPECT_FALSE(selector->createComplexTypeForGroupNamespaceManager("H", manager));
    EXPECT_FALSE(selector->createComplexTypeForSimpleType("T"));
    EXPECT_FALSE(selector->createComplexTypeForSimpleType("G"));
    EXPECT_FALSE(selector->createComplexTypeForGroupNamespaceManager("S", manager));
    EXPECT_FALSE(selector->createComplexTypeForGroupNamespaceManager("undefined", manager));
}

TEST(ComplexTypeSelector, AnExtendingGroupIsWrittenAsAnExtensionOfItsBase)
{
    const TRXSDSchemaPtr s = document();
    root(s, seq({xel("e1", content(gref("D"))), xel("e2", content(gref("G")))}));
    // D starts with a reference to G, which becomes the base of the named type, leaving only x to
    // write.
    groupDef(s, "D", seq({gref("G"), emptyElement("x")}));
    groupDef(s, "G", seq({emptyElement("a")}));
    const auto managed = manage(s);
    const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(s);

    EXPECT_EQ(describeType(selector->createComplexTypeForGroupNamespaceManager("D", *managed->manager)),
              "extends G\ncomplexContent\n  element x\n    complexContent\n");
    // Both users are written as plain references to their named type.
    const TRComplexTypePtr e1Type = content(gref("D"));
    // The content is exactly a reference to D, so D is the base and nothing is added. G does not
    // show up here; it is reached only through the type of D.
    EXPECT_EQ(describeType(selector->transformComplexContent(static_cast<const TRComplexTypeComplexContent&>(*e1Type))),
              "extends D\ncomplexContent\n");
}

TEST(ComplexTypeSelector, AGroupMadeAnAbstractHeadReferstoItselfInItsType)
{
    // G chooses between two global elements: the namespace manager makes it an abstract head.
    const TRXSDSchemaPtr s = document();
    // A single mixed user refers to both the group and the attribute group G, which gets the name
    // chosen and its type marked mixed.
    root(s, xel("e", mixedContent(gref("G"), attrGroup({attrGroupRef("G")}))));
    groupDef(s, "G", xchoice({emptyElement("a"), emptyElement("b")}));
    attributeGroupDef(s, "G", attrGroup({xattr("g")}));
    const auto managed = manage(s);
    // The test depends on G being an abstract head. Without that, the type would have no reason to
    // refer to G itself.
    ASSERT_TRUE(managed->manager->abstractElementNameForGroupDefinition(*s->groupForName("G")));
    const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(s);
    ASSERT_EQ(chosenNames(*selector), "G mixed");

    // The particle is a reference to G and not a copy of the choice between a and b. The group is
    // now an element, the head, so the type can refer to it and let its members stand in.
    EXPECT_EQ(describeType(selector->createComplexTypeForGroupNamespaceManager("G", *managed->manager)),
              "no base\ncomplexContent mixed\n  attributeGroup\n    attribute g\n  groupRef G\n");
}

TEST(ComplexTypeSelector, ANameIsChosenForOneKindOfDefinitionOnly)
{
    // N is a group, a simple type and an attribute group, each referenced in a type position
    // by the definitions of D; the group wins and the simple type stays a simple type.
    const TRXSDSchemaPtr s = document();
    // Makes D the whole content of an element. That settles the group D, and through it the group
    // N, which is all that D contains.
    root(s, xel("e", content(gref("D"))));
    groupDef(s, "D", gref("N"));
    // No element refers to the simple type D, so nothing in the model asks for a complex type made
    // from it.
    simpleTypeDef(s, "D", stRef("N"));
    attributeGroupDef(s, "D", attrGroup({attrGroupRef("N")}));
    groupDef(s, "N", seq({emptyElement("x")}));
    simpleTypeDef(s, "N", restriction("string"));
    attributeGroupDef(s, "N", attrGroup({xattr("a")}));
    const auto selector = TRComplexTypeSelector::complexTypeSelectorWithSchema(s);

    // N is listed once although three definitions bear the name. Two complex types called N in one
    // namespace would clash.
    EXPECT_EQ(chosenNames(*selector), "D, N");
    // The name alone does not tell which definition became the type, so callers have to ask for
    // the kind they hold.
    EXPECT_TRUE(selector->isComplexTypeForGroup("N"));
    EXPECT_FALSE(selector->isComplexTypeForSimpleType("N"));
    EXPECT_FALSE(selector->createComplexTypeForSimpleType("N"));
    EXPECT_FALSE(selector->createComplexTypeForSimpleType("D"));
}

}  // namespace complex_type_selector_tests
