/*
 * Checks whole schema documents and the layouts of types inside a declaration. Most tests build a
 * model by hand, pass it to writeModel and look up the results by source URI, either as exact text
 * or squeezed by body. They cover namespace declarations, imports, includes, structures moved to
 * another namespace's document, wildcard options and comments. The last test skips that path and
 * calls the type operations of a DirectOutput on an open element, so that it can choose base, name
 * and parent freely.
 */
#include "Converter/Base/TRConstants.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "tests/Converter/SchemaOutput/SchemaOutputTestSupport.h"

#include <gtest/gtest.h>

namespace schema_document_output_tests {

using namespace trdsl;
using namespace schema_output_support;

const QString A = "urn:a";
const QString B = "urn:b";

TEST(SchemaDocumentOutput, ADocumentWithoutTargetNamespace)
{
    auto main = document();
    // The attribute is optional, which is the XSD default, so no use attribute is expected.
    root(main, qel("", "a", complexContent(nullptr, attrGroup({optAttr(xattr("x"))}))));
    const auto documents = writeModel(main);
    // Stops the test if there is another document or none, before the text is looked up by key.
    ASSERT_EQ(documents.keys(), QStringList({"main"}));
    // Compared without squeezing, so this also fixes the indentation of four spaces per level and
    // the final line break.
    EXPECT_EQ(documents.value("main"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" elementFormDefault=\"qualified\">\n"
              "    <xs:element name=\"a\">\n"
              "        <xs:complexType>\n"
              "            <xs:attribute name=\"x\"/>\n"
              "        </xs:complexType>\n"
              "    </xs:element>\n"
              "</xs:schema>\n");
}

TEST(SchemaDocumentOutput, NamespaceDeclarationsAndSortedImports)
{
    // Documents of urn:b, no namespace and urn:a; the main one is urn:a's.
    auto main = document();
    // The attribute from the XML namespace makes an import necessary although no document of the
    // model belongs to that namespace.
    root(main, qel(A, "ra", complexContent(nullptr, attrGroup({qattr(TRXMLNamespaceURI, "lang")}))));
    // The source URI "nb" turns into the location "nb.xsd" through the extension given to the
    // output directory.
    auto nb = main->addIncludeWithURIEncodingLocationAnnotation("nb", QString(), nullptr, nullptr);
    // The root element is what ties this document to urn:b, as no target namespace is stated
    // anywhere else.
    root(nb, qel(B, "rb"));
    auto nl = main->addIncludeWithURIEncodingLocationAnnotation("nl", QString(), nullptr, nullptr);
    root(nl, qel("", "rl"));
    const auto documents = writeModel(main);
    const QStringList lines = documents.value("main").split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[1].startsWith("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                    "elementFormDefault=\"qualified\" targetNamespace=\"urn:a\""))
        << lines[1].toStdString();
    // The prefixes are looked for one by one, so their order in the start tag is left open.
    EXPECT_TRUE(lines[1].contains(" xmlns:a=\"urn:a\""));
    EXPECT_TRUE(lines[1].contains(" xmlns:b=\"urn:b\""));
    // The prefix xml is bound by the XML namespaces standard itself and needs no declaration.
    EXPECT_FALSE(lines[1].contains("xmlns:xml"));
    EXPECT_EQ(squeezed(lines.mid(2, 3).join('\n')),
              "<xs:import schemaLocation=\"nl.xsd\"/>\n"
              "<xs:import namespace=\"http://www.w3.org/XML/1998/namespace\" "
              "schemaLocation=\"http://www.w3.org/2001/xml.xsd\"/>\n"
              "<xs:import namespace=\"urn:b\" schemaLocation=\"nb.xsd\"/>");
    // Every document declares every target namespace and imports the others.
    EXPECT_TRUE(documents.value("nb").contains("<xs:import namespace=\"urn:a\" schemaLocation=\"main.xsd\"/>"));
    // The document "nl" uses nothing from urn:a, yet it declares the prefix.
    EXPECT_TRUE(documents.value("nl").contains(" xmlns:a=\"urn:a\""));
    EXPECT_FALSE(documents.value("nl").contains("targetNamespace"));
}

TEST(SchemaDocumentOutput, IncludesOfDocumentsOfTheSameNamespace)
{
    auto main = document();
    root(main, qel(A, "r"));
    // The root added next is in urn:a like that of main, so the two documents are joined by
    // xs:include instead of xs:import.
    auto part = main->addIncludeWithURIEncodingLocationAnnotation("part", QString(), nullptr, nullptr);
    root(part, qel(A, "p"));
    const auto documents = writeModel(main);
    EXPECT_EQ(body(documents.value("main")).split('\n').first(), "<xs:include schemaLocation=\"part.xsd\"/>");
    // The include goes one way, from the main document to the part.
    EXPECT_FALSE(documents.value("part").contains("xs:include"));
}

TEST(SchemaDocumentOutput, MovedStructuresAndWildcardGroupsOnceInTheirNamespacesDocument)
{
    auto main = document();
    // Both elements are named x in urn:b but differ in content, so one global declaration could
    // not stand for both. Each ends up as a local element in a group of its own, x and x1, whereas
    // y, which occurs once, becomes a global element.
    const auto x1 = qel(B, "x");
    const auto x2 = qel(B, "x", complexContent(seq({qel(B, "y")})));
    root(main,
         qel(A, "r",
             complexContent(seq({x1, x2, anyEl(wildcard(false, {"", B}))}),
                            attrGroup({anyAttr(wildcard(false, {B, ""}))}))));
    const auto documents = writeModel(main);
    // No document of the model belongs to urn:b, so one is created under the source URI "/b" and
    // written to b.xsd. QMap sorts its keys, which puts "/b" before "main".
    ASSERT_EQ(documents.keys(), QStringList({"/b", "main"}));
    // The element wildcard and the attribute wildcard both refer to b:local. The names do not
    // clash, because XSD keeps groups and attribute groups in separate symbol spaces.
    EXPECT_EQ(body(documents.value("main")),
              "<xs:import namespace=\"urn:b\" schemaLocation=\"b.xsd\"/>\n"
              "<xs:element name=\"r\">\n<xs:complexType>\n<xs:sequence>\n"
              "<xs:group ref=\"b:x\"/>\n<xs:group ref=\"b:x1\"/>\n<xs:group ref=\"b:local\"/>\n"
              "</xs:sequence>\n<xs:attributeGroup ref=\"b:local\"/>\n</xs:complexType>\n</xs:element>");
    // Inside this document ##other is relative to urn:b, which gives exactly the exclusion of
    // urn:b and no namespace that the wildcards in main ask for.
    EXPECT_EQ(body(documents.value("/b")),
              "<xs:import namespace=\"urn:a\" schemaLocation=\"main.xsd\"/>\n"
              "<xs:group name=\"x\">\n<xs:sequence>\n<xs:element name=\"x\">\n<xs:complexType/>\n</xs:element>\n"
              "</xs:sequence>\n</xs:group>\n"
              "<xs:group name=\"x1\">\n<xs:sequence>\n<xs:element name=\"x\">\n<xs:complexType>\n<xs:sequence>\n"
              "<xs:element ref=\"b:y\"/>\n</xs:sequence>\n</xs:complexType>\n</xs:element>\n</xs:sequence>\n"
              "</xs:group>\n"
              "<xs:element name=\"y\">\n<xs:complexType/>\n</xs:element>\n"
              "<xs:group name=\"local\">\n<xs:sequence>\n<xs:any namespace=\"##other\" processContents=\"skip\"/>\n"
              "</xs:sequence>\n</xs:group>\n"
              "<xs:attributeGroup name=\"local\">\n<xs:anyAttribute namespace=\"##other\" processContents=\"skip\"/>\n"
              "</xs:attributeGroup>");
}

TEST(SchemaDocumentOutput, OptionsSetProcessContents)
{
    auto main = document();
    // The attribute wildcard excludes nothing, so it is written without a namespace attribute.
    root(main, qel("", "a", complexContent(anyEl(wildcard(true, {""})), attrGroup({anyAttr(wildcard(false, {}))}))));
    WriteOptions settings;
    // Two different values show that the settings for elements and attributes are kept apart.
    // Without them the other tests get "skip".
    settings.options.setAnyProcessContents("lax");
    settings.options.setAnyAttributeProcessContents("strict");
    EXPECT_EQ(body(writeModel(main, settings).value("main")),
              "<xs:element name=\"a\">\n<xs:complexType>\n<xs:sequence>\n"
              "<xs:any namespace=\"##local\" processContents=\"lax\"/>\n</xs:sequence>\n"
              "<xs:anyAttribute processContents=\"strict\"/>\n</xs:complexType>\n</xs:element>");
}

TEST(SchemaDocumentOutput, CommentsAroundAndInsideTheDocument)
{
    auto main = document();
    main->leadingComments().push_back(TRXSDComment::commentWithLocationContent(nullptr, " before "));
    main->addCommentWithContentLocation(" inside ", nullptr);
    main->trailingComments().push_back(TRXSDComment::commentWithLocationContent(nullptr, " after "));
    // Uses squeezed instead of body, because body would cut off the text around the schema element
    // that is checked here.
    EXPECT_EQ(squeezed(writeModel(main).value("main")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--\nbefore\n-->\n"
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" elementFormDefault=\"qualified\">\n"
              "<!--\ninside\n-->\n</xs:schema>\n<!--\nafter\n-->");
}

// The layouts of a declaration's type, called directly with types the selector would make.
TEST(SchemaDocumentOutput, TypeLayoutsWithAndWithoutBase)
{
    auto model = document();
    // The complex type extensions below name this group as their base.
    group(model, "base", seq({}));
    model->defineSimpleTypeWithNameSimpleTypeLocationAnnotation("code", restriction("token"), nullptr, nullptr);
    // Only the annotation of this element matters: it shows where a declaration's documentation is
    // put. The name p appears in no expected text.
    const auto parent = qel("", "p", complexContent(nullptr), doc("the element"));
    const auto attrs = attrGroup({xattr("x")});
    // Null attribute uses are replaced by the empty attribute group, so a case can pass nullptr
    // for "no attributes". A null particle is passed on as it is.
    const auto complexExt = [](TRAttributeUsePtr uses, TRXSDParticlePtr particle, bool mixed, const QString& base) {
        return TRComplexTypeComplexContentExtension::
            complexTypeComplexContentExtensionWithAttributeUsesParticleMixedBase(uses ? uses : TRAttributeGroupEmpty(),
                                                                                 particle, mixed, base);
    };
    const auto simpleExt = [](TRAttributeUsePtr uses, TRSimpleTypePtr type, const QString& base) {
        return TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithAttributeUsesSimpleTypeBase(
            uses ? uses : TRAttributeGroupEmpty(), type, base);
    };
    const QString annotation = "<xs:annotation>\n<xs:documentation>the element</xs:documentation>\n</xs:annotation>";
    struct Case {
        const char* what;
        // Runs while the start tag of d is still open, so the call may add a type attribute to d
        // or write children into it.
        std::function<void(TRBasicOutput&)> write;
        QString expected;
    };
    const Case cases[] = {
        {"only a named base: a type reference",
         [&](TRBasicOutput& o) {
             // With no attributes, particle, mixed content or name of its own, the type adds
             // nothing to its base and shrinks to a type attribute. The attribute has to be
             // written before the annotation, which closes the start tag.
             o.outputComplexTypeComplexContentNameParent(*complexExt(nullptr, nullptr, false, "base"), QString(),
                                                         parent.get());
         },
         " type=\"base\">\n" + annotation + "\n</d>"},
        {"a base with attributes: an extension",
         [&](TRBasicOutput& o) {
             // Attributes and mixed content go beyond the base, so a full definition is needed.
             // The type is anonymous, so the annotation stays in d, ahead of the type.
             o.outputComplexTypeComplexContentNameParent(*complexExt(attrs, nullptr, true, "base"), QString(),
                                                         parent.get());
         },
         ">\n" + annotation
             + "\n<xs:complexType mixed=\"true\">\n<xs:complexContent>\n<xs:extension base=\"base\">\n"
               "<xs:attribute name=\"x\" use=\"required\"/>\n</xs:extension>\n</xs:complexContent>\n</xs:complexType>\n</d>"},
        {"a named type carries the annotation inside",
         [&](TRBasicOutput& o) {
             // Same type as in the first case, but with a name: now it is written in full and the
             // annotation moves inside it.
             o.outputComplexTypeComplexContentNameParent(*complexExt(nullptr, nullptr, false, "base"), "T",
                                                         parent.get());
         },
         ">\n<xs:complexType name=\"T\">\n" + annotation
             + "\n<xs:complexContent>\n<xs:extension base=\"base\"/>\n</xs:complexContent>\n</xs:complexType>\n</d>"},
        {"simple content on a named simple type: a type reference",
         [&](TRBasicOutput& o) {
             o.outputComplexTypeSimpleContentNameParent(*simpleExt(nullptr, restriction("string"), "code"), QString(),
                                                        parent.get());
         },
         " type=\"code\">\n" + annotation + "\n</d>"},
        {"simple content without base or attributes: the simple type",
         [&](TRBasicOutput& o) {
             // Without a parent there is no annotation to write, so d stays empty apart from its
             // type attribute.
             o.outputComplexTypeSimpleContentNameParent(*simpleExt(nullptr, restriction("int"), QString()), QString(),
                                                        nullptr);
         },
         " type=\"xs:int\"/>"},
        {"named simple content without base or attributes is written in full",
         [&](TRBasicOutput& o) {
             o.outputComplexTypeSimpleContentNameParent(*simpleExt(nullptr, restriction("int"), QString()), "N",
                                                        nullptr);
         },
         ">\n<xs:complexType name=\"N\">\n<xs:simpleContent>\n<xs:extension base=\"xs:int\"/>\n"
         "</xs:simpleContent>\n</xs:complexType>\n</d>"},
        {"simple content of an anonymous type with attributes: a restriction of anyType",
         [&](TRBasicOutput& o) {
             // The base of an xs:extension must be a named type, and int with minInclusive 1 has
             // no name. It is therefore nested as an xs:simpleType in a restriction, with the
             // attributes after it.
             o.outputComplexTypeSimpleContentNameParent(
                 *simpleExt(attrs, restriction("int", {facet("minInclusive", "1")}), QString()), QString(), nullptr);
         },
         ">\n<xs:complexType>\n<xs:simpleContent>\n<xs:restriction base=\"xs:anyType\">\n<xs:simpleType>\n"
         "<xs:restriction base=\"xs:int\">\n<xs:minInclusive value=\"1\"/>\n</xs:restriction>\n</xs:simpleType>\n"
         "<xs:attribute name=\"x\" use=\"required\"/>\n</xs:restriction>\n</xs:simpleContent>\n</xs:complexType>\n</d>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectOutput direct(model);
        // An open declaration to write into.
        direct.output().writer().startElementWithName("d");
        c.write(direct.output());
        // Closes d before finish closes the surrounding element and the document.
        direct.output().writer().endElement();
        const QString written = direct.finish();
        // The expected texts start right after "<d", because a case may continue the start tag
        // with an attribute or end it.
        EXPECT_EQ(written, "<d" + c.expected);
    }
}

}  // namespace schema_document_output_tests
