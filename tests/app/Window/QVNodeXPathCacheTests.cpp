#include "app/Window/QVNodeXPathCache.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Parser/QVParser.h"

#include <gtest/gtest.h>

namespace {

// Siblings of every XPath test, names with and without a prefix (one prefix bound twice),
// the XML declaration and a DTD before the root.
const QString Sample = QStringLiteral(
    "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r xmlns:p=\"urn:p\">"
    "<a/>t1<b/><a/><!--c1--><p:a/><?pi x?><a/>t2<b xmlns:q=\"urn:p\"><q:a/><a/></b><a/><!--c2--><?pi y?><p:a/>"
    "</r>");

QVXMLRef<QVXMLDocument> parse(const QString& text = Sample)
{
    QVParser::initialize();
    platform::Error error;
    auto document = QVXMLDocument::documentWithXMLStringOptionsError(text, 0, &error);
    EXPECT_TRUE(document) << error.localizedDescription().toStdString();
    return document;
}

// The node at a path of outline rows.
const QVXMLNode* at(const QVXMLDocument& document, std::initializer_list<quint64> rows)
{
    const QVXMLNode* node = &document;
    for (const quint64 row : rows)
        node = node->objectInAllChildrenAtIndex(row).get();
    return node;
}

}  // namespace

TEST(QVNodeXPathCache, RowsAndPathsInAnyOrderOfAsking)
{
    // The cache answers from the parsed (lean) tree; the model's own XPath of a second parse
    // is the reference.
    const auto document = parse();
    const auto reference = parse();
    ASSERT_TRUE(document && reference);
    const quint64 root = 2;  // after the declaration and the DTD
    const quint64 children = at(*document, {root})->allChildCount();
    ASSERT_EQ(children, 14u);
    // Far first, then back to the start, then each neighbour, then into the nested element.
    std::vector<std::vector<quint64>> order = {{root, 13}, {root, 0}, {root, 12}, {root, 6}};
    for (quint64 row = 0; row < children; ++row)
        order.push_back({root, (row * 5) % children});
    order.push_back({root, 9, 1});
    order.push_back({root, 9, 0});
    order.push_back({root});
    QVNodeXPathCache cache;
    for (const std::vector<quint64>& rows : order) {
        const QVXMLNode* node = document.get();
        const QVXMLNode* expected = reference.get();
        for (const quint64 row : rows) {
            node = node->objectInAllChildrenAtIndex(row).get();
            expected = expected->objectInAllChildrenAtIndex(row).get();
        }
        SCOPED_TRACE(expected->XPath().toStdString());
        EXPECT_EQ(cache.rowOfNode(node), rows.back());
        EXPECT_EQ(cache.XPathForNode(node), expected->XPath());
    }
    EXPECT_EQ(cache.XPathForNode(at(*document, {root, 1})), QStringLiteral("/r[1]/text()[1]"));
    EXPECT_EQ(cache.XPathForNode(at(*document, {root, 13})), QStringLiteral("/r[1]/p:a[2]"));
    EXPECT_EQ(cache.XPathForNode(at(*document, {root, 9, 0})), QStringLiteral("/r[1]/b[2]/q:a[1]"));
    // The declaration and the DTD are rows of the document without a path.
    EXPECT_EQ(cache.rowOfNode(at(*document, {1})), 1u);
    EXPECT_EQ(cache.XPathForNode(at(*document, {1})), QString());
}

TEST(QVNodeXPathCache, PlatformNodesAndClearing)
{
    // Once the platform tree is built, names are read from it; clear() forgets the tree.
    const auto document = parse();
    ASSERT_TRUE(document);
    const QVXMLNode* last = at(*document, {2, 13});
    const QString expected = last->XPath();  // builds the platform tree
    ASSERT_FALSE(last->isLean());
    QVNodeXPathCache cache;
    EXPECT_EQ(cache.XPathForNode(last), expected);
    EXPECT_EQ(cache.XPathForNode(at(*document, {2, 10})), QStringLiteral("/r[1]/a[4]"));
    cache.clear();
    const auto other = parse();
    EXPECT_EQ(cache.XPathForNode(at(*other, {2, 3})), QStringLiteral("/r[1]/a[2]"));
    EXPECT_EQ(cache.rowOfNode(at(*other, {2, 3})), 3u);
}

TEST(QVNodeXPathCache, LongSiblingListsAskedFarAndBack)
{
    // More siblings than are looked through around the last row found: a far node is found
    // while positions are read, one before the read rows and one inside them by the full
    // search, each with the model's own path.
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 300; ++i)
        text += i % 7 == 3   ? QStringLiteral("t%1").arg(i)
              : i % 5 == 0 ? QStringLiteral("<b/>")
                           : QStringLiteral("<a/>");
    text += QStringLiteral("</r>");
    const auto document = parse(text);
    const auto reference = parse(text);
    ASSERT_TRUE(document && reference);
    QVNodeXPathCache cache;
    for (const quint64 row : {250, 40, 299, 120, 0, 200, 201, 150}) {
        const QVXMLNode* node = at(*document, {0, row});
        const QVXMLNode* expected = at(*reference, {0, row});
        SCOPED_TRACE(row);
        EXPECT_EQ(cache.rowOfNode(node), row);
        EXPECT_EQ(cache.XPathForNode(node), expected->XPath());
    }
}
