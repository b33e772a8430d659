/*
 * Checks what a node reports about its kind, name, namespace and value, and how these change when
 * it is inserted, detached, renamed or given a new value. Tests build their own nodes, by parsing
 * a literal or from the element, attribute and text makers, so they share no state and can run in
 * any order. Within a test the order counts, because later expectations rest on the edits before
 * them. This matters most in the namespace test, where one tree is bound, rebound and taken apart
 * step by step.
 */
#include "XMLTestSupport.h"

using namespace platform;
using namespace XMLTest;

TEST(XMLNode, NodesMadeByKindHaveThatKindAndEmptyValues)
{
    // Kinds are walked by number, so 1 to 12 must stay an unbroken run of kinds that can be made.
    // Invalid and 13, tried after the loop, give a null ref.
    for (quint64 k = 1; k <= 12; ++k) {
        const auto kind = XMLNodeKind(k);
        SCOPED_TRACE(k);
        XMLRef<XMLNode> node = XMLNode::nodeWithKindOptions(kind);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->kind(), kind);
        EXPECT_FALSE(node->parent());
        EXPECT_EQ(node->level(), 0u);
        EXPECT_EQ(node->index(), 0u);
        // An element declaration needs a content model, so a new one reads as ANY where the other
        // kinds start empty.
        EXPECT_EQ(node->stringValue(), QString(kind == XMLNodeKind::ElementDeclaration ? "ANY" : ""));
    }
    EXPECT_FALSE(XMLNode::nodeWithKindOptions(XMLNodeKind::Invalid));
    EXPECT_FALSE(XMLNode::nodeWithKindOptions(XMLNodeKind(13)));

    // The CDATA option stays with the node when its value is set later: a<b is written raw inside
    // the section, where plain text would need &lt;.
    XMLRef<XMLNode> cdata = XMLNode::nodeWithKindOptions(XMLNodeKind::Text, XMLNodeOptions::IsCDATA);
    cdata->setStringValue("a<b");
    EXPECT_EQ(cdata->XMLString(), "<![CDATA[a<b]]>");
}

TEST(XMLNode, QualifiedNamesSplitAtTheFirstColon)
{
    // Only the first colon splits, so a:b:c gives prefix a and local name b:c. A leading colon
    // counts as an empty prefix, which makes :b and b give the same pair.
    struct Case {
        const char* name;
        const char* local;
        const char* prefix;
    } cases[] = {{"a:b", "b", "a"}, {"b", "b", ""}, {"", "", ""}, {"a:b:c", "b:c", "a"}, {":b", "b", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMLNode::localNameForName(c.name), c.local);
        EXPECT_EQ(XMLNode::prefixForName(c.name), c.prefix);
    }
    // A null name gives a null local name. QString's == treats null and empty as equal, so
    // isNull() is needed to see this; the prefix check below accepts either.
    EXPECT_TRUE(XMLNode::localNameForName(QString()).isNull());
    EXPECT_EQ(XMLNode::prefixForName(QString()), "");
}

TEST(XMLNode, NamesValuesAndURIsByKind)
{
    XMLRef<XMLDocument> doc = parse("<r xmlns='urn:d' xmlns:p='urn:p' p:at='v' plain='w'>"
                                    "<p:c>t&amp;u</p:c><!--note--><?pi data?></r>");
    struct Case {
        const char* xpath;
        XMLNodeKind kind;
        const char* name;
        const char* localName;
        const char* prefix;
        const char* uri; // null: none
        // An element's value is the joined text of its descendants, without comments and
        // processing instructions. That is why r and its child p:c both read t&u, with the entity
        // already decoded.
        const char* value;
    } cases[] = {
        {"/*", XMLNodeKind::Element, "r", "r", "", "urn:d", "t&u"},
        {"/*/@p:at", XMLNodeKind::Attribute, "p:at", "at", "p", "urn:p", "v"},
        {"/*/@plain", XMLNodeKind::Attribute, "plain", "plain", "", nullptr, "w"},
        {"/*/p:c", XMLNodeKind::Element, "p:c", "c", "p", "urn:p", "t&u"},
        {"/*/p:c/text()", XMLNodeKind::Text, "", "", "", nullptr, "t&u"},
        {"/*/comment()", XMLNodeKind::Comment, "", "", "", nullptr, "note"},
        {"/*/processing-instruction()", XMLNodeKind::ProcessingInstruction, "pi", "pi", "", nullptr, "data"},
        {"/*/namespace::p", XMLNodeKind::Namespace, "p", "p", "", nullptr, "urn:p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xpath);
        XMLRef<XMLNode> node = one(doc.get(), c.xpath);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->kind(), c.kind);
        EXPECT_EQ(node->name(), c.name);
        EXPECT_EQ(node->localName(), c.localName);
        EXPECT_EQ(node->prefix(), c.prefix);
        EXPECT_EQ(node->URI(), c.uri ? QString(c.uri) : QString());
        EXPECT_EQ(node->stringValue(), c.value);
    }
}

TEST(XMLNode, ElementsTakeTheNamespaceInScopeWhereTheyAreInserted)
{
    // The declarations go on first, so they are in scope when the children arrive. The four
    // children have no prefix, a declared prefix, an undeclared prefix, and a URI given at
    // creation.
    XMLRef<XMLElement> root = XMLElement::elementWithName("r");
    root->addNamespace(declaration("", "urn:default").get());
    root->addNamespace(declaration("p", "urn:p").get());

    XMLRef<XMLElement> plain = XMLElement::elementWithName("a");
    XMLRef<XMLElement> prefixed = XMLElement::elementWithName("p:b");
    XMLRef<XMLElement> unbound = XMLElement::elementWithName("q:c");
    XMLRef<XMLElement> fixed = XMLElement::elementWithNameURI("p:d", "urn:own");
    prefixed->addAttribute(attribute("p:x", "1").get());
    prefixed->addAttribute(attribute("y", "2").get());
    EXPECT_TRUE(plain->URI().isNull()); // not inserted yet
    EXPECT_EQ(fixed->URI(), "urn:own");

    // childCount() grows with each insertion, so the indexes run from 0 to 3 and each element is
    // appended.
    for (XMLElement* e : {plain.get(), prefixed.get(), unbound.get(), fixed.get()})
        root->insertChildAtIndex(e, root->childCount());
    EXPECT_EQ(plain->URI(), "urn:default");
    EXPECT_EQ(prefixed->URI(), "urn:p");
    EXPECT_EQ(prefixed->attributeForName("p:x")->URI(), "urn:p");
    EXPECT_TRUE(prefixed->attributeForName("y")->URI().isNull()); // no default namespace for attributes
    // An undeclared prefix is no failure: the element has no namespace but keeps its full name, so
    // a later declaration of q can still bind it.
    EXPECT_TRUE(unbound->URI().isNull());
    EXPECT_EQ(unbound->name(), "q:c");
    // A URI given at creation wins over the scope: p means urn:p here, yet p:d stays in urn:own.
    EXPECT_EQ(fixed->URI(), "urn:own");

    // Declarations added, changed or removed later rebind the subtree.
    root->addNamespace(declaration("q", "urn:q").get());
    EXPECT_EQ(unbound->URI(), "urn:q");
    // Editing the declaration node itself is enough to rebind the elements that use it; they need
    // not be inserted again.
    root->namespaceForPrefix("p")->setStringValue("urn:p2");
    EXPECT_EQ(prefixed->URI(), "urn:p2");
    root->removeNamespaceForPrefix("");
    EXPECT_TRUE(plain->URI().isNull());
    EXPECT_EQ(fixed->URI(), "urn:own");

    // A detached node keeps its namespace; renaming resolves the new prefix.
    prefixed->detach();
    EXPECT_EQ(prefixed->URI(), "urn:p2");
    EXPECT_EQ(prefixed->name(), "p:b");
    // The detached element still supplies p to what is put into it, although root is no longer
    // above it and the test adds no declaration to it.
    prefixed->insertChildAtIndex(XMLElement::elementWithName("p:inner").get(), 0);
    EXPECT_EQ(prefixed->childAtIndex(0)->URI(), "urn:p2");
    // Without a prefix the name would take the default namespace, but that declaration was removed
    // above, so the URI becomes null.
    unbound->setName("c");
    EXPECT_TRUE(unbound->URI().isNull());
    unbound->setName("p:c");
    EXPECT_EQ(unbound->URI(), "urn:p2");
    // Clearing the URI gives up urn:own and hands p:d back to the scope, where p now means urn:p2.
    fixed->setURI(QString());
    EXPECT_EQ(fixed->URI(), "urn:p2");
}

TEST(XMLNode, XMLPrefixIsAlwaysBound)
{
    // The XML namespaces standard binds xml without a declaration. An element outside any document
    // must therefore resolve it in both directions, and the output carries no xmlns:xml.
    XMLRef<XMLElement> e = XMLElement::elementWithName("e");
    e->addAttribute(attribute("xml:space", "preserve").get());
    EXPECT_EQ(e->attributeForName("xml:space")->URI(), "http://www.w3.org/XML/1998/namespace");
    EXPECT_EQ(e->resolvePrefixForNamespaceURI("http://www.w3.org/XML/1998/namespace"), "xml");
    EXPECT_EQ(e->XMLString(), "<e xml:space=\"preserve\"/>");
}

TEST(XMLNode, SettingValuesByKind)
{
    XMLRef<XMLDocument> doc = parse("<!DOCTYPE r [<!ENTITY e 'ent'>]><r a='1'>x<b>y</b></r>");
    XMLRef<XMLElement> root = doc->rootElement();
    // Setting an element's value replaces its whole content, the b element included, but leaves
    // the attributes. An empty value leaves no child at all, not an empty text node.
    root->setStringValue("new");
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->XMLString(), "<r a=\"1\">new</r>");
    root->setStringValue("");
    EXPECT_EQ(root->childCount(), 0u);

    XMLRef<XMLNode> a = root->attributeForName("a");
    a->setStringValue("q\"<&");
    EXPECT_EQ(a->XMLString(), "a=\"q&quot;&lt;&amp;\"");

    // With resolve off, the text is taken literally. With it on, whatever cannot be resolved stays
    // as written: an undeclared name, &#0; (XML has no character zero) and an & that starts no
    // reference.
    struct Case {
        const char* value;
        bool resolve;
        const char* expected;
    } cases[] = {
        {"&lt;&#65;&#x42;", true, "<AB"},
        {"&lt;&#65;", false, "&lt;&#65;"},
        {"&e; &undeclared; &#0; a&b", true, "ent &undeclared; &#0; a&b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        a->setStringValueResolvingEntities(c.value, c.resolve);
        EXPECT_EQ(a->stringValue(), c.expected);
    }

    // A node outside any document resolves only the predefined entities.
    XMLRef<XMLNode> loose = text("");
    loose->setStringValueResolvingEntities("&e;&amp;", true);
    EXPECT_EQ(loose->stringValue(), "&e;&");
}

TEST(XMLNode, EntityReferencesOfAParsedDocumentReadAsTheirText)
{
    // The reference stays a node of its own between the texts a and b, hence three children.
    XMLRef<XMLDocument> doc = parse("<!DOCTYPE r [<!ENTITY e '<i>in</i>'>]><r>a&e;b</r>");
    XMLRef<XMLElement> root = doc->rootElement();
    EXPECT_EQ(root->childCount(), 3u);
    // The value looks through the reference and through the markup in its replacement: <i>in</i>
    // adds just in, giving ainb.
    EXPECT_EQ(root->stringValue(), "ainb");
    XMLRef<XMLNode> reference = root->childAtIndex(1);
    EXPECT_EQ(reference->kind(), XMLNodeKind::Text);
    EXPECT_EQ(reference->XMLString(), "&e;");
    EXPECT_EQ(reference->stringValue(), "in");
    // The new value takes the place of the reference, so the output no longer has &e; at this
    // point.
    reference->setStringValue("plain");
    EXPECT_EQ(root->XMLString(), "<r>aplainb</r>");
}

TEST(XMLNode, PredefinedNamespacesAreFreshNodes)
{
    XMLRef<XMLNode> xs = XMLNode::predefinedNamespaceForPrefix("xs");
    ASSERT_TRUE(xs);
    EXPECT_EQ(xs->kind(), XMLNodeKind::Namespace);
    EXPECT_EQ(xs->stringValue(), "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(XMLNode::predefinedNamespaceForPrefix("xsi")->stringValue(), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_EQ(XMLNode::predefinedNamespaceForPrefix("xml")->XMLString(),
              "xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"");
    // An unknown prefix gives a null ref, so callers have to check before using the result.
    EXPECT_FALSE(XMLNode::predefinedNamespaceForPrefix("foo"));
    EXPECT_NE(XMLNode::predefinedNamespaceForPrefix("xs"), xs); // adding one to an element changes no other
}
