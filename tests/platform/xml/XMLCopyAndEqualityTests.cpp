/*
 * Checks that copying an XML node gives a separate tree with the same content, and that isEqual
 * judges content and not object identity. The copy tests take nodes from a parsed or hand-built
 * tree, copy them, then change one side or move the copy under a new parent and look at the text
 * or URI that results. The equality tests run isEqual over a table of document pairs and then over
 * single attributes, namespace declarations and DTD declarations. Each test builds its own trees.
 */
#include "XMLTestSupport.h"

using namespace platform;
using namespace XMLTest;

TEST(XMLCopy, CopiesAreDeepAndIndependent)
{
    XMLRef<XMLDocument> doc = parse("<!DOCTYPE r [<!ENTITY e 'ent'><!ELEMENT r ANY>]>"
                                    "<r xmlns:p='urn:p' a='1'><p:b>t&e;</p:b><!--c--></r>");
    doc->setMIMEType("text/xml");
    // The paths reach a document, elements, an attribute, a namespace, a comment and a text. The
    // element p:b is declared by its parent r, so its copy must keep urn:p although it has no
    // parent left to look the prefix up in.
    for (const char* xpath : {"/", "/r", "/r/p:b", "/r/@a", "/r/namespace::p", "/r/comment()", "/r/p:b/text()"}) {
        SCOPED_TRACE(xpath);
        XMLRef<XMLNode> original = one(doc.get(), xpath);
        XMLRef<XMLNode> copy = original->copy();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, original);
        EXPECT_FALSE(copy->parent());
        EXPECT_EQ(copy->kind(), original->kind());
        EXPECT_EQ(copy->XMLString(), original->XMLString());
        EXPECT_TRUE(copy->isEqual(*original));
        EXPECT_EQ(copy->URI(), original->URI());
    }
    XMLRef<XMLDocument> copy(doc->copy()->asDocument());
    EXPECT_EQ(copy->MIMEType(), "text/xml");
    // The text t followed by &e;, declared as ent, reads as tent, so the copy must have brought
    // its DTD along.
    EXPECT_EQ(copy->rootElement()->stringValue(), "tent"); // entity references still resolve

    // Changing the copy leaves the original alone, and the other way round.
    copy->rootElement()->childAtIndex(0)->setStringValue("changed");
    copy->rootElement()->removeAttributeForName("a");
    // Child 0 of the DTD is the declaration of e. By now setStringValue has replaced the only
    // content in the copy that referred to it.
    copy->DTD()->removeChildAtIndex(0);
    doc->rootElement()->addAttribute(attribute("z", "9").get());
    EXPECT_EQ(doc->XMLString(), "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY e \"ent\">\n<!ELEMENT r ANY>\n]>\n"
                                "<r xmlns:p=\"urn:p\" a=\"1\" z=\"9\"><p:b>t&e;</p:b><!--c--></r>\n");
    EXPECT_EQ(copy->XMLString(), "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ELEMENT r ANY>\n]>\n"
                                 "<r xmlns:p=\"urn:p\"><p:b>changed</p:b><!--c--></r>\n");
}

TEST(XMLCopy, CopiesOfNodesWithTheirOwnURIKeepIt)
{
    XMLRef<XMLElement> e = XMLElement::elementWithNameURI("p:e", "urn:own");
    XMLRef<XMLElement> copy(e->copy()->asElement());
    XMLRef<XMLElement> parent = XMLElement::elementWithName("parent");
    // The new parent binds p to another URI before the copy goes in. A copy that resolved its
    // prefix again on insertion would end up in urn:other.
    parent->addNamespace(declaration("p", "urn:other").get());
    parent->insertChildAtIndex(copy.get(), 0);
    EXPECT_EQ(copy->URI(), "urn:own");
}

TEST(XMLEquality, ComparesValuesNotIdentity)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"<r x='1' y='2'/>", "<r y='2' x='1'/>", true},           // attributes are a set
        {"<r x='1'/>", "<r x='2'/>", false},
        {"<r x='1'/>", "<r x='1' y='2'/>", false},
        {"<r xmlns:a='u' xmlns:b='v'/>", "<r xmlns:b='v' xmlns:a='u'/>", true},
        {"<r xmlns:a='u'/>", "<r xmlns:a='w'/>", false},
        {"<r><a/><b/></r>", "<r><b/><a/></r>", false},             // children are a sequence
        {"<r>t</r>", "<r><![CDATA[t]]></r>", true},
        {"<p:r xmlns:p='u'/>", "<q:r xmlns:q='u'/>", false},       // qualified names differ
        {"<r xmlns='u'/>", "<r/>", false},                         // URIs differ
        {"<r><!--a--></r>", "<r><!--b--></r>", false},
        {"<r><?t a?></r>", "<r><?u a?></r>", false},
        {"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", "<r/>", false},
        {"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", "<!DOCTYPE r [<!ELEMENT r  ANY >]><r/>", true},
        {"<!--x--><r/>", "<r/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        XMLRef<XMLDocument> a = parse(c.a);
        XMLRef<XMLDocument> b = parse(c.b);
        // Both directions are compared, since a check that walked only the left side's attributes
        // would find x='1' inside x='1' y='2' and call the two equal one way round.
        EXPECT_EQ(a->isEqual(*b), c.equal);
        EXPECT_EQ(b->isEqual(*a), c.equal);
    }
}

TEST(XMLEquality, LeafKindsCompareTheirValues)
{
    EXPECT_TRUE(attribute("a", "1")->isEqual(*attribute("a", "1")));
    EXPECT_FALSE(attribute("a", "1")->isEqual(*attribute("b", "1")));
    // The value 1 is the same on both sides, so only the node kind tells the attribute from the
    // text.
    EXPECT_FALSE(attribute("a", "1")->isEqual(*text("1")));
    EXPECT_TRUE(declaration("p", "u")->isEqual(*declaration("p", "u")));
    EXPECT_FALSE(declaration("p", "u")->isEqual(*declaration("", "u")));
    // The two texts differ only in spacing, which is lost once the declaration is parsed.
    EXPECT_TRUE(XMLDTDNode::DTDNodeWithXMLString("<!ATTLIST a x CDATA #IMPLIED>")
                    ->isEqual(*XMLDTDNode::DTDNodeWithXMLString("<!ATTLIST a  x  CDATA  #IMPLIED>")));
    EXPECT_FALSE(XMLDTDNode::DTDNodeWithXMLString("<!ELEMENT a ANY>")
                     ->isEqual(*XMLDTDNode::DTDNodeWithXMLString("<!ELEMENT a EMPTY>")));
}
