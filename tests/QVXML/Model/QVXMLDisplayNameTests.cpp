/*
 * Checks the attributed strings that show nodes to the user: their text, the colour of each part
 * and the length at which they are cut. Expected colours are read from the markup dictionaries in
 * the constants, so the tests do not depend on particular colour values. White space is condensed
 * unless the parent element preserves it, and the length limit comes from the document a node
 * belongs to. Nodes therefore have to be placed in their tree before their display name is read.
 */
#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/Colour.h"

using platform::AttributedString;

namespace {

// The text of each run of a display name with its colour.
std::vector<std::pair<QString, platform::Colour>> pieces(const AttributedString& text)
{
    // The runs are listed in text order, so the front entry is the colour at the start of the
    // name.
    std::vector<std::pair<QString, platform::Colour>> list;
    text.enumerateAttributesInRange(platform::Range{0, text.length()}, [&](platform::Range run, const auto& attributes) {
        list.emplace_back(text.string().mid(qsizetype(run.location), qsizetype(run.length)),
                          attributes.template valueAs<platform::Colour>(platform::ForegroundColourAttributeName));
    });
    return list;
}

platform::Colour colourOf(const platform::TextAttributes& markup)
{
    return markup.valueAs<platform::Colour>(platform::ForegroundColourAttributeName);
}

}  // namespace

// In the source b stands before the namespaces, but the display name puts both namespace
// declarations first. Quotes are shown as double quotes whatever the source used.
TEST(QVXMLDisplayName, ElementShowsNamespacesThenAttributes)
{
    // Distinct colours, so that every piece shows which dictionary it took.
    auto document = ModelTest::parse("<a b='1' xmlns='urn:d' xmlns:p='urn:p'/>");
    const auto name = document->rootElement()->displayName();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->string(), QStringLiteral("<a xmlns=\"urn:d\" xmlns:p=\"urn:p\" b=\"1\">"));
    const auto runs = pieces(*name);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().second, colourOf(QVXMLConstants::elementMarkupDictionary()));
    EXPECT_EQ(name->attributeAtIndex(platform::ParagraphStyleAttributeName, 0).value<platform::ParagraphStyle>(),
              QVXMLNode::nameParagraphStyle());
    // The search includes the quotes, so the position found is that of the opening quote. It must
    // already have the value colour.
    const qsizetype value = name->string().indexOf(QLatin1String("\"1\""));
    EXPECT_EQ(name->attributeAtIndex(platform::ForegroundColourAttributeName, quint64(value)).value<platform::Colour>(),
              colourOf(QVXMLConstants::attributeValueMarkupDictionary()));
    // The search text begins with the separating space, so this space must have the namespace
    // colour too.
    const qsizetype prefix = name->string().indexOf(QLatin1String(" xmlns:p="));
    EXPECT_EQ(name->attributeAtIndex(platform::ForegroundColourAttributeName, quint64(prefix)).value<platform::Colour>(),
              colourOf(QVXMLConstants::namespaceNameMarkupDictionary()));
}

TEST(QVXMLDisplayName, TextsAndComments)
{
    // In the comment each line break becomes a visible return sign, and the space beside it comes
    // from the markup or the text. White space alone shows nothing without a line feed and a
    // single sign with one. A text with other characters keeps its carriage return and tab.
    struct Case {
        QVXMLNodePtr node;
        const char* shown;
    } cases[] = {
        {QVXMLAbstractNode::commentWithStringValue(QStringLiteral("\nx\n")), "<!-- \u23CE x \u23CE -->"},
        {QVXMLAbstractNode::textWithStringValue(QStringLiteral(" \t ")), ""},
        {QVXMLAbstractNode::textWithStringValue(QStringLiteral("  \n  ")), "\u23CE"},
        {QVXMLAbstractNode::textWithStringValue(QStringLiteral("a\r\tb")), "a\r\tb"},
        {QVXMLAbstractNode::processingInstructionWithNameStringValue("t", "d"), "<?t d?>"},
        {QVXMLDTDNode::DTDNodeWithXMLString("<!ELEMENT e EMPTY>"), "<!ELEMENT e EMPTY>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.node->displayName()->string(), QString::fromUtf8(c.shown)) << c.shown;

    // Preserved space is shown as it stands.
    auto e = QVXMLElement::elementWithName("e");
    // The setting is on the parent, so the text must be its child when the name is built. The same
    // characters gave an empty name in the table above.
    e->setPreservesSpaces(true);
    auto spaces = QVXMLAbstractNode::textWithStringValue(QStringLiteral(" \t "));
    e->addChild(spaces);
    EXPECT_EQ(spaces->displayName()->string(), QStringLiteral(" \t "));

    auto attribute = QVXMLAbstractNode::attributeWithNameStringValue("b", "v");
    // An attribute has no display name of its own; its value is read through attributedValue.
    EXPECT_FALSE(attribute->displayName());
    EXPECT_EQ(attribute->attributedValue()->string(), QStringLiteral("v"));
    EXPECT_FALSE(cases[0].node->attributedName());
    EXPECT_FALSE(cases[1].node->attributedName());
}

TEST(QVXMLDisplayName, CutToTheDocumentsMaximumAtACodePoint)
{
    auto document = QVXMLDocument::document();
    auto root = QVXMLElement::elementWithName("r");
    document->addChild(root);
    // The count is set by hand, which makes the document count as large without building the
    // nodes.
    document->setNodeCount(200000);  // a large document: at most 100 characters
    EXPECT_EQ(root->displayNameMaxLength(false), 100u);
    const QString astral = QString::fromUtf8("\U0001F600");
    // Lengths are in UTF-16 units. The last text has 99 + 2 + 1 = 102 units, and a cut at 100
    // would fall between the two surrogates, so it moves back to 99. The three dots come on top of
    // the limit, and a text of exactly 100 is left whole.
    struct Case {
        QString text;
        QString shown;
    } cases[] = {
        {QString(100, 'a'), QString(100, 'a')},
        {QString(101, 'a'), QString(100, 'a') + "..."},
        {QString(99, 'a') + astral + "b", QString(99, 'a') + "..."},  // never half a surrogate pair
    };
    for (const Case& c : cases) {
        auto text = QVXMLAbstractNode::textWithStringValue(c.text);
        // The text joins the tree first, because without a document it would find no limit and be
        // shown in full.
        root->addChild(text);
        EXPECT_EQ(text->displayName()->string(), c.shown);
    }
    // Outside a document there is no maximum (unless the user sets one).
    EXPECT_EQ(QVXMLAbstractNode::textWithStringValue("x")->displayNameMaxLength(true), platform::NotFound);
}

TEST(QVXMLDisplayName, XPathNamesAndIdentifiers)
{
    auto document = ModelTest::parse("<!DOCTYPE r SYSTEM 'r.dtd'><r><!--one--><s/><!--two--></r>");
    // Child index 2 is the second comment, since s stands between the two. XPath counts from 1 and
    // only among the comments, hence comment()[2].
    auto second = document->rootElement()->childAtIndex(2);
    EXPECT_EQ(second->attributedXPathName()->string(), QStringLiteral("comment()[2]"));
    EXPECT_EQ(document->rootElement()->attributedName()->string(), QStringLiteral("r"));
    EXPECT_FALSE(document->attributedName());
    // The DOCTYPE gives a system identifier only. It is answered as the URI, while the external ID
    // is null.
    EXPECT_FALSE(document->DTD()->attributedExternalID());
    EXPECT_EQ(document->DTD()->attributedURI()->string(), QStringLiteral("r.dtd"));
    EXPECT_EQ(document->displayName()->string(), QStringLiteral("Document"));
}
