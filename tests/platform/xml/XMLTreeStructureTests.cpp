/*
 * Checks how tree nodes keep their order, numbering, parents, levels and namespaces while they are
 * inserted, removed and moved. Trees are either parsed from short texts or put together from
 * parentless nodes, then changed and compared through navigation, XPath and serialized text. A
 * node can be inserted only while it has no parent, so moving one means detaching it first.
 * References held by a test keep nodes usable after their parent or document is gone.
 */
#include "XMLTestSupport.h"

#include <stdexcept>

using namespace platform;
using namespace XMLTest;

namespace {

// "name@index" of every child, so one comparison checks order and numbering.
QString layout(const XMLNode* parent)
{
    // The order comes from children() and the number from the child's own index(), so a stale
    // number shows even when the order is right. A parent without children gives an empty string.
    QStringList parts;
    for (const XMLRef<XMLNode>& child : parent->children())
        parts.append(child->name() + QLatin1Char('@') + QString::number(child->index()));
    return parts.join(QLatin1Char(' '));
}

XMLRef<XMLElement> element(const char* name)
{
    return XMLElement::elementWithName(QString::fromUtf8(name));
}

}  // namespace

TEST(XMLTreeStructure, IndexesFollowInsertionsAndRemovals)
{
    XMLRef<XMLElement> parent = element("p");
    XMLRef<XMLElement> a = element("a"), b = element("b"), c = element("c"), d = element("d");
    // The steps build on each other: each runs on the tree the one before it left. Removing index
    // 2 from "d@0 a@1 b@2 c@3" takes out b and moves c to 2, so the next removal at 2 takes out c.
    // That leaves b without a parent and free to replace d at index 0.
    struct Step {
        std::function<void()> change;
        const char* layout;
    } steps[] = {
        {[&] { parent->insertChildAtIndex(a.get(), 0); }, "a@0"},
        {[&] { parent->insertChildAtIndex(c.get(), 1); }, "a@0 c@1"},
        {[&] { parent->insertChildAtIndex(b.get(), 1); }, "a@0 b@1 c@2"},
        {[&] { parent->insertChildAtIndex(d.get(), 0); }, "d@0 a@1 b@2 c@3"},
        {[&] { parent->removeChildAtIndex(2); }, "d@0 a@1 c@2"},
        {[&] { parent->removeChildAtIndex(2); }, "d@0 a@1"},
        {[&] { parent->replaceChildAtIndexWithNode(0, b.get()); }, "b@0 a@1"},
        {[&] { a->detach(); }, "b@0"},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        step.change();
        EXPECT_EQ(layout(parent.get()), step.layout);
    }
    // Removed nodes still referenced live on without a parent.
    EXPECT_FALSE(c->parent());
    EXPECT_FALSE(d->parent());
    // A node without a parent reports index 0.
    EXPECT_EQ(d->index(), 0u);
}

TEST(XMLTreeStructure, LevelsParentsAndPositionsInADocument)
{
    // The document is level 0 and its children level 1. The comment comes first, so r has index 1.
    // Children, attributes and namespaces are numbered separately: the text, the attribute b and
    // the declaration q all have index 1 under r. XPath positions start at 1 and count only
    // matching nodes, so s[2] is the child at index 2.
    XMLRef<XMLDocument> doc = parse("<!--c--><r a='1' b='2' xmlns:p='u' xmlns:q='v'><s><t/></s>text<s/></r>");
    struct Case {
        const char* xpath;
        quint64 level;
        quint64 index;
        const char* parentName; // the parent's XPath
    } cases[] = {
        {"/*", 1, 1, "/"},
        {"/comment()", 1, 0, "/"},
        {"/r/s[1]/t", 3, 0, "/r[1]/s[1]"},
        {"/r/text()", 2, 1, "/r[1]"},
        {"/r/s[2]", 2, 2, "/r[1]"},
        {"/r/@b", 2, 1, "/r[1]"},
        {"/r/namespace::q", 2, 1, "/r[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xpath);
        XMLRef<XMLNode> node = one(doc.get(), c.xpath);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->level(), c.level);
        EXPECT_EQ(node->index(), c.index);
        EXPECT_EQ(node->parent()->XPath(), c.parentName);
    }
    EXPECT_EQ(doc->level(), 0u);
    EXPECT_EQ(doc->childCount(), 2u);
    EXPECT_EQ(doc->childAtIndex(1), doc->rootElement());
    // Reading past the end gives a null reference, whereas changing the tree at a bad index
    // throws.
    EXPECT_FALSE(doc->childAtIndex(2));
}

TEST(XMLTreeStructure, NavigationReturnsTheSameNodeObjects)
{
    XMLRef<XMLDocument> doc = parse("<r><a/><b/><c/></r>");
    XMLRef<XMLElement> root = doc->rootElement();
    // The parent link, the child list and an XPath query must all lead to equal references, so a
    // node held earlier can be compared with one found later.
    XMLRef<XMLNode> b = root->childAtIndex(1);
    EXPECT_EQ(b->parent(), XMLRef<XMLNode>(root));
    EXPECT_EQ(root->children()[1], b);
    EXPECT_EQ(one(doc.get(), "/r/b"), b);
}

TEST(XMLTreeStructure, WideParentsNumberTheirChildrenOnce)
{
    // After 20000 appends, one insertion at the front shifts every number by one. The loop samples
    // every 997th child: child 997 must report index 997 and hold "996". It runs up to count
    // itself because there are now 20001 children.
    XMLRef<XMLElement> parent = element("p");
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        parent->insertChildAtIndex(text(QString::number(i)).get(), quint64(i));
    parent->insertChildAtIndex(text("first").get(), 0); // renumbers lazily
    for (int i = 0; i <= count; i += 997) {
        XMLRef<XMLNode> child = parent->childAtIndex(quint64(i));
        ASSERT_EQ(child->index(), quint64(i));
        EXPECT_EQ(child->stringValue(), i == 0 ? QString("first") : QString::number(i - 1));
    }
    EXPECT_EQ(parent->childCount(), quint64(count + 1));
}

TEST(XMLTreeStructure, InvalidChangesThrowBeforeAnythingChanges)
{
    XMLRef<XMLDocument> doc = parse("<r><a/></r>");
    XMLRef<XMLElement> root = doc->rootElement();
    XMLRef<XMLNode> a = root->childAtIndex(0);
    // Has no parent, so the first insertion below can fail only because of its index.
    XMLRef<XMLElement> loose = element("x");

    // With one child, 0 and 1 are valid places to insert but only 0 is a valid child to remove.
    EXPECT_THROW(root->insertChildAtIndex(loose.get(), 2), std::out_of_range);
    EXPECT_THROW(root->removeChildAtIndex(1), std::out_of_range);
    EXPECT_THROW(root->insertChildAtIndex(a.get(), 0), std::invalid_argument);     // has a parent
    EXPECT_THROW(a->asElement()->insertChildAtIndex(root.get(), 0), std::invalid_argument); // has a parent
    EXPECT_THROW(loose->insertChildAtIndex(loose.get(), 0), std::invalid_argument); // itself
    // Attributes belong to an element but are not among its children; they are added with
    // addAttribute().
    EXPECT_THROW(root->insertChildAtIndex(attribute("a", "1").get(), 0), std::invalid_argument);
    EXPECT_THROW(root->insertChildAtIndex(XMLNode::nodeWithKindOptions(XMLNodeKind::EntityDeclaration).get(), 0),
                 std::invalid_argument);
    EXPECT_THROW(root->replaceChildAtIndexWithNode(0, a.get()), std::invalid_argument);
    EXPECT_THROW(doc->insertChildAtIndex(XMLNode::nodeWithKindOptions(XMLNodeKind::Document).get(), 0),
                 std::invalid_argument);
    // The serialized document is still the parsed one, so none of the refused calls left a partial
    // change.
    EXPECT_EQ(doc->XMLString(), "<?xml version=\"1.0\"?>\n<r><a/></r>\n");
}

TEST(XMLTreeStructure, NodesMoveBetweenDocuments)
{
    XMLRef<XMLDocument> source = parse("<r xmlns:p='urn:p'><p:a x='1'>text</p:a></r>");
    XMLRef<XMLDocument> target = parse("<t xmlns:p='urn:t'/>");
    XMLRef<XMLNode> a = source->rootElement()->childAtIndex(0);
    // Must come before the insertion into the target, since a node that has a parent is refused.
    a->detach();
    source.reset(); // the subtree outlives its old document
    // The declaration was on the old root, yet the detached element still knows its namespace.
    EXPECT_EQ(a->URI(), "urn:p");
    target->rootElement()->insertChildAtIndex(a.get(), 0);
    EXPECT_EQ(a->URI(), "urn:t"); // the declarations in scope decide
    // The moved element takes on the target's meaning of p, and no second declaration is written
    // for the old one.
    EXPECT_EQ(target->XMLString(), "<?xml version=\"1.0\"?>\n<t xmlns:p=\"urn:t\"><p:a x=\"1\">text</p:a></t>\n");
    EXPECT_EQ(one(target.get(), "/t/p:a")->stringValue(), "text");

    // Without a declaration of its prefix it has no namespace any more.
    a->detach();
    XMLRef<XMLElement> bare = element("bare");
    bare->insertChildAtIndex(a.get(), 0);
    EXPECT_TRUE(a->URI().isNull());
    EXPECT_EQ(a->name(), "p:a");
}

TEST(XMLTreeStructure, ReferencedNodesOutliveTheirTrees)
{
    // Declared outside the block so that these references are all that is left once the document
    // reference goes out of scope.
    XMLRef<XMLNode> attribute, deep, ns, dtd;
    {
        XMLRef<XMLDocument> doc = parse("<!DOCTYPE r [<!ELEMENT r ANY>]><r xmlns:p='u' a='1'><b><c>deep</c></b></r>");
        attribute = one(doc.get(), "/r/@a");
        deep = one(doc.get(), "//c");
        ns = one(doc.get(), "/r/namespace::p");
        dtd = doc->DTD();
    }
    // Each surviving node is now the top of its own tree, so it has no parent and its level is 0.
    for (const XMLRef<XMLNode>& node : {attribute, deep, ns, dtd}) {
        SCOPED_TRACE(node->XMLString().toStdString());
        EXPECT_FALSE(node->parent());
        EXPECT_EQ(node->level(), 0u);
    }
    EXPECT_EQ(attribute->stringValue(), "1");
    EXPECT_EQ(deep->XMLString(), "<c>deep</c>");
    EXPECT_EQ(ns->XMLString(), "xmlns:p=\"u\"");
    EXPECT_EQ(dtd->childCount(), 1u);

    // Such a node can join another tree, and freeing that tree frees it.
    XMLRef<XMLElement> holder = element("h");
    holder->insertChildAtIndex(deep.get(), 0);
    holder->addAttribute(attribute.get());
    holder->addNamespace(ns.get());
    // Namespaces are written before attributes, although the attribute was added first.
    EXPECT_EQ(holder->XMLString(), "<h xmlns:p=\"u\" a=\"1\"><c>deep</c></h>");
}

TEST(XMLTreeStructure, DetachingEachKindFromItsParent)
{
    XMLRef<XMLDocument> doc = parse("<!DOCTYPE r [<!ELEMENT r ANY>]><r xmlns:p='u' a='1'><!--c-->t</r>");
    XMLRef<XMLElement> root = doc->rootElement();
    for (const char* xpath : {"/r/@a", "/r/namespace::p", "/r/comment()", "/r/text()"}) {
        SCOPED_TRACE(xpath);
        XMLRef<XMLNode> node = one(doc.get(), xpath);
        node->detach();
        EXPECT_FALSE(node->parent());
        node->detach(); // a second time: nothing
    }
    // The DTD is reached through DTD() here, not through a path like the four nodes above.
    doc->DTD()->detach();
    EXPECT_FALSE(doc->DTD());
    EXPECT_EQ(doc->XMLString(), "<?xml version=\"1.0\"?>\n<r/>\n");
    doc->rootElement()->detach();
    // The DTD is gone already, so removing the root leaves the document with no children.
    EXPECT_EQ(doc->childCount(), 0u);
}
