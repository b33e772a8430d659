/*
 * Builds small schema models in memory, writes them and compares the text, or key pieces of it,
 * with the top-level declarations expected. In all but one test document() gives an empty model,
 * builder calls fill it, and writeModel() turns it into texts looked up by document name.
 * mainBody() shortens this for tests that need one document. Order matters in the models: a global
 * element is declared where it is first met, and a name met with two different types stays local.
 * The remaining test drives the output object directly.
 */
#include "Converter/Output/TRXMLWriter.h"
#include "tests/Converter/SchemaOutput/SchemaOutputTestSupport.h"

#include <gtest/gtest.h>

namespace top_level_output_tests {

using namespace trdsl;
using namespace schema_output_support;

const QString A = "urn:a";

// Element content holding one global element "inner".
TRComplexTypePtr sharedType()
{
    // Each call runs the builders again, so members given this type match by value and not through
    // one shared pointer.
    return complexContent(seq({qel(A, "inner")}));
}

QString mainBody(const TRXSDSchemaPtr& main, const WriteOptions& settings = {})
{
    return body(writeModel(main, settings).value("main"));
}

// With abstract elements on, a choice of elements can be written as an abstract head with a
// substitution group. Turning them off keeps the choice in place, which the tests of its named
// type need.
WriteOptions withoutAbstractElements()
{
    WriteOptions settings;
    settings.abstractElements = false;
    return settings;
}

TEST(TopLevelOutput, AChoiceOfElementsOfOneTypeNamesTheType)
{
    auto main = document();
    // G is used only as the first child of a sequence, which alone does not make a group a named
    // complex type. The type G in the expected text therefore comes from the choice of equal
    // types.
    root(main, qel(A, "r", complexContent(seq({gref("G"), gref("other")}))));
    group(main, "G", xchoice({qel(A, "m1", sharedType()), qel(A, "m2", sharedType()), qel(A, "m3", sharedType())}),
          doc("members"));
    // A second, different top-level declaration keeps m1 local.
    group(main, "other", seq({qel(A, "m1")}));
    group(main, "later", seq({qel(A, "m2", sharedType()), qel(A, "m1")}));
    // In the choice, m1 carries type a:G itself because it is local, while m2 and m3 are
    // references to declarations that follow the group. The type and the group can both be called
    // G, since XML Schema keeps their names in separate symbol spaces.
    EXPECT_EQ(mainBody(main, withoutAbstractElements()),
              "<xs:element name=\"r\">\n<xs:complexType>\n<xs:sequence>\n<xs:group ref=\"a:G\"/>\n"
              "<xs:group ref=\"a:other\"/>\n</xs:sequence>\n</xs:complexType>\n</xs:element>\n"
              "<xs:complexType name=\"G\">\n<xs:sequence>\n<xs:element ref=\"a:inner\"/>\n</xs:sequence>\n"
              "</xs:complexType>\n"
              "<xs:group name=\"G\">\n<xs:annotation>\n<xs:documentation>members</xs:documentation>\n"
              "</xs:annotation>\n<xs:choice>\n<xs:element name=\"m1\" type=\"a:G\"/>\n<xs:element ref=\"a:m2\"/>\n"
              "<xs:element ref=\"a:m3\"/>\n</xs:choice>\n</xs:group>\n"
              "<xs:element name=\"m2\" type=\"a:G\"/>\n<xs:element name=\"m3\" type=\"a:G\"/>\n"
              "<xs:element name=\"inner\">\n<xs:complexType/>\n</xs:element>\n"
              "<xs:group name=\"other\">\n<xs:sequence>\n<xs:element name=\"m1\">\n<xs:complexType/>\n</xs:element>\n"
              "</xs:sequence>\n</xs:group>\n"
              "<xs:group name=\"later\">\n<xs:sequence>\n<xs:element ref=\"a:m2\"/>\n<xs:element name=\"m1\">\n"
              "<xs:complexType/>\n</xs:element>\n</xs:sequence>\n</xs:group>");
}

TEST(TopLevelOutput, WhenTheChoiceOfOneTypeDoesNotApply)
{
    struct Case {
        const char* what;
        TRXSDParticleList members;
        bool named;
    };
    const auto attributes = attrGroup({xattr("x")});
    const auto faceted = restriction("int", {facet("maxInclusive", "9")});
    // The first seven rows each break one condition for naming the type; the last two meet them
    // all. Plain int gets no named type, but int with attribute x or with maxInclusive 9 does, as
    // no built-in type name can express either.
    const Case cases[] = {
        {"one member", {qel(A, "m1", sharedType())}, false},
        {"a wildcard among them", {qel(A, "m1", sharedType()), anyEl(wildcard(true, {""}))}, false},
        {"a group reference among them", {qel(A, "m1", sharedType()), gref("g")}, false},
        {"different types", {qel(A, "m1", sharedType()), qel(A, "m2")}, false},
        {"a member of another namespace", {qel(A, "m1", sharedType()), qel("urn:b", "m2", sharedType())}, false},
        {"the same built-in simple type",
         {qel(A, "m1", simpleContent(restriction("int"))), qel(A, "m2", simpleContent(restriction("int")))},
         false},
        {"not-allowed content", {qel(A, "m1", notAllowedContent()), qel(A, "m2", notAllowedContent())}, false},
        {"a built-in simple type with attributes",
         {qel(A, "m1", simpleContent(restriction("int"), attributes)),
          qel(A, "m2", simpleContent(restriction("int"), attributes))},
         true},
        {"a restricted simple type",
         {qel(A, "m1", simpleContent(faceted)), qel(A, "m2", simpleContent(faceted))},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // G is referenced nowhere, so the complex type selector does not choose it.
        auto main = document();
        root(main, qel(A, "r"));
        // Gives the row with a group reference a definition to point to.
        group(main, "g", seq({}));
        group(main, "G", xchoice(c.members));
        const QString written = mainBody(main, withoutAbstractElements());
        EXPECT_EQ(written.contains("<xs:complexType name=\"G\">"), c.named) << written.toStdString();
        // The group is written in both outcomes; a named type is added beside it and does not
        // replace it.
        EXPECT_TRUE(written.contains("<xs:group name=\"G\">")) << written.toStdString();
    }
}

TEST(TopLevelOutput, NamedSimpleContentOfAChoice)
{
    auto main = document();
    root(main, qel(A, "r"));
    const auto type = simpleContent(restriction("int", {facet("maxInclusive", "9")}));
    group(main, "G", xchoice({qel(A, "m1", type), qel(A, "m2", type)}));
    // The restricted int becomes a simple type nested in a simpleContent restriction of
    // xs:anyType. Nothing else declares m1 or m2 differently, so both are global and take type a:G
    // in their own declarations.
    EXPECT_TRUE(mainBody(main, withoutAbstractElements())
                    .contains("<xs:complexType name=\"G\">\n<xs:simpleContent>\n<xs:restriction base=\"xs:anyType\">\n"
                              "<xs:simpleType>\n<xs:restriction base=\"xs:int\">\n<xs:maxInclusive value=\"9\"/>\n"
                              "</xs:restriction>\n</xs:simpleType>\n</xs:restriction>\n</xs:simpleContent>\n"
                              "</xs:complexType>\n<xs:group name=\"G\">\n<xs:choice>\n"
                              "<xs:element ref=\"a:m1\"/>\n<xs:element ref=\"a:m2\"/>\n</xs:choice>\n</xs:group>\n"
                              "<xs:element name=\"m1\" type=\"a:G\"/>\n<xs:element name=\"m2\" type=\"a:G\"/>"));
}

TEST(TopLevelOutput, AbstractHeadsAndTheirMembers)
{
    auto main = document();
    root(main, qel(A, "root", complexContent(seq({gref("item")}))));
    // A group that holds just one element counts as that element, so item can reach a and b
    // through group references and still become a head.
    group(main, "single", qel(A, "a", sharedType()));
    group(main, "bgroup", qel(A, "b", sharedType()));
    group(main, "item", xchoice({gref("single"), gref("bgroup")}), doc("an item"));
    // None of the three groups is written as xs:group. The head follows its members and carries
    // the type they share, and inner stands right after a, the first element whose type mentions
    // it.
    EXPECT_EQ(mainBody(main),
              "<xs:element name=\"root\">\n<xs:complexType>\n<xs:sequence>\n<xs:element ref=\"a:item\"/>\n"
              "</xs:sequence>\n</xs:complexType>\n</xs:element>\n"
              // Members whose type is the head's take it from the head.
              "<xs:element name=\"a\" substitutionGroup=\"a:item\"/>\n"
              "<xs:element name=\"inner\">\n<xs:complexType/>\n</xs:element>\n"
              "<xs:element name=\"b\" substitutionGroup=\"a:item\"/>\n"
              "<xs:element name=\"item\" abstract=\"true\">\n<xs:annotation>\n"
              "<xs:documentation>an item</xs:documentation>\n</xs:annotation>\n<xs:complexType>\n<xs:sequence>\n"
              "<xs:element ref=\"a:inner\"/>\n</xs:sequence>\n</xs:complexType>\n</xs:element>");
}

TEST(TopLevelOutput, AMemberDeclaredByTheChoiceFormKeepsItsSubstitutionGroup)
{
    auto main = document();
    root(main, qel(A, "root", complexContent(seq({gref("item"), gref("G")}))));
    // G comes first, so its choice form declares "a".
    group(main, "G", xchoice({qel(A, "a", sharedType()), qel(A, "c", sharedType())}));
    // The same element with an equal type is also in G, so two forms lay claim to one declaration:
    // type a:G from the choice, and membership in item.
    group(main, "single", qel(A, "a", sharedType()));
    group(main, "bgroup", qel(A, "b", sharedType()));
    group(main, "item", xchoice({gref("single"), gref("bgroup")}));
    WriteOptions settings;
    // Listing G here lets it take the choice form while item still becomes an abstract head, so
    // both forms meet in one document.
    settings.otherGroups = {"G"};
    const QString written = mainBody(main, settings);
    // Its type is the head's, so the member takes it from there.
    EXPECT_TRUE(written.contains("<xs:element name=\"a\" substitutionGroup=\"a:item\"/>")) << written.toStdString();
    EXPECT_EQ(written.count("<xs:element name=\"a\""), 1);
    EXPECT_TRUE(written.contains("<xs:element name=\"c\" type=\"a:G\"/>"));
}

TEST(TopLevelOutput, AbstractIsWrittenOnceForAHeadOfNotAllowedContent)
{
    auto model = document();
    // Both rounds must give the same tag. In the first the caller has written the attribute and
    // says so with the last argument; in the second the type output has to write it. XML forbids
    // repeating an attribute within a tag.
    for (const bool headWroteIt : {true, false}) {
        SCOPED_TRACE(headWroteIt);
        DirectOutput direct(model);
        direct.output().writer().startElementWithName("xs:element");
        if (headWroteIt)
            direct.output().writer().attributeWithNameValue("abstract", "true");
        direct.output().outputComplexTypeWithNameComplexTypeParent(TRName("", "h"), notAllowedContent(), nullptr,
                                                                   headWroteIt);
        direct.output().writer().endElement();
        EXPECT_EQ(direct.finish(), "<xs:element abstract=\"true\"/>");
    }
}

TEST(TopLevelOutput, SimpleTypeAndAttributeGroupDefinitionsRootsAndComments)
{
    auto main = document();
    // The namespace is empty, so references in the expected text carry no prefix.
    root(main, qel("", "r", complexContent(nullptr, attrGroup({attrGroupRef("common")}))));
    main->defineSimpleTypeWithNameSimpleTypeLocationAnnotation("code", restriction("token", {facet("length", "2")}),
                                                               nullptr, doc("two letters"));
    // Used bare, this attribute is written as required. Wrapped in optAttr it is written without a
    // use, because optional is the default in XML Schema.
    const auto shared = xattr("shared", stRef("code"));
    main->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "common", attrGroup({optAttr(shared), anyAttr(wildcard(false, {}))}), nullptr, nullptr);
    main->defineAttributeGroupWithNameAttributeUsesLocationAnnotation("more", attrGroup({shared}), nullptr, nullptr);
    main->addCommentWithContentLocation(" end ", nullptr);
    EXPECT_EQ(mainBody(main),
              "<xs:element name=\"r\">\n<xs:complexType>\n<xs:attributeGroup ref=\"common\"/>\n"
              "</xs:complexType>\n</xs:element>\n"
              "<xs:simpleType name=\"code\">\n<xs:annotation>\n<xs:documentation>two letters</xs:documentation>\n"
              "</xs:annotation>\n<xs:restriction base=\"xs:token\">\n<xs:length value=\"2\"/>\n</xs:restriction>\n"
              "</xs:simpleType>\n"
              "<xs:attributeGroup name=\"common\">\n<xs:attribute name=\"shared\" type=\"code\"/>\n"
              "<xs:anyAttribute processContents=\"skip\"/>\n</xs:attributeGroup>\n"
              "<xs:attributeGroup name=\"more\">\n<xs:attribute name=\"shared\" use=\"required\" type=\"code\"/>\n"
              "</xs:attributeGroup>\n"
              "<!--\nend\n-->");
}

TEST(TopLevelOutput, GlobalElementsAreDeclaredOnceByTheFirstDocumentThatMeetsThem)
{
    auto main = document();
    // main holds e directly, ahead of the reference to g, so e and the element inner of its type
    // are declared in main and not in part.
    root(main, qel(A, "r", complexContent(seq({qel(A, "e", sharedType()), gref("g")}))));
    // An element whose content is not allowed is declared abstract and without a type, so it
    // cannot appear in an instance.
    root(main, qel(A, "never", notAllowedContent()));
    auto part = main->addIncludeWithURIEncodingLocationAnnotation("part", QString(), nullptr, nullptr);
    // The group's elements are declared where the group is written, not through references.
    group(part, "g", seq({repeat(qel(A, "e", sharedType()), TROccursZeroOrMore), qel(A, "f")}));
    const auto documents = writeModel(main);
    // Joined so that the counts cover both documents; a repeated declaration in part would raise
    // them to 2.
    const QString all = documents.value("main") + documents.value("part");
    EXPECT_EQ(all.count("<xs:element name=\"e\">"), 1) << all.toStdString();
    EXPECT_EQ(all.count("<xs:element name=\"inner\">"), 1);
    EXPECT_TRUE(documents.value("main").contains("<xs:element name=\"never\" abstract=\"true\"/>"));
    EXPECT_TRUE(documents.value("part").contains("<xs:element name=\"f\">"));
    EXPECT_FALSE(documents.value("main").contains("<xs:element name=\"f\">"));
}

TEST(TopLevelOutput, AGroupChosenAsANamedComplexType)
{
    auto main = document();
    root(main, qel(A, "r", complexContent(gref("G"))));
    root(main, qel(A, "s", complexContent(gref("G"), attrGroup({xattr("k")}))));
    group(main, "G", seq({qel(A, "x")}), doc("a G"));
    // Both uses of G can be a type, so a complex type replaces the group and takes over its
    // documentation. r adds nothing and just names the type, while s extends it with k.
    EXPECT_EQ(mainBody(main),
              "<xs:element name=\"r\" type=\"a:G\"/>\n"
              "<xs:element name=\"s\">\n<xs:complexType>\n<xs:complexContent>\n<xs:extension base=\"a:G\">\n"
              "<xs:attribute name=\"k\" use=\"required\"/>\n</xs:extension>\n</xs:complexContent>\n"
              "</xs:complexType>\n</xs:element>\n"
              "<xs:complexType name=\"G\">\n<xs:annotation>\n<xs:documentation>a G</xs:documentation>\n"
              "</xs:annotation>\n<xs:sequence>\n<xs:element ref=\"a:x\"/>\n</xs:sequence>\n</xs:complexType>\n"
              "<xs:element name=\"x\">\n<xs:complexType/>\n</xs:element>");
}

TEST(TopLevelOutput, MovedLocalAndGlobalElements)
{
    auto main = document();
    const QString B = "urn:b";
    // Elements of another namespace cannot be declared in main, so they move to a document for
    // urn:b. There x has two different types and cannot be global, while g has one and can.
    root(main, qel(A, "r", complexContent(seq({qel(B, "x"), qel(B, "x", sharedType()), qel(B, "g")}))));
    const auto documents = writeModel(main);
    // Each local x is wrapped in a group that main can refer to, and the second group is called x1
    // to keep the names apart. The import is needed for a:inner.
    EXPECT_EQ(body(documents.value("/b")),
              "<xs:import namespace=\"urn:a\" schemaLocation=\"main.xsd\"/>\n"
              "<xs:group name=\"x\">\n<xs:sequence>\n<xs:element name=\"x\">\n<xs:complexType/>\n</xs:element>\n"
              "</xs:sequence>\n</xs:group>\n"
              "<xs:group name=\"x1\">\n<xs:sequence>\n<xs:element name=\"x\">\n<xs:complexType>\n<xs:sequence>\n"
              "<xs:element ref=\"a:inner\"/>\n</xs:sequence>\n</xs:complexType>\n</xs:element>\n</xs:sequence>\n"
              "</xs:group>\n"
              "<xs:element name=\"g\">\n<xs:complexType/>\n</xs:element>");
}

}  // namespace top_level_output_tests
