// Markup templates and completion items: the exact texts shown and inserted, the colour of
// every character, the node each template carries, and the item's kinds, sharing and copies.
#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;

// Per character, the markup kind it must be coloured as: E element, N namespace name,
// U namespace value, A attribute name, V attribute value, D directive, C comment, T text.
QVXMLMarkupKind kindOfLetter(char letter)
{
    // Seven letters are listed; E, and a letter that is not in the list, falls to the default and
    // is checked as element markup.
    switch (letter) {
    case 'N': return QVXMLMarkupKind::NamespaceName;
    case 'U': return QVXMLMarkupKind::NamespaceValue;
    case 'A': return QVXMLMarkupKind::AttributeName;
    case 'V': return QVXMLMarkupKind::AttributeValue;
    case 'D': return QVXMLMarkupKind::Directive;
    case 'C': return QVXMLMarkupKind::Comment;
    case 'T': return QVXMLMarkupKind::Text;
    default: return QVXMLMarkupKind::Element;
    }
}

// The text, then every character's colour against `colours` (one letter per character), the
// outline font and the tail-truncating style over all of it.
void expectTemplate(const std::optional<AttributedString>& text, const QString& expected, const std::string& colours)
{
    // A fatal assertion returns from this helper only: an empty optional is not read below, and
    // the calling test goes on with its next line.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), expected);
    // The map has one letter per UTF-16 unit of the expected text. The line feed symbol U+23CE is
    // a single unit, so it takes one letter like a plain character.
    ASSERT_EQ(colours.size(), size_t(expected.size())) << "bad colour map in the test";
    for (quint64 i = 0; i < text->length(); ++i) {
        SCOPED_TRACE(i);
        const platform::TextAttributes attributes = text->attributesAtIndex(i);
        // Kinds are compared through their foreground colour alone, so a wrong kind shows up only
        // where the markup dictionary gives the two kinds different colours.
        const platform::TextAttributes markup = QVXMLConstants::markupDictionary(kindOfLetter(colours[i]));
        EXPECT_EQ(attributes.value(platform::ForegroundColourAttributeName),
                  markup.value(platform::ForegroundColourAttributeName));
        // The outline font is optional. Without one, the expected value is an invalid QVariant, so
        // the template must then have no font value either.
        const std::optional<platform::Font> font = QVXMLConstants::outlineFont();
        EXPECT_EQ(attributes.value(platform::FontAttributeName), font ? QVariant::fromValue(*font) : QVariant());
        EXPECT_EQ(attributes.valueAs<platform::ParagraphStyle>(platform::ParagraphStyleAttributeName).lineBreakMode,
                  platform::ParagraphStyle::LineBreakMode::TruncatingTail);
    }
}

// Builds the element that prints as <a xmlns="urn:x" b="1">. Each call makes a new node, so a test
// can compare node identity with the very instance it passed in.
QVXMLRef<QVXMLElement> elementAWithNamespaceAndAttribute(bool selfClosing)
{
    auto a = QVXMLNode::elementWithName(QStringLiteral("a"));
    // The null name makes this the default namespace, which the templates write as xmlns with no
    // prefix.
    a->addNamespace(QVXMLNode::namespaceWithNameStringValue(QString(), QStringLiteral("urn:x")));
    a->addAttribute(QVXMLNode::attributeWithNameStringValue(QStringLiteral("b"), QStringLiteral("1")));
    // The flag belongs to the element and not to the template call. The templates read it to
    // choose between an end tag and a closing slash.
    a->setSelfClosing(selfClosing);
    return a;
}

// Runs one element through the combinations of flags and checks the text, the colours and the
// carried node for each of them.
TEST(MarkupTemplates, ElementTemplatesPieceByPiece)
{
    struct Case {
        const char* name;
        bool selfClosing, values, brackets, closingTag;
        const char* text;
        const char* colours;
    };
    // Each piece is coloured whole: the space before a name and the equals sign go with the name,
    // the quotes with the value. In the first row <a gives EE, the space with xmlns= gives seven
    // N, "urn:x" with its quotes seven U, the space with b= three A, "1" three V, and the closing
    // bracket one E, 23 letters in all. Without values the quotes stay, so two U and two V remain.
    // A self-closing element asked for its closing tag ends in /> and gets no </a>.
    const Case cases[] = {
        {"start tag", false, true, true, false, "<a xmlns=\"urn:x\" b=\"1\">", "EENNNNNNNUUUUUUUAAAVVVE"},
        {"with end tag", false, true, true, true, "<a xmlns=\"urn:x\" b=\"1\"></a>", "EENNNNNNNUUUUUUUAAAVVVEEEEE"},
        {"self-closing", true, true, true, true, "<a xmlns=\"urn:x\" b=\"1\"/>", "EENNNNNNNUUUUUUUAAAVVVEE"},
        {"no values", false, false, true, true, "<a xmlns=\"\" b=\"\"></a>", "EENNNNNNNUUAAAVVEEEEE"},
        {"bare", false, true, false, false, "a xmlns=\"urn:x\" b=\"1\"", "ENNNNNNNUUUUUUUAAAVVV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = elementAWithNamespaceAndAttribute(c.selfClosing);
        // The flags go in the order values, brackets, closing tag. The self-closing flag is not
        // passed, since it travels in the element.
        const auto text =
            QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
                a, c.values, c.brackets, c.closingTag);
        expectTemplate(text, QString::fromUtf8(c.text), c.colours);
        // The template carries its element, so an item made of it finds the node.
        EXPECT_EQ(QVXMLCompletion(*text).node(), a);
    }
}

TEST(MarkupTemplates, ElementNamesAndThePlainTemplate)
{
    const auto plain = elementAWithNamespaceAndAttribute(false);
    const auto selfClosing = elementAWithNamespaceAndAttribute(true);
    // The name form leaves out the namespace and the attribute that the element has; only its
    // name, the brackets and the closing part remain.
    expectTemplate(QVXMLTemplate::attributedNameForElementIncludeClosingTag(plain, true), QStringLiteral("<a></a>"),
                   "EEEEEEE");
    expectTemplate(QVXMLTemplate::attributedNameForElementIncludeClosingTag(selfClosing, true), QStringLiteral("<a/>"),
                   "EEEE");
    // With the closing tag switched off, the element's self-closing flag has no effect: the result
    // is the open tag <a> and not <a/>.
    expectTemplate(QVXMLTemplate::attributedNameForElementIncludeClosingTag(selfClosing, false), QStringLiteral("<a>"),
                   "EEE");

    auto item = QVXMLNode::elementWithName(QStringLiteral("item"));
    item->addAttribute(QVXMLNode::attributeWithNameStringValue(QStringLiteral("id"), QStringLiteral("7")));
    item->addAttribute(QVXMLNode::attributeWithNameStringValue(QStringLiteral("lang"), QStringLiteral("en")));
    // The plain template has neither brackets nor values: the 7 and the en set above come out as
    // empty quotes, ready to be filled in.
    EXPECT_EQ(QVXMLTemplate::templateForElement(item), QStringLiteral("item id=\"\" lang=\"\""));
    // A null element gives a null string here, and an empty optional from the attributed variant
    // below.
    EXPECT_TRUE(QVXMLTemplate::templateForElement(nullptr).isNull());
    EXPECT_FALSE(QVXMLTemplate::attributedNameForElementIncludeClosingTag(nullptr, true));
}

TEST(MarkupTemplates, AttributeAndNamespaceTemplates)
{
    const auto attribute = QVXMLNode::attributeWithNameStringValue(QStringLiteral("kind"), QStringLiteral("tea"));
    const auto defaultNamespace = QVXMLNode::namespaceWithNameStringValue(QString(), QStringLiteral("urn:x"));
    const auto prefixed = QVXMLNode::namespaceWithNameStringValue(QStringLiteral("p"), QStringLiteral("urn:p"));
    using T = QVXMLTemplate;
    // The first flag adds the leading space and the second the value. The space takes the
    // attribute name's colour: space, kind and the equals sign make six A, and "tea" with its
    // quotes makes five V.
    expectTemplate(T::attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(attribute, true, true),
                   QStringLiteral(" kind=\"tea\""), "AAAAAAVVVVV");
    // Leaving the value out keeps the pair of quotes, so two V remain.
    expectTemplate(T::attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(attribute, false, false),
                   QStringLiteral("kind=\"\""), "AAAAAVV");
    expectTemplate(T::attributedTemplateForNamespaceInsertLeadingWhitespaceIncludeValue(defaultNamespace, false, true),
                   QStringLiteral("xmlns=\"urn:x\""), "NNNNNNUUUUUUU");
    expectTemplate(T::attributedTemplateForNamespaceInsertLeadingWhitespaceIncludeValue(defaultNamespace, true, true),
                   QStringLiteral(" xmlns=\"urn:x\""), "NNNNNNNUUUUUUU");
    // A prefix is written after a colon and coloured with the name: the space, xmlns:p and the
    // equals sign make nine N, and the empty quotes two U.
    expectTemplate(T::attributedTemplateForNamespaceInsertLeadingWhitespaceIncludeValue(prefixed, true, false),
                   QStringLiteral(" xmlns:p=\"\""), "NNNNNNNNNUU");
    // The attribute template carries its node just as the element template does, and it is the
    // same instance that was passed in.
    EXPECT_EQ(QVXMLCompletion(*T::attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(attribute, true, true))
                  .node(),
              attribute);
}

TEST(MarkupTemplates, TitlesShowLineFeedsAsSymbolsAndCarryNoNode)
{
    const QString symbol(QChar(0x23CE));
    const auto cdata = QVXMLNode::textWithStringValueIsCDATA(QStringLiteral("\n a \n b\n"), true);
    // Each line feed is replaced by exactly one symbol while the spaces around it stay, so the
    // length does not change: nine characters of opening, eight of content and three of closing
    // make the 20 letters D.
    expectTemplate(QVXMLTemplate::attributedStringForCDATA(cdata),
                   QStringLiteral("<![CDATA[") + symbol + QStringLiteral(" a ") + symbol + QStringLiteral(" b") + symbol
                       + QStringLiteral("]]>"),
                   "DDDDDDDDDDDDDDDDDDDD");
    // The node here is an ordinary text node with a null value. It still gets the CDATA wrapping,
    // with nothing inside.
    expectTemplate(QVXMLTemplate::attributedStringForCDATA(QVXMLNode::textWithStringValue(QString())),
                   QStringLiteral("<![CDATA[]]>"), "DDDDDDDDDDDD");
    // The tab, space and carriage return around x come out as one plain space on each side, and no
    // line feed symbol appears.
    expectTemplate(QVXMLTemplate::attributedStringForComment(QVXMLNode::commentWithStringValue(QStringLiteral("\t x\r"))),
                   QStringLiteral("<!-- x -->"), "CCCCCCCCCC");
    // The value is shown as given, without quotes and with the ampersand left unescaped.
    const auto value = QVXMLTemplate::attributedStringForAttributeValue(QStringLiteral("a&b"));
    expectTemplate(value, QStringLiteral("a&b"), "VVV");
    expectTemplate(QVXMLTemplate::attributedStringForText(QStringLiteral("Browse...")), QStringLiteral("Browse..."),
                   "TTTTTTTTT");
    // This text was made from a string and not from a node, so an item built on it has no node to
    // find.
    EXPECT_EQ(QVXMLCompletion(*value).node(), nullptr);
    // A null string, like a null comment, gives no text at all rather than an empty one.
    EXPECT_FALSE(QVXMLTemplate::attributedStringForText(QString()));
    EXPECT_FALSE(QVXMLTemplate::attributedStringForComment(nullptr));
}

TEST(CompletionItem, KindsOfEveryMaker)
{
    // A new item starts with completion kind 0 and with node kind 2, the same node kind that
    // element completions have. Its string is null because no text has been set.
    const QVXMLCompletion plain;
    EXPECT_EQ(plain.completionKind(), 0u);
    EXPECT_EQ(plain.nodeKind(), 2u);
    EXPECT_TRUE(plain.string().isNull());

    const auto browse = QVXMLCompletion::browseCompletion();
    EXPECT_EQ(browse->completionKind(), 2u);
    EXPECT_EQ(browse->nodeKind(), 0u);
    EXPECT_EQ(browse->string(), QStringLiteral("Browse..."));

    // The sizes 31 and 7 differ so that the result shows which font won: a font passed as an
    // argument replaces the one in the attributes, and with no font argument the one in the
    // attributes stays.
    const platform::Font font = platform::Font::systemFont(31);
    const platform::TextAttributes attributes{{platform::FontAttributeName, QVariant::fromValue(platform::Font::systemFont(7))}};
    const auto withFont = QVXMLCompletion::completionWithStringAttributesFont(QStringLiteral("ab"), attributes, font);
    const auto withoutFont = QVXMLCompletion::completionWithStringAttributesFont(QStringLiteral("ab"), attributes, std::nullopt);
    EXPECT_EQ(withFont->completionKind(), 1u);
    // Both characters of "ab" are checked, so the font must cover the whole text and not just its
    // start.
    for (quint64 i = 0; i < 2; ++i) {
        EXPECT_EQ(withFont->attributedString()->attributeAtIndex(platform::FontAttributeName, i), QVariant::fromValue(font));
        EXPECT_EQ(withoutFont->attributedString()->attributeAtIndex(platform::FontAttributeName, i),
                  attributes.value(platform::FontAttributeName));
    }
}

TEST(CompletionItem, CopiedOrSharedTextAlternativesAndCopies)
{
    // Both sources are changed after the items are made. The item made from a copy must still read
    // "a", while the one that shares its text must follow to "ax".
    AttributedString copied(QStringLiteral("a"));
    auto shared = std::make_shared<AttributedString>(QStringLiteral("a"));
    const auto fromCopy = QVXMLCompletion::completionWithAttributedString(copied);
    const auto fromShared = QVXMLCompletion::completionWithMutableAttributedString(shared);
    copied.append(AttributedString(QStringLiteral("x")));
    shared->append(AttributedString(QStringLiteral("x")));
    EXPECT_EQ(fromCopy->string(), QStringLiteral("a"));
    EXPECT_EQ(fromShared->string(), QStringLiteral("ax"));

    EXPECT_EQ(fromCopy->alternativeAttributedStringFallingBack(false), nullptr);
    // The comparison is of pointers: the fallback hands out the item's own text object, not a copy
    // of it.
    EXPECT_EQ(fromCopy->alternativeAttributedStringFallingBack(true), fromCopy->attributedString());
    EXPECT_TRUE(fromCopy->alternativeStringFallingBack(false).isNull());
    EXPECT_EQ(fromCopy->alternativeStringFallingBack(true), QStringLiteral("a"));
    fromCopy->setAlternativeAttributedString(std::make_shared<AttributedString>(QStringLiteral("alt")));
    // Once an alternative is set, it is returned even though falling back is allowed.
    EXPECT_EQ(fromCopy->alternativeStringFallingBack(true), QStringLiteral("alt"));

    // Plain, case-sensitive order: "B" before "a" before "b".
    const auto a = QVXMLCompletion::completionWithAttributedString(AttributedString(QStringLiteral("a")));
    const auto b = QVXMLCompletion::completionWithAttributedString(AttributedString(QStringLiteral("b")));
    const auto upperB = QVXMLCompletion::completionWithAttributedString(AttributedString(QStringLiteral("B")));
    // Only the sign of the result is checked for different texts; an item compared with itself
    // must give exactly 0.
    EXPECT_LT(a->compare(*b), 0);
    EXPECT_LT(upperB->compare(*a), 0);
    EXPECT_EQ(a->compare(*a), 0);

    // A copy keeps the text only.
    auto attribute = QVXMLCompletion::completionWithAttributedString(AttributedString(QStringLiteral(" id=\"\"")));
    // The fields get values that differ from those of a new item, such as node kind 3 instead of
    // 2, so a field carried over into the copy would be noticed.
    attribute->setNodeKind(3);
    attribute->setName(QStringLiteral("id"));
    attribute->setAlternativeAttributedString(std::make_shared<AttributedString>(QStringLiteral("x")));
    const auto copy = attribute->copy();
    EXPECT_EQ(copy->string(), attribute->string());
    // The text is equal but the object is another one, so a later change to one item's text does
    // not reach the other.
    EXPECT_NE(copy->attributedString(), attribute->attributedString());
    EXPECT_EQ(copy->nodeKind(), 2u);
    EXPECT_TRUE(copy->name().isNull());
    EXPECT_EQ(copy->alternativeAttributedString(), nullptr);
    EXPECT_EQ(copy->documentSpecification(), nullptr);
}

TEST(CompletionItem, ReleasingAnItemReleasesItsAlternative)
{
    auto alternative = std::make_shared<AttributedString>(QStringLiteral("alt"));
    // The weak pointer watches the text without keeping it alive.
    const std::weak_ptr<AttributedString> watched = alternative;
    {
        auto item = std::make_shared<QVXMLCompletion>();
        // The move hands over the only strong reference. If the local pointer kept one, the text
        // would outlive the item and the last check would fail.
        item->setAlternativeAttributedString(std::move(alternative));
    }
    EXPECT_TRUE(watched.expired());
}

}  // namespace

// The log prints completions with "%@": the description must not recurse into itself.
TEST(CompletionDescription, NamesTheItemAndItsTexts)
{
    QVXMLCompletion item;
    item.setName(QStringLiteral("para"));
    item.setAttributedString(std::make_shared<platform::AttributedString>(QStringLiteral("<para>")));
    // The object itself is the argument, so the text comes from the item's own description.
    const QString text = platform::format("%@", item);
    // The address after 0x changes from run to run, so only the part before it is compared.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<QVXMLCompletion: 0x"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("name: para"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"<para>\""))) << text.toStdString();
}
