// Look-ups between the model and a libxml2 tree read from the same text: the trailing index
// of a step, the next element child after a location, the libxml2 node at a model XPath
// (default namespaces, a prefix bound again further down, text steps), and the paths libxml2
// writes for schema declarations read back through the model.
#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Model/QVXMLDocument.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>

namespace {

using Utilities = QVXMLCompletionUtilities;

struct TreeFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Tree = std::unique_ptr<xmlDoc, TreeFree>;

Tree libxmlTree(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return Tree(xmlReadMemory(bytes.constData(), int(bytes.size()), "doc.xml", "UTF-8", XML_PARSE_NONET));
}

QVXMLNodePtr modelNode(QVXMLDocument& document, const QString& XPath)
{
    platform::Error error;
    const auto nodes = document.nodesForXPathError(XPath, &error);
    return nodes && nodes->size() == 1 ? nodes->front() : nullptr;
}

QString libxmlPath(xmlNodePtr node)
{
    xmlChar* path = xmlGetNodePath(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(path));
    xmlFree(path);
    return text;
}

void collectElements(xmlNodePtr node, std::vector<xmlNodePtr>& elements)
{
    for (; node; node = xmlNextElementSibling(node)) {
        elements.push_back(node);
        collectElements(xmlFirstElementChild(node), elements);
    }
}

class NodeLookUp : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }
};

TEST_F(NodeLookUp, TrailingIndexOfAStep)
{
    struct Case {
        const char* step;
        std::optional<qint64> index;
    };
    const Case cases[] = {
        {"b[12]", 12}, {"/a[1]/b[3]", 3}, {"b", std::nullopt}, {"b[]", std::nullopt}, {"b[x]", std::nullopt},
        {"b[0]", 0},   {"[7]", 7},        {"b[99999999999]", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(Utilities::indexOfFinalComponentForXPath(QString::fromUtf8(c.step)), c.index);
    }
}

TEST_F(NodeLookUp, NextElementChildAfterALocation)
{
    const QString text = QStringLiteral("<r>x<a/>y<b/>z</r>");
    const auto document = GrammarTest::parsedDocument(text);
    ASSERT_TRUE(document);
    const QVXMLNodePtr r = modelNode(*document, QStringLiteral("/r"));
    ASSERT_TRUE(r);
    const auto nameAt = [&](qsizetype location) {
        const QVXMLNodePtr child = Utilities::nextChildOfStartingFromLocation(*r, quint64(location));
        return child ? child->name() : QStringLiteral("(none)");
    };
    EXPECT_EQ(nameAt(0), QStringLiteral("a"));
    EXPECT_EQ(nameAt(text.indexOf(QStringLiteral("<a"))), QStringLiteral("a"));
    EXPECT_EQ(nameAt(text.indexOf(u'y')), QStringLiteral("b"));
    EXPECT_EQ(nameAt(text.indexOf(u'z')), QStringLiteral("(none)"));
}

TEST_F(NodeLookUp, LibxmlNodeAtModelXPath)
{
    const QString text = QStringLiteral(
        "<r xmlns='urn:d'><s><p:a xmlns:p='urn:1'><p:a xmlns:p='urn:2'>deep</p:a></p:a></s>"
        "<t xmlns=''>x<u/>y<u>second</u></t></r>");
    const auto document = GrammarTest::parsedDocument(text);
    const Tree tree = libxmlTree(text);
    ASSERT_TRUE(document && tree);
    // Each model node must find the libxml2 node with the same content.
    struct Case {
        const char* modelXPath;  // how the test finds the model node
        const char* content;
    };
    const Case cases[] = {
        {"/*/*[1]", "deep"},            // two default-namespace steps
        {"/*/*/*/*", "deep"},           // prefix p bound to another URI one step down
        {"/*/t/text()[2]", "y"},        // the second text, not the second node
        {"/*/t/u[2]", "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelXPath);
        const QVXMLNodePtr node = modelNode(*document, QString::fromUtf8(c.modelXPath));
        ASSERT_TRUE(node);
        const xmlNodePtr found = Utilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(node->XPath(), *document, tree.get());
        ASSERT_TRUE(found) << node->XPath().toStdString();
        xmlChar* content = xmlNodeGetContent(found);
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(content)), QString::fromUtf8(c.content));
        xmlFree(content);
    }
    EXPECT_EQ(Utilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(QString(""), *document, tree.get()),
              reinterpret_cast<xmlNodePtr>(tree.get()));
    // The model's own XPath of the document.
    EXPECT_EQ(Utilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(document->XPath(), *document, tree.get()),
              reinterpret_cast<xmlNodePtr>(tree.get()));
    EXPECT_EQ(Utilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(QStringLiteral("/r[1]/nothing[1]"), *document, tree.get()),
              nullptr);
    EXPECT_EQ(Utilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(QString(), *document, tree.get()), nullptr);
}

// Schema declarations are named by the paths libxml2 writes (prefixed steps, "*[n]" for the
// default namespace); the model must select the same declaration with them.
TEST_F(NodeLookUp, PathsLibxmlWritesSelectTheSameNodeInTheModel)
{
    const QString prefixed = QStringLiteral(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='a'/>"
        "<xs:complexType name='t'><xs:sequence><xs:element name='b'/><xs:element name='c'/></xs:sequence>"
        "</xs:complexType><xs:element name='d'/></xs:schema>");
    const QString defaulted = QStringLiteral(
        "<schema xmlns='http://www.w3.org/2001/XMLSchema'><element name='a'/><complexType name='t'><sequence>"
        "<element name='b'/><element name='c'/></sequence></complexType><element name='d'/></schema>");
    for (const QString& text : {prefixed, defaulted}) {
        const auto document = GrammarTest::parsedDocument(text);
        const Tree tree = libxmlTree(text);
        ASSERT_TRUE(document && tree);
        std::vector<xmlNodePtr> elements;
        collectElements(xmlDocGetRootElement(tree.get()), elements);
        ASSERT_EQ(elements.size(), 7u);
        for (xmlNodePtr node : elements) {
            const QString path = libxmlPath(node);
            SCOPED_TRACE(path.toStdString());
            const QVXMLNodePtr inModel = modelNode(*document, path);
            ASSERT_TRUE(inModel);
            EXPECT_EQ(Utilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(inModel->XPath(), *document, tree.get()), node);
        }
    }
}

}  // namespace
