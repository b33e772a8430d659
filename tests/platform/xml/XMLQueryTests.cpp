/*
 * Runs queries against small parsed trees and checks which nodes come back, how plain values and
 * errors are reported, and which path text leads back to a node. The XPath entry gives a node list
 * or nothing, and the Error then tells a result that is no node list from a failed query. The
 * XQuery entry also returns numbers, strings and booleans, each held in a variant. Most tests
 * parse the same catalogue text afresh, so none depends on another.
 */
#include "XMLTestSupport.h"

using namespace platform;
using namespace XMLTest;

namespace {

// The books are in urn:c, while title and price have no prefix and fall into the default urn:d.
// The two prices add up to 25.5, which the sum query below relies on.
const char* const Catalogue = "<c:catalog xmlns:c='urn:c' xmlns='urn:d' xmlns:x='urn:x'>"
                              "<c:book id='b1' x:lang='en'><title>One</title><price>10</price></c:book>"
                              "<c:book id='b2'><title>Two</title><price>15.5</price></c:book>"
                              "</c:catalog>";

}  // namespace

TEST(XMLQuery, XPathReturnsTheTreesOwnNodes)
{
    XMLRef<XMLDocument> doc = parse(Catalogue);
    XMLRef<XMLElement> catalog = doc->rootElement();
    XMLRef<XMLNode> secondBook = catalog->childAtIndex(1);

    XMLNodeList books = select(doc.get(), "/c:catalog/c:book");
    ASSERT_EQ(books.size(), 2u);
    // Equal refs mean the same node and not just equal content, so a query that returned copies
    // would fail here.
    EXPECT_EQ(books[1], secondBook);
    EXPECT_EQ(one(secondBook.get(), "..") , XMLRef<XMLNode>(catalog));
    EXPECT_EQ(one(doc.get(), "/"), XMLRef<XMLNode>(doc));
    EXPECT_EQ(one(doc.get(), "//c:book[@id='b1']/@x:lang"), catalog->childAtIndex(0)->asElement()->attributeForName("x:lang"));
    // A namespace node stands for its declaration, found from the element upwards.
    EXPECT_EQ(one(secondBook.get(), "namespace::x"), catalog->namespaceForPrefix("x"));
    // The default namespace cannot be named in XPath 1.0: unprefixed steps match no namespace.
    EXPECT_TRUE(select(doc.get(), "//title").empty());
    EXPECT_EQ(select(doc.get(), "//*[local-name()='title']").size(), 2u);
    // Relative paths start at the node; a node outside a document has no root.
    EXPECT_EQ(names(select(secondBook.get(), "*")), "title price");
    XMLRef<XMLNode> loose = secondBook->copy();
    EXPECT_EQ(select(loose.get(), "*").size(), 2u);
    EXPECT_TRUE(select(loose.get(), "/*").empty());
}

TEST(XMLQuery, ValuesGiveNoNodeListAndNoError)
{
    XMLRef<XMLDocument> doc = parse(Catalogue);
    for (const char* xpath : {"count(//c:book)", "string(//c:book/@id)", "1 = 1"}) {
        SCOPED_TRACE(xpath);
        Error error;
        // No list and no error means the query ran but gave a number, string or boolean. A node
        // query that matches nothing gives an empty list instead, as //title does above.
        EXPECT_FALSE(doc->nodesForXPathError(xpath, &error).has_value());
        EXPECT_TRUE(error.isNull());
    }
}

TEST(XMLQuery, MalformedXPathGivesAnError)
{
    XMLRef<XMLDocument> doc = parse(Catalogue);
    // A syntax error, an undeclared prefix, an unknown function and an empty query all end in the
    // same domain and code, so callers cannot tell them apart by code.
    for (const char* xpath : {"//c:book[", "//undeclared:book", "nosuchfunction()", ""}) {
        SCOPED_TRACE(xpath);
        Error error;
        EXPECT_FALSE(doc->nodesForXPathError(xpath, &error).has_value());
        EXPECT_EQ(error.domain, XMLParserErrorDomain);
        EXPECT_EQ(error.code, XMLErrorCode::XPathEvaluation);
        EXPECT_TRUE(error.localizedDescription().contains(QString::fromUtf8(xpath)));
    }
}

TEST(XMLQuery, XQueryEntryEvaluatesXPathOneAndRefusesTheRest)
{
    XMLRef<XMLDocument> doc = parse(Catalogue);
    Error error;
    auto values = doc->objectsForXQueryError("sum(//*[local-name()='price'])", &error);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 1u);
    // 10 + 15.5 is 25.5, and binary floating point holds these values exactly, so comparing with
    // == is sound.
    EXPECT_EQ(std::get<double>(values->front()), 25.5);

    values = doc->objectsForXQueryError("concat(//*[local-name()='title'][1], '!')", &error);
    // [1] counts within each parent, so it matches the title of both books. concat then takes the
    // text of the first one in document order, One.
    EXPECT_EQ(std::get<QString>(values->front()), "One!");
    values = doc->objectsForXQueryError("count(//c:book) > 1", &error);
    EXPECT_TRUE(std::get<bool>(values->front()));
    values = doc->objectsForXQueryError("//c:book", &error);
    // A node set is spread out into one value per node, in document order, while the scalar
    // results above come as a single value.
    ASSERT_EQ(values->size(), 2u);
    EXPECT_EQ(std::get<XMLRef<XMLNode>>((*values)[0]), doc->rootElement()->childAtIndex(0));

    // Constants are bound as XPath variables and keep their type: 10 * 2 + 3, the length of abc,
    // is 23.
    values = doc->objectsForXQueryConstantsError("$limit * 2 + string-length($name)",
                                                 {{"limit", 10}, {"name", "abc"}}, &error);
    EXPECT_EQ(std::get<double>(values->front()), 23.0);

    // These forms are outside XPath 1.0 and get a code of their own. A variable without a
    // constant, as in $missing below, is valid XPath 1.0 and so counts as an evaluation error.
    for (const char* query : {"for $b in //c:book return $b/title", "let $x := 1 return $x", "(1, 2, 3)"}) {
        SCOPED_TRACE(query);
        Error notSupported;
        EXPECT_FALSE(doc->objectsForXQueryError(query, &notSupported).has_value());
        EXPECT_EQ(notSupported.code, XMLErrorCode::XQueryNotSupported);
        EXPECT_TRUE(notSupported.localizedDescription().startsWith("XQuery is not supported"));
    }
    Error unbound;
    EXPECT_FALSE(doc->objectsForXQueryError("$missing", &unbound).has_value());
    EXPECT_EQ(unbound.code, XMLErrorCode::XPathEvaluation);
}

TEST(XMLQuery, PathsOfNodes)
{
    XMLRef<XMLDocument> doc = parse("<r xmlns:p='u'><a/>t<a><b/><!--c--><?pi?></a><p:a/></r>");
    // An index counts siblings of the same name or kind: the second a is a[2] although text stands
    // before it, and p:a starts again at 1. A namespace step needs no index, since an element has
    // one namespace per prefix.
    struct Case {
        const char* xpath;
        const char* path;
    } cases[] = {
        {"/", "/"},
        {"/r", "/r[1]"},
        {"/r/a[2]", "/r[1]/a[2]"},
        {"/r/p:a", "/r[1]/p:a[1]"},
        {"/r/text()", "/r[1]/text()[1]"},
        {"/r/a[2]/comment()", "/r[1]/a[2]/comment()[1]"},
        {"/r/a[2]/processing-instruction()", "/r[1]/a[2]/processing-instruction()[1]"},
        {"/r/namespace::p", "/r[1]/namespace::p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xpath);
        XMLRef<XMLNode> node = one(doc.get(), c.xpath);
        EXPECT_EQ(node->XPath(), c.path);
        EXPECT_EQ(one(doc.get(), c.path), node); // the path selects the node again
    }
    // Outside a document there is no leading slash. The topmost node has an empty path, and the
    // nodes below it have paths relative to it.
    XMLRef<XMLElement> loose = XMLElement::elementWithName("l");
    loose->insertChildAtIndex(XMLElement::elementWithName("m").get(), 0);
    loose->addAttribute(attribute("at", "v").get());
    EXPECT_EQ(loose->XPath(), "");
    EXPECT_EQ(loose->childAtIndex(0)->XPath(), "m[1]");
    EXPECT_EQ(loose->attributeForName("at")->XPath(), "@at");
}
