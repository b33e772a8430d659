/*
 * Checks that the downcasts of a node go by its C++ class and not by its platform kind, and that
 * the child, attribute and namespace views show the lists behind them. Each downcast is compared
 * with the node's own address, so an answer has to be the very same object. The view tests read
 * names through spans, covering nodes with no list, a single child and several.
 */
#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLTextNode.h"

namespace {

// Which downcasts answer the node itself, as letters: e(lement) t(ext) n (DTD node) D(TD) d(ocument).
std::string downcastLetters(const QVXMLNode& node)
{
    // The letters are gathered in a fixed order, so one string comparison also catches a downcast
    // that answers when it should not. An empty string means that none applied.
    std::string letters;
    if (node.asElement() == &node)
        letters += 'e';
    if (node.asText() == &node)
        letters += 't';
    if (node.asDTDNode() == &node)
        letters += 'n';
    if (node.asDTD() == &node)
        letters += 'D';
    if (node.asDocument() == &node)
        letters += 'd';
    return letters;
}

}  // namespace

TEST(QVXMLDowncast, ByClassNotByKind)
{
    auto DTD = QVXMLDTD::DTD();
    const struct {
        const char* name;
        QVXMLNodePtr node;
        std::string letters;
    } cases[] = {
        {"element", QVXMLElement::elementWithName("e"), "e"},
        {"text", QVXMLNode::textWithStringValue("t"), "t"},
        {"DTD node", QVXMLNode::DTDNodeWithXMLString("<!ENTITY e 'x'>"), "n"},
        {"DTD", DTD, "D"},
        {"document", QVXMLNode::document(), "d"},
        {"comment", QVXMLNode::commentWithStringValue("c"), ""},
        // A plain node around a platform element is of the element kind but no QVXMLElement.
        {"plain node of the element kind", QVXMLNode::nodeWithKindOptions(platform::XMLNodeKind::Element), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.node);
        EXPECT_EQ(downcastLetters(*c.node), c.letters);
    }
    // Null goes in and null comes out, for the plain pointer as well as the shared one.
    EXPECT_EQ(QVXMLNodeAs<QVXMLElement>(static_cast<QVXMLNode*>(nullptr)), nullptr);
    EXPECT_EQ(QVXMLNodeAs<QVXMLDTD>(QVXMLNodePtr()), nullptr);
    // The shared form shares the node's ownership.
    const QVXMLNodePtr node = DTD;
    // Equal use counts show that the result joins the ownership of DTD. A second, separate owner
    // of the same pointer would delete the node twice.
    const QVXMLRef<QVXMLDTD> same = QVXMLNodeAs<QVXMLDTD>(node);
    EXPECT_EQ(same.get(), DTD.get());
    EXPECT_EQ(same.use_count(), DTD.use_count());
}

TEST(QVXMLChildNodes, TheViewsShowTheLists)
{
    // Takes a span, so the same helper serves a single child and a whole list.
    const auto names = [](std::span<const QVXMLNodePtr> nodes) {
        QStringList list;
        for (const QVXMLNodePtr& node : nodes)
            list << node->name();
        return list;
    };
    auto e = QVXMLElement::elementWithName("e");
    EXPECT_TRUE(e->childNodes().empty());
    // One child is held without a list, yet the view must show it as a span of one. The second
    // child moves storage to a list, and the order has to be kept.
    e->addChild(QVXMLElement::elementWithName("a"));  // the single slot
    EXPECT_EQ(names(e->childNodes()), QStringList{"a"});
    e->addChild(QVXMLElement::elementWithName("b"));  // the list
    EXPECT_EQ(names(e->childNodes()), (QStringList{"a", "b"}));
    EXPECT_TRUE(QVXMLNode::commentWithStringValue("c")->childNodes().empty());

    const auto document = ModelTest::parse("<r xmlns:p='u' a='1' b='2'><x/></r>");
    EXPECT_EQ(names(document->childNodes()), QStringList{"r"});
    const auto root = document->rootElement();
    // The namespace declaration is written among the attributes but appears only in the namespace
    // view.
    EXPECT_EQ(names(root->attributeNodes()), (QStringList{"a", "b"}));
    EXPECT_EQ(names(root->namespaceNodes()), QStringList{"p"});
    EXPECT_TRUE(QVXMLElement::elementWithName("bare")->attributeNodes().empty());

    auto DTD = QVXMLDTD::DTD();
    EXPECT_TRUE(DTD->childNodes().empty());  // no list before the first declaration
    DTD->addChild(QVXMLNode::DTDNodeWithXMLString("<!ENTITY e 'x'>"));
    EXPECT_EQ(names(DTD->childNodes()), QStringList{"e"});
}
