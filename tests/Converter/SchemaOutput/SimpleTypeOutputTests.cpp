/*
 * Checks the markup written for simple types: built-in names, restrictions, unions, lists,
 * references and qualified-name values. writeType opens an element d in a new DirectOutput, has
 * the simple type output write the type into it and returns the squeezed text, so a result is
 * either a type attribute on d or an xs:simpleType inside it. The models come from twoNamespaces,
 * which defines one named type in each of two documents. The last test makes the same calls
 * itself, in order to pass a parent with an annotation.
 */
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRSimpleTypeOutput.h"
#include "tests/Converter/SchemaOutput/SchemaOutputTestSupport.h"

#include <gtest/gtest.h>

namespace simple_type_output_tests {

using namespace trdsl;
using namespace schema_output_support;

const QString A = "urn:a";
const QString B = "urn:b";

// The prefix and its namespace are passed beside the value, so a case can pair a prefix with a
// namespace that the written document binds differently or not at all.
TRFacetPtr qnameFacet(const QString& value, const QString& prefix, const QString& ns)
{
    return TRFacet::facetWithSourceLocationAnnotationNameValuePrefixNamespace(nullptr, nullptr, "enumeration", value,
                                                                              prefix, ns);
}

// The type written for an open declaration <d>, squeezed.
QString writeType(const TRXSDSchemaPtr& model, const TRSimpleTypePtr& type)
{
    DirectOutput direct(model);
    direct.output().writer().startElementWithName("d");
    // The null parent means that no declaration's annotation is mixed into the result.
    direct.output().simpleTypeOutput().outputWrapWithSimpleTypeParent(*type, nullptr);
    direct.output().writer().endElement();
    return direct.finish();
}

// A model of urn:a (prefix a) whose document "nb" of urn:b (prefix b) defines "code".
TRXSDSchemaPtr twoNamespaces()
{
    auto main = document();
    root(main, qel(A, "r"));
    auto nb = main->addIncludeWithURIEncodingLocationAnnotation("nb", QString(), nullptr, nullptr);
    // This root places the document in urn:b, and with it the type "code" defined next.
    root(nb, qel(B, "rb"));
    nb->defineSimpleTypeWithNameSimpleTypeLocationAnnotation("code", restriction("token"), nullptr, nullptr);
    // Types are referred to by bare name, so the prefix in the output, a:own or b:code, shows in
    // which document the definition was found.
    main->defineSimpleTypeWithNameSimpleTypeLocationAnnotation("own", restriction("token"), nullptr, nullptr);
    return main;
}

TEST(SimpleTypeOutput, Forms)
{
    // Shared by the cases that place this type directly in d, in a union and in a list.
    const QString emptyType =
        "<xs:simpleType>\n<xs:restriction base=\"xs:token\">\n<xs:length value=\"0\"/>\n</xs:restriction>\n"
        "</xs:simpleType>";
    const auto empty = restriction("token", {facet("length", "0")});
    struct Case {
        const char* what;
        TRSimpleTypePtr type;
        QString expected;
    };
    // XSD joins patterns of one restriction by "or" and those of nested restrictions by "and", so
    // p1, p2 and p3 need three levels, with maxLength 5 beside p1 in the innermost. Union members
    // with a name go into memberTypes, the others are nested. List bounds become facets on a
    // restriction around the list: 1..unbounded gives minLength 1, 0..5 gives maxLength 5 and 3..3
    // gives length 3. For qualified names only a is already bound to its namespace, so p, q and
    // the default namespace are declared on the enumeration itself.
    const Case cases[] = {
        {"built-in", restriction("string"), "<d type=\"xs:string\"/>"},
        {"the empty type", empty, "<d>\n" + emptyType + "\n</d>"},
        {"one pattern with the other facets", restriction("string", {facet("pattern", "p1"), facet("maxLength", "5")}),
         "<d>\n<xs:simpleType>\n<xs:restriction base=\"xs:string\">\n<xs:pattern value=\"p1\"/>\n"
         "<xs:maxLength value=\"5\"/>\n</xs:restriction>\n</xs:simpleType>\n</d>"},
        {"three patterns nest",
         restriction("string",
                     {facet("pattern", "p1"), facet("maxLength", "5"), facet("pattern", "p2"), facet("pattern", "p3")}),
         "<d>\n<xs:simpleType>\n<xs:restriction>\n<xs:simpleType>\n<xs:restriction>\n<xs:simpleType>\n"
         "<xs:restriction base=\"xs:string\">\n<xs:pattern value=\"p1\"/>\n<xs:maxLength value=\"5\"/>\n"
         "</xs:restriction>\n</xs:simpleType>\n<xs:pattern value=\"p2\"/>\n</xs:restriction>\n</xs:simpleType>\n"
         "<xs:pattern value=\"p3\"/>\n</xs:restriction>\n</xs:simpleType>\n</d>"},
        {"union of a built-in type and the empty type", stUnion({restriction("int"), empty}),
         "<d>\n<xs:simpleType>\n<xs:union memberTypes=\"xs:int\">\n" + emptyType
             + "\n</xs:union>\n</xs:simpleType>\n</d>"},
        {"union of named types", stUnion({restriction("int"), stRef("own")}),
         "<d>\n<xs:simpleType>\n<xs:union memberTypes=\"xs:int a:own\"/>\n</xs:simpleType>\n</d>"},
        {"union without named members", stUnion({empty}),
         "<d>\n<xs:simpleType>\n<xs:union>\n" + emptyType + "\n</xs:union>\n</xs:simpleType>\n</d>"},
        {"list of any length", stList(restriction("int")),
         "<d>\n<xs:simpleType>\n<xs:list itemType=\"xs:int\"/>\n</xs:simpleType>\n</d>"},
        {"list of at least one", stList(restriction("int"), TROccursOneOrMore),
         "<d>\n<xs:simpleType>\n<xs:restriction>\n<xs:simpleType>\n<xs:list itemType=\"xs:int\"/>\n"
         "</xs:simpleType>\n<xs:minLength value=\"1\"/>\n</xs:restriction>\n</xs:simpleType>\n</d>"},
        {"list of at most five", stList(restriction("int"), TROccurs(0, 5)),
         "<d>\n<xs:simpleType>\n<xs:restriction>\n<xs:simpleType>\n<xs:list itemType=\"xs:int\"/>\n"
         "</xs:simpleType>\n<xs:maxLength value=\"5\"/>\n</xs:restriction>\n</xs:simpleType>\n</d>"},
        {"list of exactly three", stList(restriction("int"), TROccurs(3, 3)),
         "<d>\n<xs:simpleType>\n<xs:restriction>\n<xs:simpleType>\n<xs:list itemType=\"xs:int\"/>\n"
         "</xs:simpleType>\n<xs:length value=\"3\"/>\n</xs:restriction>\n</xs:simpleType>\n</d>"},
        {"list of an anonymous item type", stList(empty),
         "<d>\n<xs:simpleType>\n<xs:list>\n" + emptyType + "\n</xs:list>\n</xs:simpleType>\n</d>"},
        {"reference to another namespace's type", stRef("code"), "<d type=\"b:code\"/>"},
        {"annotated reference", stRef("code", doc("why")),
         "<d>\n<xs:simpleType>\n<xs:annotation>\n<xs:documentation>why</xs:documentation>\n</xs:annotation>\n"
         "<xs:restriction base=\"b:code\"/>\n</xs:simpleType>\n</d>"},
        {"qualified-name enumerations",
         restriction("QName",
                     {qnameFacet("a:x", "a", A), qnameFacet("p:x", "p", A), qnameFacet("x", "", A),
                      qnameFacet("q:x", "q", "urn:elsewhere")}),
         "<d>\n<xs:simpleType>\n<xs:restriction base=\"xs:QName\">\n<xs:enumeration value=\"a:x\"/>\n"
         "<xs:enumeration value=\"p:x\" xmlns:p=\"urn:a\"/>\n<xs:enumeration value=\"x\" xmlns=\"urn:a\"/>\n"
         "<xs:enumeration value=\"q:x\" xmlns:q=\"urn:elsewhere\"/>\n</xs:restriction>\n</xs:simpleType>\n</d>"},
    };
    // Created after the cases, which works because their references hold names that are looked up
    // only when a type is written.
    const auto model = twoNamespaces();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writeType(model, c.type), c.expected);
    }
}

TEST(SimpleTypeOutput, ADeclarationsAnnotationGoesBeforeAnAnonymousType)
{
    const auto model = twoNamespaces();
    // Supplies the annotation only. The type written is the one passed in the loop, not the
    // attribute's own.
    const auto attribute =
        TRAttribute::attributeWithLocationAnnotationNameType(nullptr, doc("note"), TRName("", "x"), restriction("int"));
    // The plain int becomes a type attribute, while the one with minInclusive needs an anonymous
    // xs:simpleType. The annotation must appear in both.
    for (const auto& type : {restriction("int"), restriction("int", {facet("minInclusive", "0")})}) {
        DirectOutput direct(model);
        direct.output().writer().startElementWithName("d");
        direct.output().simpleTypeOutput().outputWrapWithSimpleTypeParent(*type, attribute.get());
        direct.output().writer().endElement();
        const QString written = direct.finish();
        // For the plain int there is no xs:simpleType and indexOf gives -1, so the comparison
        // fails and the second condition has to accept the text.
        EXPECT_TRUE(written.indexOf("<xs:annotation>") < written.indexOf("<xs:simpleType>")
                    || !written.contains("<xs:simpleType>"))
            << written.toStdString();
        // Also covers a lost annotation, for which indexOf would give -1 and let the order check
        // above pass.
        EXPECT_TRUE(written.contains("<xs:documentation>note</xs:documentation>"));
    }
}

}  // namespace simple_type_output_tests
