/*
 * Checks the XSD text written for attributes: references, forms, defaults, wildcards and the
 * attribute groups that carry them into another namespace's document. Each test builds a model
 * from small helper calls, gives it a root element, hands it to writeModel and looks up the
 * resulting documents by key. The expected strings are matched literally, so the order of elements
 * and attributes and the line breaks inside them all count.
 */
#include "Converter/Base/TRConstants.h"
#include "tests/Converter/SchemaOutput/SchemaOutputTestSupport.h"

#include <gtest/gtest.h>

namespace attribute_output_tests {

using namespace trdsl;
using namespace schema_output_support;

const QString A = "urn:a";
const QString B = "urn:b";

// An element in A's namespace with no content particle, so that only the attributes appear in its
// complex type.
TRXSDParticlePtr withAttributes(const QString& local, TRAttributeUseList uses)
{
    return qel(A, local, complexContent(nullptr, attrGroup(std::move(uses))));
}

TEST(AttributeOutput, UsesReferencesFormsAndWildcards)
{
    auto main = document();
    // a:q is local to this namespace; b:g has one declaration, so it is global (in B's document).
    root(main,
         qel(A, "r",
             complexContent(seq({
                 withAttributes("e1",
                                {xattr("x"), optAttr(xattr("o", restriction("int"))), optAttr(xattr("d"), "v"),
                                 qattr(A, "q", restriction("int")), optAttr(qattr(B, "g")),
                                 attrChoice({xattr("c1"), attrGroup({xattr("c2")})}), anyAttr(wildcard(false, {"", A})),
                                 xattr("y")}),
                 withAttributes("e2", {qattr(A, "q"), qattr(B, "g")}),
             }))));
    // The wildcard precedes y in the model but is written last, as XML Schema demands of
    // anyAttribute. Excluding no namespace and A is what ##other means inside A's document.
    const QString written = body(writeModel(main).value("main"));
    EXPECT_TRUE(written.contains(
        "<xs:element name=\"e1\">\n<xs:complexType>\n"
        "<xs:attribute name=\"x\" use=\"required\"/>\n<xs:attribute name=\"o\" type=\"xs:int\"/>\n"
        "<xs:attribute name=\"d\" default=\"v\"/>\n"
        "<xs:attribute name=\"q\" use=\"required\" form=\"qualified\" type=\"xs:int\"/>\n"
        "<xs:attribute ref=\"b:g\"/>\n"
        "<xs:attribute name=\"c1\" use=\"required\"/>\n<xs:attribute name=\"c2\" use=\"required\"/>\n"
        "<xs:attribute name=\"y\" use=\"required\"/>\n"
        "<xs:anyAttribute namespace=\"##other\" processContents=\"skip\"/>\n</xs:complexType>\n</xs:element>\n"
        "<xs:element name=\"e2\">\n<xs:complexType>\n"
        "<xs:attribute name=\"q\" use=\"required\" form=\"qualified\"/>\n"
        "<xs:attribute ref=\"b:g\" use=\"required\"/>\n</xs:complexType>\n</xs:element>"))
        << written.toStdString();
}

TEST(AttributeOutput, AttributesOfTheXMLNamespaceAreAlwaysReferences)
{
    // Two different types make xml:lang no global declaration: it still refers to xml.xsd's.
    auto main = document();
    root(main,
         qel("", "r",
             complexContent(seq({
                 qel("", "e1",
                     complexContent(nullptr, attrGroup({qattr(TRXMLNamespaceURI, "lang", restriction("NCName"))}))),
                 qel("", "e2", complexContent(nullptr, attrGroup({optAttr(qattr(TRXMLNamespaceURI, "lang"), "en")}))),
             }))));
    const QString written = writeModel(main).value("main");
    // The differing types are not written: a reference may carry use or default but no type.
    EXPECT_TRUE(written.contains("<xs:attribute ref=\"xml:lang\" use=\"required\"/>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<xs:attribute ref=\"xml:lang\" default=\"en\"/>"));
    EXPECT_FALSE(written.contains("attributeGroup"));
    EXPECT_TRUE(written.contains("<xs:import namespace=\"http://www.w3.org/XML/1998/namespace\" "
                                 "schemaLocation=\"http://www.w3.org/2001/xml.xsd\"/>"));
}

TEST(AttributeOutput, AMovedAttributeIsNeverMadeRequired)
{
    // b:p has two declarations (optional on one element, required on the other): both move
    // into B's document behind proxy attribute groups.
    auto main = document();
    root(main,
         qel(A, "r",
             complexContent(seq({
                 withAttributes("e1", {optAttr(qattr(B, "p", restriction("int")))}),
                 withAttributes("e2", {qattr(B, "p")}),
             }))));
    const auto documents = writeModel(main);
    const QString mainText = documents.value("main");
    EXPECT_TRUE(mainText.contains("<xs:attributeGroup ref=\"b:p\"/>")) << mainText.toStdString();
    EXPECT_TRUE(mainText.contains("<xs:attributeGroup ref=\"b:p1\"/>"));
    // p comes from e1 with type int, p1 from e2 without a type. Neither carries use="required",
    // although e2 asked for it.
    EXPECT_EQ(body(documents.value("/b")),
              "<xs:import namespace=\"urn:a\" schemaLocation=\"main.xsd\"/>\n"
              "<xs:attributeGroup name=\"p\">\n<xs:attribute name=\"p\" form=\"qualified\" type=\"xs:int\"/>\n"
              "</xs:attributeGroup>\n"
              "<xs:attributeGroup name=\"p1\">\n<xs:attribute name=\"p\" form=\"qualified\"/>\n"
              "</xs:attributeGroup>");
}

TEST(AttributeOutput, AWildcardOfAnotherNamespaceRefersToItsGroup)
{
    auto main = document();
    // The wildcard excludes no namespace and B. In a document whose target is B that is ##other;
    // in A's document ##other would exclude A instead, so the wildcard is written in B's document
    // and referred to from A's.
    root(main, qel(A, "r", complexContent(seq({qel(B, "b")}), attrGroup({anyAttr(wildcard(false, {"", B}))}))));
    const auto documents = writeModel(main);
    EXPECT_TRUE(documents.value("main").contains("<xs:attributeGroup ref=\"b:local\"/>"));
    EXPECT_TRUE(documents.value("/b").contains(
        "<xs:attributeGroup name=\"local\">\n        <xs:anyAttribute namespace=\"##other\" processContents=\"skip\"/>"));
}

TEST(AttributeOutput, AGlobalAttributeIsDeclaredOnceAcrossDocuments)
{
    // b:g is used in A's document and in two attribute groups of B's document.
    auto main = document();
    root(main,
         qel(A, "r",
             complexContent(seq({withAttributes("e1", {qattr(B, "g", restriction("int"))}),
                                 withAttributes("e2", {optAttr(qattr(B, "g", restriction("int")))})}))));
    // B's document is part of the model here, under the key nb, unlike the /b documents in the
    // tests above, which appear only in the output.
    auto nb = main->addIncludeWithURIEncodingLocationAnnotation("nb", QString(), nullptr, nullptr);
    root(nb, qel(B, "rb"));
    nb->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "one", attrGroup({qattr(B, "g", restriction("int"))}), nullptr, nullptr);
    nb->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        "two", attrGroup({optAttr(qattr(B, "g", restriction("int")), "5")}), nullptr, nullptr);
    const auto documents = writeModel(main);
    // Counting over both texts joined leaves open which document holds the declaration.
    const QString all = documents.value("main") + documents.value("nb");
    EXPECT_EQ(all.count("<xs:attribute name=\"g\" type=\"xs:int\"/>"), 1) << all.toStdString();
    // Four uses make four references: required on e1 and in group one, optional on e2, and
    // optional with default 5 in group two.
    EXPECT_EQ(all.count("<xs:attribute ref=\"b:g\" use=\"required\"/>"), 2);
    EXPECT_EQ(all.count("<xs:attribute ref=\"b:g\"/>"), 1);
    EXPECT_EQ(all.count("<xs:attribute ref=\"b:g\" default=\"5\"/>"), 1);
}

}  // namespace attribute_output_tests
