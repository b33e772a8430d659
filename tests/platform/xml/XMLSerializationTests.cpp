/*
 * Checks the text and bytes that nodes and documents are written as: the markup of single nodes,
 * the layout options, whole documents with their declaration and encoding, and the canonical form.
 * Output is compared in full, so quotes, spaces and line ends all count. The document test changes
 * one document step by step, so its expectations depend on the order of the setters.
 */
#include "XMLTestSupport.h"

using namespace platform;
using namespace XMLTest;

TEST(XMLSerialization, EachKindWritesItsMarkup)
{
    // Markup is not kept as typed: single quotes come out double and &#xE9; comes out as the
    // character. The CDATA section does keep its form and stays a text node of its own, which is
    // why text()[2] finds it.
    XMLRef<XMLDocument> doc = parse("<!DOCTYPE r SYSTEM 'r.dtd' [<!ATTLIST r a CDATA 'x'>]>"
                                    "<r xmlns='urn:d' xmlns:p='urn:p' p:a='&lt;\"'>t &amp; &#xE9;<![CDATA[<c>]]>"
                                    "<!--n--><?t d?><e/></r>");
    struct Case {
        const char* xpath; // null: the DTD
        const char* xml;
    } cases[] = {
        {"/*/@p:a", "p:a=\"&lt;&quot;\""},
        {"/*/namespace::p", "xmlns:p=\"urn:p\""},
        {"/*/text()[1]", "t &amp; \u00e9"},
        {"/*/text()[2]", "<![CDATA[<c>]]>"},
        {"/*/comment()", "<!--n-->"},
        {"/*/processing-instruction()", "<?t d?>"},
        {"//*[local-name()='e']", "<e/>"},
        {nullptr, "<!DOCTYPE r SYSTEM \"r.dtd\" [\n<!ATTLIST r a CDATA \"x\">\n]>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xpath ? c.xpath : "DTD");
        // XPath has no node for the DTD, so that row takes it from the document.
        XMLRef<XMLNode> node = c.xpath ? one(doc.get(), c.xpath) : XMLRef<XMLNode>(doc->DTD());
        ASSERT_TRUE(node);
        EXPECT_EQ(node->XMLString(), QString::fromUtf8(c.xml));
        EXPECT_EQ(node->description(), node->XMLString());
    }
    // With neither prefix nor value set, the node still writes a complete declaration, that of an
    // empty default namespace.
    EXPECT_EQ(XMLNode::nodeWithKindOptions(XMLNodeKind::Namespace)->XMLString(), "xmlns=\"\"");
}

TEST(XMLSerialization, OptionsForPrettyPrintAndEmptyElements)
{
    XMLRef<XMLDocument> doc = parse("<r><a><b/></a><m>text<i/></m></r>");
    XMLRef<XMLElement> root = doc->rootElement();
    // CompactEmptyElement wins when both empty-element options are set. Pretty printing indents by
    // four spaces a level but leaves the inside of m alone: it holds text, and added white space
    // would become part of its content.
    struct Case {
        quint64 options;
        const char* xml;
    } cases[] = {
        {XMLNodeOptions::None, "<r><a><b/></a><m>text<i/></m></r>"},
        {XMLNodeOptions::ExpandEmptyElement, "<r><a><b></b></a><m>text<i></i></m></r>"},
        {XMLNodeOptions::ExpandEmptyElement | XMLNodeOptions::CompactEmptyElement, "<r><a><b/></a><m>text<i/></m></r>"},
        {XMLNodeOptions::PrettyPrint | XMLNodeOptions::CompactEmptyElement, // 0x20004
         "<r>\n    <a>\n        <b/>\n    </a>\n    <m>text<i/></m>\n</r>"},
        {XMLNodeOptions::PrettyPrint | XMLNodeOptions::PreserveAll, // 0xFFF2001E
         "<r>\n    <a>\n        <b/>\n    </a>\n    <m>text<i/></m>\n</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(root->XMLStringWithOptions(c.options), c.xml);
    }
    // The rows above use the options by name and would not notice a renumbering; these two lines
    // pin the combined numeric values.
    EXPECT_EQ(0x20004u, XMLNodeOptions::PrettyPrint | XMLNodeOptions::CompactEmptyElement);
    EXPECT_EQ(0xFFF2001Eu, XMLNodeOptions::PrettyPrint | XMLNodeOptions::PreserveAll);
}

TEST(XMLSerialization, DocumentsWriteTheirDeclarationAndEncoding)
{
    // A new document has version 1.0 and no encoding, so its declaration names only the version.
    XMLRef<XMLDocument> doc = XMLDocument::documentWithRootElement(XMLElement::elementWithName("r").get());
    doc->rootElement()->setStringValue(QString::fromUtf8("caf\u00e9 \u20ac"));
    EXPECT_EQ(doc->XMLString(), QString::fromUtf8("<?xml version=\"1.0\"?>\n<r>caf\u00e9 \u20ac</r>\n"));
    doc->setCharacterEncoding("ISO-8859-1");
    doc->setStandalone(true);
    doc->setVersion("1.1");
    const QString expected = QString::fromUtf8(
        "<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<r>caf\u00e9 \u20ac</r>\n");
    // XMLString() gives characters, not bytes: the encoding shows up in the declaration, but €
    // stays as it is. Only XMLData() converts, and there € (U+20AC, decimal 8364) has to become
    // &#8364;.
    EXPECT_EQ(doc->XMLString(), expected);
    // Latin-1 has é but not €, which becomes a character reference.
    EXPECT_EQ(doc->XMLData(),
              QByteArray("<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<r>caf\xe9 &#8364;</r>\n"));
    // Clearing the encoding removes it from the declaration and the bytes become UTF-8, which XML
    // assumes when none is named. € then fits as three bytes and needs no reference.
    doc->setCharacterEncoding(QString());
    EXPECT_EQ(doc->XMLData(), QByteArray("<?xml version=\"1.1\" standalone=\"yes\"?>\n<r>caf\xc3\xa9 \xe2\x82\xac</r>\n"));
}

TEST(XMLSerialization, CanonicalForm)
{
    // The canonical form drops the XML declaration and the DOCTYPE, puts namespaces before
    // attributes, sorts b and a into a and b, and writes empty elements as a pair of tags. The tab
    // stays a reference, because a raw one would be read back as a space.
    XMLRef<XMLDocument> doc = parse("<?xml version='1.0'?><!DOCTYPE r><r xmlns:p='urn:p' b='2' a='1'>"
                                    "<p:e x='&#9;'/><!--c--></r>");
    EXPECT_EQ(doc->canonicalXMLStringPreservingComments(true),
              "<r xmlns:p=\"urn:p\" a=\"1\" b=\"2\"><p:e x=\"&#x9;\"></p:e><!--c--></r>");
    EXPECT_EQ(doc->canonicalXMLStringPreservingComments(false),
              "<r xmlns:p=\"urn:p\" a=\"1\" b=\"2\"><p:e x=\"&#x9;\"></p:e></r>");
    // A subtree carries the declarations it inherits; a parentless one works the same.
    XMLRef<XMLNode> e = one(doc.get(), "//p:e");
    EXPECT_EQ(e->canonicalXMLStringPreservingComments(false), "<p:e xmlns:p=\"urn:p\" x=\"&#x9;\"></p:e>");
    XMLRef<XMLElement> loose = XMLElement::elementWithName("l");
    loose->addAttribute(attribute("z", "<").get());
    EXPECT_EQ(loose->canonicalXMLStringPreservingComments(false), "<l z=\"&lt;\"></l>");
    // An attribute on its own is written as just its name and value, without a leading space.
    EXPECT_EQ(one(doc.get(), "/r/@a")->canonicalXMLStringPreservingComments(false), "a=\"1\"");
}
