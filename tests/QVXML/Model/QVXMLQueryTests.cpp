#include "ModelTestSupport.h"

namespace {

const char* const Sample = "<r xmlns:p='urn:p' a='1'><s/><s/><t xmlns:p='urn:p2'/></r>";

}  // namespace

TEST(QVXMLQuery, XPathAnswersTheModelsOwnNodes)
{
    auto document = ModelTest::parse(Sample);
    auto root = document->rootElement();
    platform::Error error;
    const auto s = root->nodesForXPathError("s", &error);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (QVXMLNodeArray{root->childAtIndex(0), root->childAtIndex(1)}));
    EXPECT_EQ(*root->nodesForXPathError("/", &error), (QVXMLNodeArray{document}));
    EXPECT_EQ(root->nodesForXPathError("@a", &error)->front(), root->attributeForName("a"));
    EXPECT_EQ(root->nodesForXPathError("namespace::p", &error)->front(), root->namespaceForPrefix("p"));

    // The trailing namespace step: the namespace nodes of that prefix of every element selected.
    const auto namespaces = root->nodesForXPathIncludeNamespaceNodesError("/r/*/namespace::p", true, &error);
    ASSERT_TRUE(namespaces);
    ASSERT_EQ(namespaces->size(), 1u);
    EXPECT_EQ(namespaces->front()->stringValue(), QStringLiteral("urn:p2"));

    // Errors: the platform's for an expression it rejects; code 2 for a node the model
    // does not have (here a child whose model list was dropped).
    error = platform::Error();
    EXPECT_FALSE(root->nodesForXPathError("s[", &error));
    EXPECT_FALSE(error.isNull());
    root->setChildren(QVXMLNodeArray());
    error = platform::Error();
    EXPECT_FALSE(root->nodesForXPathError("s", &error));
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to determine value of XPath \"s\""));
}

TEST(QVXMLQuery, XQueryValues)
{
    auto document = ModelTest::parse(Sample);
    auto root = document->rootElement();
    platform::Error error;
    const auto count = root->objectsForXQueryError("count(s)", &error);
    ASSERT_TRUE(count);
    EXPECT_EQ(std::get<double>(count->front()), 2.0);
    const auto text = root->objectsForXQueryConstantsError("concat($x, @a)", {{"x", "v"}}, &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::get<QString>(text->front()), QStringLiteral("v1"));
    const auto nodes = root->objectsForXQueryError("t", &error);
    ASSERT_TRUE(nodes);
    EXPECT_EQ(std::get<QVXMLNodePtr>(nodes->front()), root->childAtIndex(2));

    // A node without a model counterpart gives no result and the code-2 error.
    root->setChildren(QVXMLNodeArray());
    error = platform::Error();
    EXPECT_FALSE(root->objectsForXQueryError("t", &error));
    EXPECT_EQ(error.code, 2);
}
