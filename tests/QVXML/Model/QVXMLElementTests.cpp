/*
 * Exercises the model's element node together with the platform node it wraps. The tests parse a
 * small document or build elements by name, change them through the model, then look at the
 * model's children, the platform's children or the serialised text. A change has to reach both
 * trees, so several tests check both sides. The one lasting difference checked here is setChildren
 * with an empty array on a list-mode element, which leaves the platform child in place. The final
 * test builds one tree by two routes and compares the results.
 */
#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLNodeFactory.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/xml/XMLElement.h"

namespace {

// An absent list gives an empty result here, so comparing names cannot tell "no list" from "empty
// list".
QStringList names(const std::optional<QVXMLNodeArray>& nodes)
{
    QStringList list;
    for (const QVXMLNodePtr& node : nodes.value_or(QVXMLNodeArray()))
        list << node->name();
    return list;
}

// Reads the platform tree directly, past the model's own child list, so a test can see the two
// disagree.
QStringList platformChildNames(const QVXMLAbstractElement& element)
{
    QStringList list;
    for (const auto& child : element.NSXMLNode()->children())
        list << child->name();
    return list;
}

}  // namespace

TEST(QVXMLElement, SingleChildSlotAndListModes)
{
    auto e = QVXMLElement::elementWithName("e");
    EXPECT_TRUE(e->hasSingleChildSlot());
    EXPECT_EQ(e->childCount(), 0u);
    EXPECT_TRUE(e->children()->empty());
    // Reading past the end gives null, whereas removing or inserting past the end throws, as
    // checked further down.
    EXPECT_EQ(e->childAtIndex(0), nullptr);

    e->addChild(QVXMLElement::elementWithName("a"));
    EXPECT_TRUE(e->hasSingleChildSlot());
    e->addChild(QVXMLElement::elementWithName("b"));
    EXPECT_FALSE(e->hasSingleChildSlot());
    EXPECT_EQ(names(e->children()), (QStringList{"a", "b"}));
    EXPECT_EQ(platformChildNames(*e), (QStringList{"a", "b"}));
    EXPECT_EQ(e->childAtIndex(5), nullptr);

    // Emptied by removals, the element stays in list mode, also with one child again.
    e->removeChildAtIndex(1);
    // With b gone, index 0 is the last child. In the other order b would have moved down to 0, and
    // index 1 would be out of range.
    e->removeChildAtIndex(0);
    e->addChild(QVXMLElement::elementWithName("c"));
    EXPECT_FALSE(e->hasSingleChildSlot());
    EXPECT_THROW(e->removeChildAtIndex(3), std::out_of_range);
    EXPECT_THROW(e->insertChildAtIndex(QVXMLElement::elementWithName("x"), 5), std::out_of_range);

    // setChildren with one node keeps each mode; with none, a list-mode element drops the
    // model's list only and goes back to the single slot.
    e->setChildren(QVXMLNodeArray{QVXMLElement::elementWithName("d")});
    EXPECT_FALSE(e->hasSingleChildSlot());
    auto single = QVXMLElement::elementWithName("s");
    single->setChildren(QVXMLNodeArray{QVXMLElement::elementWithName("d")});
    EXPECT_TRUE(single->hasSingleChildSlot());
    // Taken before the list is dropped, so that its cleared parent can be checked afterwards.
    auto d = e->childAtIndex(0);
    e->setChildren(QVXMLNodeArray());
    EXPECT_TRUE(e->hasSingleChildSlot());
    EXPECT_EQ(e->childCount(), 0u);
    EXPECT_EQ(platformChildNames(*e), (QStringList{"d"}));
    EXPECT_EQ(d->parent(), nullptr);

    // A text set with the name lives in the platform element only.
    auto withText = QVXMLElement::elementWithNameStringValue("w", "hello");
    EXPECT_EQ(withText->stringValue(), QStringLiteral("hello"));
    EXPECT_EQ(withText->childCount(), 0u);
}

// A node has one parent at a time: adding it elsewhere first takes it out of the old parent, in
// the model and in the platform tree alike.
TEST(QVXMLElement, InsertingAChildOfAnotherElementMovesIt)
{
    auto document = ModelTest::parse("<r><a><x/></a><b/></r>");
    auto a = ModelTest::element(document->rootElement()->childAtIndex(0));
    auto b = ModelTest::element(document->rootElement()->childAtIndex(1));
    auto x = a->childAtIndex(0);
    b->addChild(x);
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_EQ(a->NSXMLNode()->childCount(), 0u);
    EXPECT_EQ(x->parent(), b);
    EXPECT_EQ(document->rootElement()->XMLString(), QStringLiteral("<r><a/><b><x/></b></r>"));
    // Reordering among the same element's children counts after the node left.
    auto r = document->rootElement();
    // The children are a, b. Once a has left, only b remains and index 1 means the end, giving b,
    // a. Counted before the removal, index 1 would be the place before b and nothing would change.
    r->insertChildAtIndex(r->childAtIndex(0), 1);
    EXPECT_EQ(names(r->children()), (QStringList{"b", "a"}));
}

TEST(QVXMLElement, AttributesByNameAndNamespace)
{
    // Two prefixes share one URI, and a default namespace is in force, so lookups by written name
    // and by namespace can give different answers.
    auto document = ModelTest::parse("<r xmlns:p='urn:p' xmlns:q='urn:p' xmlns='urn:d'>"
                                     "<e q:id='1' id='2' xml:lang='en'><f/></e></r>");
    auto e = ModelTest::element(document->rootElement()->childAtIndex(0));
    auto f = ModelTest::element(e->childAtIndex(0));
    // A prefixed name finds an attribute written with another prefix of the same URI.
    EXPECT_EQ(e->attributeForName("p:id")->stringValue(), QStringLiteral("1"));
    // A default namespace does not apply to attributes, so the plain name means the attribute
    // without a URI and not q:id.
    EXPECT_EQ(e->attributeForName("id")->stringValue(), QStringLiteral("2"));
    EXPECT_EQ(e->attributeForName("nope"), nullptr);
    // The lookup goes by URI, but the attribute keeps the name it was written with.
    EXPECT_EQ(e->attributeForLocalNameURI("id", QStringLiteral("urn:p"))->name(), QStringLiteral("q:id"));

    // Declarations in scope: the nearest default, the enclosing element's prefixes, "xml".
    EXPECT_EQ(f->namespaceForPrefix("")->stringValue(), QStringLiteral("urn:d"));
    // Asked from f, the declaration is found two levels up and still belongs to the root that
    // carries it.
    EXPECT_EQ(f->namespaceForPrefix("p")->parent(), document->rootElement());
    EXPECT_EQ(f->resolvePrefixForNamespaceURI("http://www.w3.org/XML/1998/namespace"), QStringLiteral("xml"));
    // Both p and q fit this URI; the answer is p, the one declared first.
    EXPECT_EQ(f->resolvePrefixForNamespaceURI("urn:p"), QStringLiteral("p"));
    EXPECT_FALSE(f->resolvePrefixForNamespaceURI("urn:none"));
    EXPECT_EQ(f->resolveNamespaceForName("q:x")->name(), QStringLiteral("q"));

    // Child elements by name: prefixed through the binding in scope, unprefixed without a URI.
    auto plain = ModelTest::parse("<r xmlns:p='urn:p'><a/><p:a/><b/></r>")->rootElement();
    // The size of 1 shows that p:a is not counted under the plain name.
    EXPECT_EQ(plain->elementsForName("a").size(), 1u);
    EXPECT_EQ(plain->elementsForName("p:a").front()->name(), QStringLiteral("p:a"));
}

TEST(QVXMLElement, SpaceHandlingFollowsTheXMLSpaceAttribute)
{
    auto outer = QVXMLElement::elementWithName("outer");
    auto e = QVXMLElement::elementWithName("e");
    outer->addChild(e);
    outer->setPreservesSpaces(true);
    EXPECT_TRUE(e->preservesSpaces());  // inherited
    auto space = QVXMLAbstractNode::attributeWithNameStringValue("xml:space", "default");
    // The element's own attribute takes precedence over the value inherited from outer.
    e->addAttribute(space);
    EXPECT_TRUE(e->specifiesSpaceHandling());
    EXPECT_FALSE(e->preservesSpaces());
    // The match is exact: "Preserve" is neither known value, so it specifies nothing and the
    // element falls back to outer, which preserves spaces.
    struct Step {
        const char* value;
        bool specifies;
        bool preserves;
    } steps[] = {{"preserve", true, true}, {"default", true, false}, {"Preserve", false, true}};
    for (const Step& s : steps) {
        // The attribute is already attached, so the element has to follow a value changed in
        // place.
        space->setStringValue(s.value);
        EXPECT_EQ(e->specifiesSpaceHandling(), s.specifies) << s.value;
        EXPECT_EQ(e->preservesSpaces(), s.preserves) << s.value;
    }
    // The last step left a value that specifies nothing. Setting a valid one again makes sure that
    // the removal is what turns the answer to false.
    space->setStringValue("preserve");
    e->removeAttributeForName("xml:space");
    EXPECT_FALSE(e->specifiesSpaceHandling());
    EXPECT_EQ(space->parent(), nullptr);
}

TEST(QVXMLElement, WrappersOfAParsedFragmentAndCopies)
{
    // One level deep: plain nodes without parent, for comparing and serialising.
    platform::Error error;
    auto fragment = QVXMLElement::elementWithXMLStringError("<a x='1'><b/>text</a>", &error);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->childCount(), 2u);
    EXPECT_EQ(fragment->childAtIndex(0)->kind(), platform::XMLNodeKind::Element);
    EXPECT_EQ(fragment->childAtIndex(1)->kind(), platform::XMLNodeKind::Text);
    EXPECT_EQ(fragment->childAtIndex(0)->parent(), nullptr);
    EXPECT_FALSE(QVXMLElement::elementWithXMLStringError("<a>", &error));

    // Copies are deep: new nodes in the same shape as the copy's platform tree.
    auto document = ModelTest::parse("<r a='1'><s/><t/></r>");
    auto root = document->rootElement();
    auto copy = ModelTest::element(root->copy());
    EXPECT_TRUE(copy->isEquivalentTo(*root));
    EXPECT_NE(copy->childAtIndex(0), root->childAtIndex(0));
    // Unlike the fragment's children above, the children of a copy are linked to their new parent.
    EXPECT_EQ(copy->childAtIndex(0)->parent(), copy);
    EXPECT_EQ(copy->childAtIndex(1)->NSXMLNode()->parent().get(), copy->NSXMLNode().get());
    // Changing the copy must leave the original at two children, which also ends their
    // equivalence.
    copy->childAtIndex(0)->detach();
    EXPECT_EQ(root->childCount(), 2u);
    EXPECT_FALSE(copy->isEquivalentTo(*root));
    EXPECT_EQ(copy->attributeForName("a")->parent(), copy);
}

TEST(QVXMLElement, ChangesAreAnnouncedThroughTheDocumentsHub)
{
    auto document = ModelTest::parse("<r/>");
    auto root = document->rootElement();
    QStringList heard;
    // The final true asks for a call before the change as well as after it, hence the "will" and
    // "did" entries for one addChild.
    const auto token = root->addObserverForKeyPath(
        "children", [&](const QString& key, bool prior) { heard << (prior ? "will " : "did ") + key; }, true);
    EXPECT_NE(document->observationHub(false), nullptr);
    root->addChild(QVXMLElement::elementWithName("s"));
    root->addAttribute(QVXMLAbstractNode::attributeWithNameStringValue("a", "1"));  // another key
    EXPECT_EQ(heard, (QStringList{"will children", "did children"}));
    root->removeObserverForKeyPath(token, "children");
    root->removeChildAtIndex(0);
    // The removal of the child came after the observer was taken off, so the count stays at two.
    EXPECT_EQ(heard.size(), 2);
}

// The parser's way of appending (appendNewChild, appendNewAttribute) gives what addChild and
// addAttribute give, for the new nodes it is made for and for every other node, which takes
// the long way: one already in the tree, one around a node of another platform tree, one
// made for another document.
TEST(QVXMLElement, AppendingNewNodesMatchesAddChild)
{
    enum class Way { Add, Append };
    // Runs the same steps on fresh documents for either way, so a difference in the result can
    // come only from the append calls.
    const auto build = [](Way way) {
        auto document = QVXMLDocument::document();
        // Binds p to a different URI than the main document does, so nodes from here also test how
        // names fare after the move.
        auto other = ModelTest::parse("<o xmlns:p='urn:o'><kept/></o>");
        const QVXMLNodeFactory factory(document.get());
        auto root = factory.element("p:root");
        document->addChild(root);
        root->addNamespace(factory.namespaceDeclaration("p", "urn:p"));
        const auto append = [&](const QVXMLRef<QVXMLElement>& parent, const QVXMLNodePtr& child) {
            way == Way::Add ? parent->addChild(child) : parent->appendNewChild(child);
        };
        auto a = factory.element("p:a");
        append(root, a);
        const auto attribute = factory.attribute("xml:space", "preserve", 8);
        way == Way::Add ? a->addAttribute(attribute) : a->appendNewAttribute(attribute);
        append(a, factory.text("t", 1));
        append(a, factory.element("b"));
        append(root, QVXMLNodeFactory(other.get()).element("p:c"));  // made for another document
        append(root, QVXMLElement::elementWithNSXMLNode(                // in another platform tree
                         other->rootElement()->NSXMLElement()->childAtIndex(0)));
        // The first child of a is the text, so it leaves a with just b and ends up last under
        // root, after p:c and kept.
        append(root, a->childAtIndex(0));                            // already here: moves
        // The document is returned along with the root because a node does not keep its document
        // alive.
        return std::pair(document, root);
    };
    const auto [added, addedRoot] = build(Way::Add);
    const auto [appended, appendedRoot] = build(Way::Append);
    EXPECT_EQ(appended->XMLString(), added->XMLString());
    // Comparing the two ways alone would miss a mistake common to both, so the text is also
    // spelled out.
    EXPECT_EQ(appended->XMLString(),
              QStringLiteral("<?xml version=\"1.0\"?>\n<p:root xmlns:p=\"urn:p\"><p:a xml:space=\"preserve\"><b/></p:a>"
                             "<p:c/><kept/>t</p:root>\n"));
    ASSERT_EQ(appendedRoot->childCount(), addedRoot->childCount());
    for (quint64 i = 0; i < appendedRoot->childCount(); ++i) {
        SCOPED_TRACE(i);
        const QVXMLNodePtr child = appendedRoot->childAtIndex(i);
        EXPECT_EQ(child->parentNode(), appendedRoot.get());
        EXPECT_EQ(child->index(), i);
        EXPECT_EQ(child->URI(), addedRoot->childAtIndex(i)->URI());
        // Elements are tied to the document they ended up in, even those that came from the other
        // one; the text node has no document in its range record.
        EXPECT_EQ(child->storedRange().document, child->kind() == platform::XMLNodeKind::Element ? appended.get() : nullptr);
    }
    // Child 0 is p:a. Its attribute came through appendNewAttribute and must steer space handling
    // as one added by addAttribute does.
    EXPECT_TRUE(ModelTest::element(appendedRoot->childAtIndex(0))->preservesSpaces());
}
