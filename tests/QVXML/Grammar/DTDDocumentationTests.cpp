// Documentation of DTD elements, attributes, attribute-list declarations and DTD completion
// items: the exact wording, bold names, the "Declared in" link, and the texts shown when no
// declaration is found or the DTD is still downloading.
#include "GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLDTDCompletions.h"
#include "QVXML/Grammar/QVXMLSpecificationDTD.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/QVXMLConstants.h"

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;

// Compares the documentation texts built from a DTD with their exact expected wording, and the
// attributes of chosen characters with the expected link, tooltip and typeface. A test parses a
// small document, gets a node, a declaration or a completion from it and asks
// QVXMLSpecificationDTD, or its base QVXMLSpecification, for the text. The helpers find a node by
// XPath, cut a text before its declaration markup and test for bold. Two tests change their
// document along the way, by adding an attribute or setting a system identifier, so the order of
// their checks matters.
class DTDDocumentation : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }

    static QVXMLNodePtr nodeAt(QVXMLNode& node, const QString& XPath)
    {
        // An XPath that fails and one that matches nothing both give null, and the error is
        // dropped; callers that go on to use the node check it first. Of several matches the first
        // is taken.
        platform::Error error;
        const auto nodes = node.nodesForXPathError(XPath, &error);
        return nodes && !nodes->empty() ? nodes->front() : nullptr;
    }

    // The text up to "Declaration:\n" (the declaration's own markup follows it).
    static QString beforeDeclaration(const std::optional<AttributedString>& documentation)
    {
        // A visible placeholder, so that a comparison with missing documentation fails with a
        // readable text and cannot be mistaken for an empty one.
        if (!documentation)
            return QStringLiteral("(none)");
        const QString text = documentation->string();
        const qsizetype at = text.indexOf(QStringLiteral("Declaration:\n"));
        // A text without the heading is returned whole, so an unexpected form shows up in full in
        // the failed comparison.
        return at < 0 ? text : text.left(at);
    }

    // Whether `piece` (its first occurrence) has the bold documentation attributes.
    static bool isBoldAt(const AttributedString& text, const QString& piece)
    {
        const qsizetype at = text.string().indexOf(piece);
        // Looks at the attributes of the first character of the piece alone and compares the
        // complete set, not just the font. The test for -1 comes first because the cast would
        // otherwise turn it into a huge index.
        return at >= 0 && text.attributesAtIndex(quint64(at)) == QVXMLSpecification::boldDocumentationTextAttributes();
    }
};

TEST_F(DTDDocumentation, ElementAttributeAndCompletionTexts)
{
    // The document gets a URL beside the fixtures so that the relative system identifier
    // simple.dtd resolves to the fixture DTD.
    const auto document = GrammarTest::parsedDocument(
        QStringLiteral("<!DOCTYPE list SYSTEM 'simple.dtd'>\n<list id='l'><title>t</title><item>x</item></list>"),
        GrammarTest::fixtureURL(QStringLiteral("doc.xml")));
    ASSERT_TRUE(document);
    const QVXMLNodePtr list = nodeAt(*document, QStringLiteral("/list"));
    ASSERT_TRUE(list);

    const auto element = QVXMLSpecificationDTD::documentationForNodeWaitCompletion(list, true, {});
    // The attributes come from the DTD and not from the element: this list carries just an id, yet
    // kind is listed too, with its default value.
    EXPECT_EQ(beforeDeclaration(element),
              QStringLiteral("Element list\nDeclared in simple.dtd\n\nAttributes\n"
                             "This element declares the following attributes:\n- required attribute id\n"
                             "- optional attribute kind with default value tea\n\n"));
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->string().contains(QStringLiteral("Declaration:\n")));
    EXPECT_TRUE(isBoldAt(*element, QStringLiteral("list")));
    if (QVXMLConstants::UIFont()) {  // without a UI font both faces have only the colour
        EXPECT_FALSE(isBoldAt(*element, QStringLiteral("Element")));
    }
    // The file name is the clickable part, so its position is where the link, tooltip and colour
    // are read below.
    const qsizetype file = element->string().indexOf(QStringLiteral("simple.dtd"));
    // For a node the link is made of a fixed prefix and the node's own XPath, while the tooltip
    // shows the full address of the DTD.
    EXPECT_EQ(element->attributeAtIndex(platform::LinkAttributeName, quint64(file)).toString(),
              QStringLiteral("quorvel://element") + list->XPath());
    const QString DTDURL = GrammarTest::fixtureURL(QStringLiteral("simple.dtd")).absoluteString();
    EXPECT_EQ(element->attributeAtIndex(platform::ToolTipAttributeName, quint64(file)).toString(), DTDURL);
    // The file name carries no colour of its own, unlike the surrounding text, whose attributes
    // include one.
    EXPECT_FALSE(element->attributeAtIndex(platform::ForegroundColourAttributeName, quint64(file)).isValid());

    // A text node stands for its element; the base dispatches to the DTD kind.
    const QVXMLNodePtr text = nodeAt(*document, QStringLiteral("/list/title/text()"));
    EXPECT_EQ(beforeDeclaration(QVXMLSpecification::documentationForNodeWaitCompletion(text, false, {})),
              QStringLiteral("Element title\nDeclared in simple.dtd\n\nAttributes\n"
                             "No attributes are declared for this element.\n\n"));

    // The parsed list has no kind attribute, so one is made and attached. It must be attached
    // before it is documented: the expected text names the owning element and the DTD, and a loose
    // attribute leads to neither.
    const QVXMLNodePtr kind = QVXMLNode::attributeWithNameStringValue(QStringLiteral("kind"), QStringLiteral("tea"));
    QVXMLNodeAs<QVXMLElement>(list)->addAttribute(kind);
    EXPECT_EQ(beforeDeclaration(QVXMLSpecificationDTD::documentationForNodeWaitCompletion(kind, true, {})),
              QStringLiteral("Attribute kind of element list\nDeclared in simple.dtd\n\n"
                             "Attribute Value Enumerations:\n"
                             "This attribute declares the following attribute value enumerations:\n- tea\n- coffee\n\n"));
    // An attribute whose type lists no values gets a sentence saying so in place of the list. Just
    // the end of the text is compared here.
    const QVXMLNodePtr id = QVXMLNodeAs<QVXMLElement>(list)->attributeForName(QStringLiteral("id"));
    EXPECT_TRUE(beforeDeclaration(QVXMLSpecificationDTD::documentationForNodeWaitCompletion(id, true, {}))
                    .endsWith(QStringLiteral("No attribute value enumerations are declared for this attribute.\n\n")));

    // A completion has no node: its link is the DTD itself.
    const auto item = QVXMLDTDCompletions(document->DTD())
                          .completionsWithPrefixForDocumentIncludeOpeningTagBracketsElementsAreSelfClosing(
                              QString(), *document, true, false)
                          .front();
    const auto forItem = QVXMLSpecification::documentationForCompletion(*item);
    ASSERT_TRUE(forItem);
    // This is the same address that the node's documentation showed as its tooltip; here it serves
    // as the link itself.
    EXPECT_EQ(forItem->attributeAtIndex(platform::LinkAttributeName,
                                        quint64(forItem->string().indexOf(QStringLiteral("simple.dtd"))))
                  .toString(),
              DTDURL);
    // A completion built with nothing in it yields no documentation at all, rather than an empty
    // text.
    EXPECT_FALSE(QVXMLSpecification::documentationForCompletion(QVXMLCompletion()));

    // Nodes without documentation.
    EXPECT_FALSE(QVXMLSpecificationDTD::documentationForNodeWaitCompletion(nullptr, true, {}));
    EXPECT_FALSE(QVXMLSpecificationDTD::documentationForNodeWaitCompletion(
        QVXMLNode::commentWithStringValue(QStringLiteral("c")), true, {}));
    // An element declaration inside the DTD is not documented as a node, in contrast to an
    // attribute list declaration, which the last test shows to have a text of its own.
    EXPECT_FALSE(QVXMLSpecificationDTD::documentationForNodeWaitCompletion(
        document->DTD()->elementDeclarationForName(QStringLiteral("list")), true, {}));
}

TEST_F(DTDDocumentation, BoldTextIsTheBoldFaceOfTheRegularFont)
{
    const auto regular = QVXMLSpecification::documentationTextAttributes();
    const auto bold = QVXMLSpecification::boldDocumentationTextAttributes();
    // Bold and regular text share their colour, so the font is what tells them apart, and without
    // a UI font nothing does.
    EXPECT_EQ(regular.value(platform::ForegroundColourAttributeName), bold.value(platform::ForegroundColourAttributeName));
    if (const std::optional<platform::Font> font = QVXMLConstants::UIFont()) {
        EXPECT_FALSE(regular.valueAs<platform::Font>(platform::FontAttributeName).bold);
        // The bold font must be derived from the UI font itself, not merely be some bold font; the
        // next check makes sure that the derived face really is bold once it becomes a QFont.
        EXPECT_EQ(bold.valueAs<platform::Font>(platform::FontAttributeName), font->boldFont());
        EXPECT_TRUE(font->boldFont().toQFont().bold());
    }
}

TEST_F(DTDDocumentation, AttributeListsAndMissingDeclarations)
{
    // The three attributes cover the ways a default can be declared here. A #FIXED attribute reads
    // as required and shows its value, #IMPLIED reads as optional without a value, and a plain
    // default reads as optional with its value.
    const auto document = GrammarTest::parsedDocument(QStringLiteral(
        "<!DOCTYPE r [<!ELEMENT r EMPTY>\n"
        "<!ATTLIST r a CDATA #FIXED 'one' b CDATA #IMPLIED c CDATA 'three'>]>\n<r/>"));
    ASSERT_TRUE(document);
    const QVXMLRef<QVXMLDTD> DTD = document->DTD();
    const QVXMLDTDCompletions completions(DTD);
    const auto declarations = completions.attributeListDeclarationsForElementNamed(QStringLiteral("r")).value();
    // Ends the test on any other count, because the indexes 0 to 2 are used below.
    ASSERT_EQ(declarations.size(), 3u);
    // Given the whole list, the text keeps the order in which the attributes were declared.
    EXPECT_EQ(QVXMLSpecificationDTD::attributeListDocumentationForAttributeListDeclarations(declarations).string(),
              QStringLiteral("- required attribute a with default value one\n- optional attribute b\n"
                             "- optional attribute c with default value three\n"));
    // One ATTLIST: the declaration and those written before it, it first.
    EXPECT_EQ(QVXMLSpecificationDTD::attributeListDocumentationForAttributeListDeclarationNode(declarations[2]).string(),
              QStringLiteral("- optional attribute c with default value three\n- optional attribute b\n"
                             "- required attribute a with default value one\n"));
    // Nothing was written before the first declaration, so it stands alone; b and c, which follow
    // it, are not mentioned.
    EXPECT_EQ(QVXMLSpecificationDTD::attributeListDocumentationForAttributeListDeclarationNode(declarations[0]).string(),
              QStringLiteral("- required attribute a with default value one\n"));
    // The middle declaration shows both limits at once: b comes first, then a, which was written
    // before it, and c is left out.
    const auto forDeclaration =
        QVXMLSpecificationDTD::documentationForNodeWaitCompletion(declarations[1], true, {});
    EXPECT_EQ(beforeDeclaration(forDeclaration),
              QStringLiteral("Attribute list declaration for r elements\n\n"
                             "Attributes declared in this attribute list declaration are:\n"
                             "- optional attribute b\n- required attribute a with default value one\n\n\n"));

    // No system identifier: not found; a DTD URL the cache has never seen: still downloading.
    EXPECT_TRUE(QVXMLSpecificationDTD::documentationForElementNamedXPathDTD(QStringLiteral("nope"), QStringLiteral("/x"), DTD)
                    .string()
                    .endsWith(QStringLiteral("No declaration could be found for this element.")));
    // Changes the DTD that the checks before and after share. The "could not be found" case
    // therefore has to come first: once an address is set that was never fetched, the same lookup
    // of "nope" answers that the DTD is still downloading.
    DTD->setSystemID(QStringLiteral("http://example.invalid/never-fetched.dtd"));
    EXPECT_TRUE(QVXMLSpecificationDTD::documentationForElementNamedXPathDTD(QStringLiteral("nope"), QStringLiteral("/x"), DTD)
                    .string()
                    .endsWith(QStringLiteral("The DTD for this element is still downloading.")));
    // The element r is declared and just the attribute zz is missing, so this exercises the lookup
    // by attribute, whose message speaks of the attribute and not of the element.
    EXPECT_TRUE(QVXMLSpecificationDTD::documentationForAttributeNamedForElementNamedXPathDTD(
                    QStringLiteral("zz"), QStringLiteral("r"), QStringLiteral("/r"), DTD)
                    .string()
                    .endsWith(QStringLiteral("The DTD for this attribute is still downloading.")));
}

}  // namespace
