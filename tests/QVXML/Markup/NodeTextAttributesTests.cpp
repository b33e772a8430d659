// "XML" and "InnermostIncompleteXML" values on marked-up texts: laying them, their links once
// the document is gone (also in copies and substrings made before), the innermost value
// shared by copies, and identity of the values a compact text hands out.
#include "MarkupTestSupport.h"

#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Markup/QVMutableAttributedStringExtensions.h"
#include "QVXML/Markup/QVXMLNodeTextAttributes.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QVXMLStringAttribute> valueAt(const platform::AttributedString& text, const QString& name,
                                              quint64 index)
{
    return text.attributeAtIndex(name, index).value<std::shared_ptr<QVXMLStringAttribute>>();
}

class NodeTextAttributes : public ::testing::Test {
protected:
    void SetUp() override { m_preferences = MarkupTest::installDistinctColours(); }
    std::shared_ptr<QuorvelTest::TestPreferences> m_preferences;
};

}  // namespace

TEST_F(NodeTextAttributes, ValuesAnswerNoneOnceTheDocumentIsFreedInEveryCopy)
{
    // "<a>" is left open with text running to the end: the innermost node is that text node,
    // which the innermost value keeps alive without keeping its document.
    auto markup = std::make_unique<QVXML>();
    markup->markupURLSupplementalDTDVersionVersionCheck(QStringLiteral("<r><a x='1'>t</a><b>text"), platform::URL(),
                                                        nullptr, 0, nullptr);
    const std::shared_ptr<QVMarkedUpText> text = markup->attributedString();
    const QVXMLRef<QVXMLNode> innermost = markup->innermostIncompleteNode();
    ASSERT_NE(innermost, nullptr);
    const QVMarkedUpText copy = *text;
    const platform::AttributedString substring = text->attributedSubstring({0, 12});
    const std::shared_ptr<QVXMLStringAttribute> held = text->nodeValueAtIndex(7);
    ASSERT_NE(held->node(), nullptr);
    EXPECT_EQ(held->node()->name(), QStringLiteral("x"));

    QVXMLWeakRef<QVXMLDocument> document = markup->document();
    markup.reset();
    ASSERT_TRUE(document.expired());
    for (quint64 i = 0; i < text->length(); ++i) {
        EXPECT_EQ(text->nodeAtIndex(i), nullptr) << i;
        EXPECT_EQ(copy.nodeAtIndex(i), nullptr) << i;
        EXPECT_EQ(QVAttributedStringExtensions::nodeAt(*text, i), nullptr) << i;
    }
    for (quint64 i = 0; i < substring.length(); ++i)
        EXPECT_EQ(valueAt(substring, QVXMLNodeAttributeName, i)->node(), nullptr) << i;
    EXPECT_EQ(held->node(), nullptr);
    // The innermost value owns its node.
    EXPECT_EQ(QVAttributedStringExtensions::innermostIncompleteNode(copy), innermost);
    EXPECT_EQ(QVAttributedStringExtensions::nodeAt(*text, text->length()), innermost);
}

TEST_F(NodeTextAttributes, AValueWithoutALinkKeepsItsNodeAndIsLogged)
{
    QuorvelTest::LogCapture log;
    auto element = QVXMLElement::elementWithName(QStringLiteral("e"));  // in no document: no link
    QVXMLWeakRef<QVXMLNode> watched = element;
    platform::AttributedString plain(QStringLiteral("abcd"));
    QVMarkedUpText compact(QStringLiteral("abcd"), std::nullopt, platform::Colour::black());
    add_xml_node_attribute(plain, element, {1, 2}, element.get());
    add_xml_node_attribute(compact, element, {1, 2}, element.get());
    add_xml_node_attribute(compact, element, {0, 1}, nullptr);  // no owner: no message
    element.reset();

    int messages = 0;
    for (const QString& line : QuorvelTest::LogCapture::lines())
        messages += line.contains(QLatin1String("add_xml_node_attribute")) &&
                    line.contains(QLatin1String("attribute link is nil for document 0x"));
    EXPECT_EQ(messages, 2);
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(valueAt(plain, QVXMLNodeAttributeName, 1)->node(), watched.lock());
    EXPECT_EQ(compact.nodeAtIndex(2), watched.lock());
    EXPECT_EQ(compact.nodeAtIndex(0), watched.lock());
    EXPECT_EQ(compact.nodeAtIndex(3), nullptr);
}

TEST_F(NodeTextAttributes, TheInnermostValueIsChangedInPlaceForEveryCopy)
{
    auto document = QVXMLDocument::documentWithXMLStringOptionsError(QStringLiteral("<a><b/></a>"), 0, nullptr);
    const auto a = document->rootElement();
    const auto b = a->childAtIndex(0);

    platform::AttributedString plain(QStringLiteral("<a><b/></a>"));
    QVMarkedUpText compact(plain.string(), std::nullopt, platform::Colour::black());
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(plain, a);
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(compact, a);
    const platform::AttributedString plainCopy = plain;
    const QVMarkedUpText compactCopy = compact;
    const platform::AttributedString compactSubstring = compact.attributedSubstring({0, 3});
    const auto first = valueAt(plain, QVXMLInnermostIncompleteNodeAttributeName, 0);

    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(plain, b);
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(compact, b);
    EXPECT_EQ(valueAt(plain, QVXMLInnermostIncompleteNodeAttributeName, 0), first);  // one value object
    EXPECT_EQ(QVAttributedStringExtensions::innermostIncompleteNode(plainCopy), b);
    EXPECT_EQ(QVAttributedStringExtensions::innermostIncompleteNode(compactCopy), b);
    EXPECT_EQ(QVAttributedStringExtensions::innermostIncompleteNode(compactSubstring), b);
    platform::Range run;
    plain.attributeAtIndex(QVXMLInnermostIncompleteNodeAttributeName, 0, &run);
    EXPECT_EQ(run, (platform::Range{0, 1}));
    EXPECT_FALSE(plain.attributeAtIndex(QVXMLInnermostIncompleteNodeAttributeName, 1).isValid());

    // Nothing is written on an empty text.
    platform::AttributedString empty;
    QVMarkedUpText emptyCompact;
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(empty, a);
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(emptyCompact, a);
    EXPECT_EQ(empty.runCount(), 0);
    EXPECT_EQ(emptyCompact.innermostIncompleteValue(), nullptr);
}

TEST_F(NodeTextAttributes, ACompactTextHandsOutOneValueObjectPerLaidValue)
{
    QVXML markup;
    markup.markupURLSupplementalDTDVersionVersionCheck(QStringLiteral("<a><a/><a/></a>"), platform::URL(), nullptr, 0,
                                                       nullptr);
    const QVMarkedUpText& text = *markup.attributedString();
    // The outer element's value over its opening and its closing tag is one value...
    const auto outer = text.nodeValueAtIndex(1);
    EXPECT_EQ(text.nodeValueAtIndex(13), outer);
    // ...and the two inner elements, of the same name, have values of their own.
    const auto first = text.nodeValueAtIndex(4);
    const auto second = text.nodeValueAtIndex(8);
    EXPECT_NE(first, second);
    EXPECT_NE(first->node(), second->node());
    // Values read for one run of a substring are the text's own.
    const platform::AttributedString substring = text.attributedSubstring({3, 8});
    EXPECT_EQ(valueAt(substring, QVXMLNodeAttributeName, 1), first);
    platform::Range range;
    text.nodeValueAtIndex(5, &range);
    EXPECT_EQ(range, (platform::Range{4, 3}));
}
