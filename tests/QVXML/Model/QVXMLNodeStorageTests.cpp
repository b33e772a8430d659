// The model nodes' storage: counted handles with weak handles that outlive the node, the
// same counts used from two threads, and the pooled node lists.
#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLNodeList.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "common/TestEnvironment.h"

#include <atomic>

TEST(QVXMLNodeStorage, WeakHandlesOutliveTheNodeAndNeverRevive)
{
    QVXMLWeakRef<QVXMLNode> weakChild;
    QVXMLWeakRef<QVXMLElement> weakRoot;
    {
        auto root = QVXMLElement::elementWithName("r");
        root->addChild(QVXMLElement::elementWithName("c"));
        weakRoot = root;
        weakChild = root->childAtIndex(0);
        ASSERT_EQ(weakChild.lock()->name(), "c");
        EXPECT_EQ(root.use_count(), 1);
        // A handle made from the plain pointer shares the count.
        QVXMLRef<QVXMLElement> again(root.get());
        EXPECT_EQ(root.use_count(), 2);
        EXPECT_EQ(again, root);
    }
    // The parent's going freed its child; the weak handles stay safe to ask.
    EXPECT_TRUE(weakRoot.expired());
    EXPECT_TRUE(weakChild.expired());
    EXPECT_FALSE(weakRoot.lock());
    EXPECT_FALSE(weakChild.lock());
    QVXMLWeakRef<QVXMLNode> copy = weakChild;
    weakChild.reset();
    EXPECT_FALSE(copy.lock());
}

TEST(QVXMLNodeStorage, CastsShareTheNode)
{
    QVXMLNodePtr node = QVXMLElement::elementWithName("e");
    const QVXMLRef<QVXMLElement> element = QVXMLStaticCast<QVXMLElement>(node);
    EXPECT_EQ(element.get(), node.get());
    EXPECT_EQ(node.use_count(), 2);
    EXPECT_FALSE(QVXMLNodeAs<QVXMLTextNode>(node));
    EXPECT_EQ(QVXMLNodeAs<QVXMLElement>(node), element);
    // The document of a node is found through its plain pointer.
    auto document = QVXMLNode::documentWithRootElement(QVXMLElement::elementWithName("r"));
    EXPECT_EQ(document->rootElement()->rootDocument(), document);
}

// Two threads take and drop counts on the same nodes while one of them drops the last
// strong handles: every lock either answers a live node or none.
TEST(QVXMLNodeStorage, CountsFromTwoThreadsAtOnce)
{
    constexpr int Count = 2000;
    std::vector<QVXMLNodePtr> nodes;
    std::vector<QVXMLWeakRef<QVXMLNode>> watchers;
    for (int i = 0; i < Count; ++i) {
        nodes.push_back(QVXMLNode::textWithStringValue(QString::number(i)));
        watchers.emplace_back(nodes.back());
    }
    std::atomic<int> live = 0;
    QuorvelTest::runOnTwoThreadsAtOnce([&](int index) {
        if (index == 0) {
            for (QVXMLNodePtr& node : nodes) {
                const QVXMLNodePtr copy = node;
                node.reset();
            }
            return;
        }
        for (int i = 0; i < Count; ++i) {
            if (const QVXMLNodePtr node = watchers[size_t(i)].lock()) {
                EXPECT_EQ(node->stringValue(), QString::number(i));
                ++live;
            }
        }
    });
    for (const auto& watcher : watchers)
        EXPECT_TRUE(watcher.expired());
    EXPECT_LE(live.load(), Count);
}

TEST(QVXMLNodeStorage, NodeListsKeepOrderThroughGrowthAndRemoval)
{
    QVXMLNodeList list;
    EXPECT_FALSE(list);
    EXPECT_EQ(list.size(), 0u);
    list.create();
    EXPECT_TRUE(list);
    EXPECT_TRUE(list.empty());

    // Past the pool's largest block (256 bytes: 31 nodes), inserting at both ends and inside.
    QVXMLNodeArray expected;
    for (int i = 0; i < 40; ++i) {
        const auto node = QVXMLNode::textWithStringValue(QString::number(i));
        const size_t at = size_t(i % 3 == 0 ? 0 : i % 3 == 1 ? expected.size() : expected.size() / 2);
        expected.insert(expected.begin() + qsizetype(at), node);
        list.insert(list.begin() + at, node);
    }
    EXPECT_EQ(list.toArray(), expected);
    for (const size_t at : {size_t(0), size_t(10), expected.size() - 2}) {
        expected.erase(expected.begin() + qsizetype(at));
        list.erase(list.begin() + at);
    }
    list.shrink_to_fit();
    EXPECT_EQ(list.toArray(), expected);
    // The list holds a count on each node, given back when it goes.
    const QVXMLWeakRef<QVXMLNode> watched = expected.front();
    expected.clear();
    EXPECT_FALSE(watched.expired());
    list.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(list);
}

// A list of one node (or none) keeps it in its own word: every way into and out of that form
// keeps the nodes, their counts and the difference between no list and an empty one.
TEST(QVXMLNodeStorage, NodeListsOfOneNodeThroughEveryChangeOfForm)
{
    const auto node = [](int i) { return QVXMLNode::textWithStringValue(QString::number(i)); };
    auto a = node(1);
    const auto b = node(2), c = node(3);
    const QVXMLWeakRef<QVXMLNode> watched = a;

    QVXMLNodeList list;
    list.push_back(a);  // none -> one
    EXPECT_TRUE(list);
    EXPECT_EQ(list.toArray(), QVXMLNodeArray({a}));
    list.insert(list.begin(), b);  // one -> block
    list.push_back(c);
    EXPECT_EQ(list.toArray(), QVXMLNodeArray({b, a, c}));
    list.erase(list.begin());
    list.erase(list.begin() + 1);
    list.shrink_to_fit();  // block -> one
    EXPECT_EQ(list.toArray(), QVXMLNodeArray({a}));
    EXPECT_EQ(*list.begin(), a);

    // A move hands the one node over without touching its count.
    QVXMLNodeList moved = std::move(list);
    EXPECT_FALSE(list);
    EXPECT_EQ(moved.view().size(), 1u);
    moved.erase(moved.begin());  // one -> empty, still a list
    EXPECT_TRUE(moved);
    EXPECT_TRUE(moved.empty());
    moved.shrink_to_fit();
    EXPECT_TRUE(moved);

    // Room for one stays without a block; room for more gets one; a null handle is a node.
    QVXMLNodeList reserved;
    reserved.reserve(1);
    EXPECT_TRUE(reserved && reserved.empty());
    reserved.push_back(b);
    reserved.reserve(4);
    reserved.insert(reserved.begin(), a);
    EXPECT_EQ(reserved.toArray(), QVXMLNodeArray({a, b}));
    QVXMLNodeList nulls;
    nulls.push_back(nullptr);
    nulls.shrink_to_fit();
    EXPECT_EQ(nulls.size(), 1u);
    EXPECT_TRUE(nulls);

    reserved.reset();
    EXPECT_FALSE(watched.expired());
    QVXMLNodeList last;
    last.push_back(a);
    a.reset();
    EXPECT_FALSE(watched.expired());
    last.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(QVXMLNodeStorage, AttributesNoneDiffersFromEmpty)
{
    auto element = QVXMLElement::elementWithName("e");
    EXPECT_FALSE(element->attributes());
    element->addAttribute(QVXMLNode::attributeWithNameStringValue("a", "1"));
    element->addAttribute(QVXMLNode::attributeWithNameStringValue("b", "2"));
    element->removeAttributeForName("a");
    ASSERT_TRUE(element->attributes());
    ASSERT_EQ(element->attributes()->size(), 1u);
    EXPECT_EQ(element->attributes()->front()->name(), "b");
    EXPECT_EQ(element->XMLString(), "<e b=\"2\"/>");
    element->removeAttributeForName("b");
    EXPECT_TRUE(element->attributes() && element->attributes()->empty());
}

// An element's children share one word between the single child and the list: every switch
// between the two keeps the children, their parents and the platform tree in step, copies
// included, and an element that goes lets a child held elsewhere go free of it.
TEST(QVXMLNodeStorage, ElementChildrenThroughEverySwitchOfStorage)
{
    const auto names = [](const QVXMLAbstractElement& element) {
        QStringList list;
        for (const QVXMLNodePtr& child : element.childNodes()) {
            EXPECT_EQ(child->parentNode(), &element);
            list.append(child->name());
        }
        return list.join(u',');
    };
    auto element = QVXMLElement::elementWithName("e");
    EXPECT_EQ(element->childCount(), 0u);
    element->addChild(QVXMLElement::elementWithName("a"));
    EXPECT_EQ(names(*element), "a");
    element->addChild(QVXMLElement::elementWithName("b"));
    element->insertChildAtIndex(QVXMLElement::elementWithName("c"), 0);
    EXPECT_EQ(names(*element), "c,a,b");
    element->removeChildAtIndex(1);
    element->removeChildAtIndex(0);
    EXPECT_EQ(names(*element), "b");
    EXPECT_EQ(element->XMLString(), "<e><b/></e>");
    auto copy = QVXMLStaticCast<QVXMLElement>(element->copy());
    EXPECT_EQ(names(*copy), "b");
    copy->addChild(QVXMLElement::elementWithName("d"));
    EXPECT_EQ(names(*copy), "b,d");

    // Emptied in array mode: the model's list goes and the single slot returns.
    const QVXMLNodePtr b = element->childAtIndex(0);
    element->setChildren(std::nullopt);
    EXPECT_EQ(element->childCount(), 0u);
    EXPECT_FALSE(b->parent());
    element->setChildren(QVXMLNodeArray{QVXMLElement::elementWithName("x"), QVXMLElement::elementWithName("y")});
    EXPECT_EQ(names(*element), "x,y");

    QVXMLNodePtr held = copy->childAtIndex(1);
    const QVXMLWeakRef<QVXMLNode> other = copy->childAtIndex(0);
    const QVXMLWeakRef<QVXMLElement> single = QVXMLStaticCast<QVXMLElement>(element->childAtIndex(0));
    element.reset();
    EXPECT_TRUE(single.expired());
    copy.reset();
    EXPECT_EQ(held->name(), "d");
    EXPECT_FALSE(held->parent());
    EXPECT_TRUE(other.expired());
}
