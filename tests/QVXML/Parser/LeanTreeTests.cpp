// A parsed document's nodes are lean: they answer kind, names and values by themselves, and
// the platform tree is built when something first needs a platform node, equal to the one an
// eager build makes and tied to the same model nodes.
#include "ParserTestSupport.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLLeanTree.h"
#include "QVXML/Model/QVXMLNodeFactory.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "common/TestEnvironment.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <gtest/gtest.h>

namespace {

const QString sample = QStringLiteral(
    "<?xml version=\"1.0\"?>\n"
    "<!-- before the DOCTYPE -->\n"
    "<!DOCTYPE book [<!ENTITY product \"Quorvel\">]>\n"
    "<?render mode=\"fast\"?>\n"
    "<book xmlns=\"urn:book\" x:level=\"2\" xmlns:x=\"urn:x\" xml:space=\"preserve\">"
    "<title lang=\"fr\">été &amp; \U0001F600 &product;</title>"
    "<x:note><![CDATA[a < b]]><!-- inside --></x:note>"
    "<empty/>\n"
    "</book>\n"
    "<!-- after -->\n");

// Every model node in document order, with its namespace declarations and attributes.
void collect(const QVXMLNodePtr& node, QVXMLNodeArray& nodes)
{
    nodes.push_back(node);
    if (const auto* element = QVXMLNodeAs<QVXMLElement>(node.get())) {
        for (const std::span<const QVXMLNodePtr> list : {element->namespaceNodes(), element->attributeNodes()}) {
            for (const QVXMLNodePtr& member : list)
                nodes.push_back(member);
        }
    }
    for (const QVXMLNodePtr& child : node->childNodes())
        collect(child, nodes);
}

QVXMLNodeArray nodesOf(const QVXMLDocument& document)
{
    QVXMLNodeArray nodes;
    for (const QVXMLNodePtr& child : document.childNodes())
        collect(child, nodes);
    return nodes;
}

// "kind name|localName|prefix = value" of each node.
QStringList reads(const QVXMLNodeArray& nodes)
{
    QStringList lines;
    for (const QVXMLNodePtr& node : nodes) {
        QString line = QString::number(quint64(node->kind())) + u' ' + node->name() + u'|' + node->localName() + u'|'
                       + node->prefix();
        if (node->kind() != platform::XMLNodeKind::Element)
            line += QStringLiteral(" = ") + node->stringValue();
        lines.append(line);
    }
    return lines;
}

}  // namespace

TEST(LeanTree, ParsedNodesAnswerTheirReadsWithoutAPlatformTree)
{
    const auto parse = ParserTest::parse(sample);
    const QVXMLNodeArray nodes = nodesOf(*parse.document());
    const quint64 builds = QVXMLLeanTree::buildCount();
    const QStringList lean = reads(nodes);
    EXPECT_EQ(QVXMLLeanTree::buildCount(), builds);
    for (const QVXMLNodePtr& node : nodes)
        EXPECT_TRUE(node->isLean()) << node->name().toStdString();
    // The document's own settings need no tree either.
    EXPECT_EQ(parse.document()->version(), QStringLiteral("1.0"));
    EXPECT_EQ(QVXMLLeanTree::buildCount(), builds);

    // The same reads from the platform nodes, once built: the same answers.
    ASSERT_TRUE(parse.document()->NSXMLNode());
    EXPECT_EQ(QVXMLLeanTree::buildCount(), builds + 1);
    for (const QVXMLNodePtr& node : nodes)
        EXPECT_FALSE(node->isLean());
    EXPECT_EQ(reads(nodes), lean);
    // Characters beyond the Basic Multilingual Plane and an entity's replacement read as
    // they were parsed.
    EXPECT_TRUE(lean.contains(QStringLiteral("7 || = été & \U0001F600 Quorvel"))) << lean.join(u'\n').toStdString();
}

TEST(LeanTree, TheTreeBuiltOnFirstNeedHasTheModelsShapeAndNamespaces)
{
    const auto parse = ParserTest::parse(sample);
    const QVXMLDocument& document = *parse.document();
    const QVXMLNodeArray nodes = nodesOf(document);
    const auto book = document.rootElement();
    ASSERT_TRUE(book);

    // A platform read of one deep node builds the whole tree.
    const QVXMLNodePtr note = book->childAtIndex(1);
    ASSERT_TRUE(note && note->NSXMLNode());
    for (const QVXMLNodePtr& node : nodes) {
        ASSERT_TRUE(node->NSXMLNode()) << node->name().toStdString();
        EXPECT_EQ(document.QVXMLNodeForNSXMLNode(node->NSXMLNode().get()), node) << node->name().toStdString();
    }
    // Children in the model's order, the comment before the DOCTYPE included.
    const platform::XMLDocument* platformDocument = document.NSXMLDocument();
    ASSERT_EQ(platformDocument->childCount(), document.childCount());
    for (quint64 i = 0; i < document.childCount(); ++i)
        EXPECT_EQ(platformDocument->childAtIndex(i).get(), document.childAtIndex(i)->NSXMLNode().get()) << i;

    // Prefixes settle as in an eager build: the attribute declared before its namespace too.
    EXPECT_EQ(book->URI(), QStringLiteral("urn:book"));
    EXPECT_EQ(note->URI(), QStringLiteral("urn:x"));
    EXPECT_EQ(book->attributeForName(QStringLiteral("x:level"))->URI(), QStringLiteral("urn:x"));
    EXPECT_EQ(book->childAtIndex(0)->XMLString(), QStringLiteral("<title lang=\"fr\">été &amp; \U0001F600 Quorvel</title>"));
    EXPECT_TRUE(QVXMLNodeAs<QVXMLTextNode>(note->childAtIndex(0).get())->isCDATA());
    EXPECT_EQ(book->preservesSpaces(), true);

    // Edits after the build reach the platform tree.
    book->childAtIndex(0)->setStringValue(QStringLiteral("new"));
    EXPECT_TRUE(document.XMLString().contains(QStringLiteral("<title lang=\"fr\">new</title>")));
}

TEST(LeanTree, EditingAParsedDocumentBuildsItsTreeFirst)
{
    const auto parse = ParserTest::parse(QStringLiteral("<!--a--><r><p/></r>"));
    auto document = parse.parser->document();
    auto root = document->rootElement();
    root->addChild(QVXMLNode::elementWithName(QStringLiteral("q")));
    document->removeChildAtIndex(0);
    EXPECT_EQ(document->rootElement()->XMLString(), QStringLiteral("<r><p/><q/></r>"));
    EXPECT_EQ(document->childCount(), 1u);
    EXPECT_EQ(document->NSXMLDocument()->childCount(), 1u);
}

TEST(LeanTree, ALeanNodeOutlivesItsDocument)
{
    QVXMLNodePtr attribute;
    {
        const auto parse = ParserTest::parse(QStringLiteral("<r a=\"v\"/>"));
        attribute = parse.document()->rootElement()->attributeForName(QStringLiteral("a"));
    }
    ASSERT_TRUE(attribute && attribute->isLean());
    EXPECT_EQ(attribute->stringValue(), QStringLiteral("v"));
    ASSERT_TRUE(attribute->NSXMLNode());
    EXPECT_EQ(attribute->NSXMLNode()->stringValue(), QStringLiteral("v"));
}

// A platform read while the document is still being built (as a parser's own check may
// make): what is there gets its platform nodes, and the rest is built with them at once.
TEST(LeanTree, APlatformReadDuringTheBuildingBuildsWhatIsThere)
{
    auto document = QVXMLDocument::document();
    document->beginLeanBuilding();
    const QVXMLNodeFactory factory(document.get());
    auto root = factory.element("r");
    document->appendNewChild(root);
    root->appendNewChild(factory.text("one", 3));
    ASSERT_TRUE(root->isLean());
    ASSERT_TRUE(root->NSXMLNode());
    auto late = factory.element("late");
    EXPECT_FALSE(late->isLean());
    late->appendNewAttribute(factory.attribute("a", "1", 1));
    root->appendNewChild(late);
    document->endLeanBuilding();
    EXPECT_EQ(document->rootElement()->XMLString(), QStringLiteral("<r>one<late a=\"1\"/></r>"));
}

TEST(LeanTreeThread, TwoDocumentsBuildTheirTreesAtOnce)
{
    QString results[2];
    QuorvelTest::runOnTwoThreadsAtOnce([&](int index) {
        const auto parse = ParserTest::parse(sample);
        results[index] = parse.document()->rootElement()->XMLString();
    });
    EXPECT_FALSE(results[0].isEmpty());
    EXPECT_EQ(results[0], results[1]);
}

// Names and values of up to five bytes live in the node's own words, longer ones in blocks:
// both read the same, lean and from the built tree, at either side of the limit, with
// multi-byte characters and through the C-string paths (comments, instructions, namespaces).
TEST(LeanTree, ShortAndLongStringsReadTheSameLeanAndBuilt)
{
    const QString text = QStringLiteral(
        "<abcde xmlns:p=\"u:abc\" xmlns:pq=\"urn:abcd\" p:b=\"12345\" c=\"123456\" d=\"\u00e9123\" e=\"\u00e91234\" f=\"\">"
        "<?pi 12345?><?pi6 123456?><!--12345--><!--123456-->12345<b>123456</b><pq:c/>\u00e9\U0001F600<abcdef/></abcde>");
    const auto parse = ParserTest::parse(text);
    const QVXMLNodeArray nodes = nodesOf(*parse.document());
    const QStringList lean = reads(nodes);
    for (const QString& expected :
         {QStringLiteral("2 abcde|abcde|"), QStringLiteral("3 p:b|b|p = 12345"), QStringLiteral("3 c|c| = 123456"),
          QStringLiteral("3 d|d| = \u00e9123"), QStringLiteral("3 e|e| = \u00e91234"), QStringLiteral("3 f|f| = "),
          QStringLiteral("4 p|p| = u:abc"), QStringLiteral("4 pq|pq| = urn:abcd"), QStringLiteral("5 pi|pi| = 12345"),
          QStringLiteral("5 pi6|pi6| = 123456"), QStringLiteral("6 || = 12345"), QStringLiteral("6 || = 123456"),
          QStringLiteral("7 || = 12345"), QStringLiteral("7 || = 123456"), QStringLiteral("2 pq:c|c|pq"),
          QStringLiteral("7 || = \u00e9\U0001F600"), QStringLiteral("2 abcdef|abcdef|")})
        EXPECT_TRUE(lean.contains(expected)) << expected.toStdString() << "\n" << lean.join(u'\n').toStdString();
    ASSERT_TRUE(parse.document()->NSXMLNode());
    EXPECT_EQ(reads(nodes), lean);
}

// Whether a document is a schema, and which schema it names, are asked of every markup result
// (on the markup thread): the root's namespace and its schema location attributes are read
// from the model, with the answers a built tree gives.
TEST(LeanTree, TheRootsNamespaceIsReadWithoutAPlatformTree)
{
    const QString xs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
    const QString xsi = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    struct Case {
        QString text;
        bool isSchema;
        const char* schemaURL = nullptr;  // checked when given
    };
    const Case cases[] = {
        {QStringLiteral("<xs:schema xmlns:xs=\"%1\"/>").arg(xs), true},
        {QStringLiteral("<schema xmlns=\"%1\"><a xmlns=\"urn:a\"/></schema>").arg(xs), true},
        {QStringLiteral("<xs:schema xmlns=\"%1\" xmlns:xs=\"urn:other\"/>").arg(xs), false},
        {QStringLiteral("<r/>"), false},
        // The DTD's default for xmlns names the root's namespace.
        {QStringLiteral("<!DOCTYPE schema [<!ATTLIST schema xmlns CDATA #FIXED \"%1\">]><schema/>").arg(xs), true},
        {QStringLiteral("<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>"), false},
        {QStringLiteral("<r %1 xsi:noNamespaceSchemaLocation=\"file:///s.xsd\"/>").arg(xsi), false, "file:///s.xsd"},
        {QStringLiteral("<r xmlns=\"urn:a\" %1 xsi:schemaLocation=\"urn:a file:///a.xsd\"/>").arg(xsi), false,
         "file:///a.xsd"},
        // A prefix of its own for the instance namespace; an unbound look-alike; the schema
        // namespace's own location attribute.
        {QStringLiteral("<r xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:noNamespaceSchemaLocation=\"s.xsd\"/>"),
         false, "s.xsd"},
        {QStringLiteral("<r xmlns:xsi=\"urn:not\" xsi:noNamespaceSchemaLocation=\"file:///s.xsd\"/>"), false, ""},
        {QStringLiteral("<r xmlns:s=\"%1\" s:schemaLocation=\"file:///t.xsd\" schemaLocation=\"file:///u.xsd\"/>").arg(xs),
         false, "file:///t.xsd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parse = ParserTest::parse(c.text);
        const QVXMLDocument* document = parse.document();
        ASSERT_TRUE(document && document->rootElement());
        const quint64 builds = QVXMLLeanTree::buildCount();
        const bool lean = document->isSchema();
        const platform::URL leanURL = document->schemaURL();
        EXPECT_EQ(QVXMLLeanTree::buildCount(), builds);
        EXPECT_EQ(lean, c.isSchema);
        if (c.schemaURL) {
            EXPECT_EQ(leanURL.absoluteString(), QString::fromUtf8(c.schemaURL));
        }
        // The same answers from the built tree.
        ASSERT_TRUE(document->rootElement()->NSXMLNode());
        EXPECT_FALSE(document->rootElement()->isLean());
        EXPECT_EQ(document->isSchema(), lean);
        EXPECT_EQ(document->schemaURL().absoluteString(), leanURL.absoluteString());
    }
}

// The edit engine sets values and names on a lean tree's nodes as the user types: they go
// into the lean records, and the tree built later (and its serialisation) is the one the same
// changes give on a built tree.
TEST(LeanTree, ValuesAndNamesSetOnLeanNodesReachTheBuiltTree)
{
    const auto change = [](const QVXMLDocument& document) {
        const QVXMLNodeArray nodes = nodesOf(document);
        for (const QVXMLNodePtr& node : nodes) {
            const QString name = node->name();
            switch (node->kind()) {
            case platform::XMLNodeKind::Text:
                if (!node->isCDATA())
                    node->setStringValue(node->stringValue() + QStringLiteral(" & <more>"));
                break;
            case platform::XMLNodeKind::Comment: node->setStringValue(QStringLiteral(" changed ")); break;
            case platform::XMLNodeKind::ProcessingInstruction: node->setStringValue(QStringLiteral("mode=\"slow\"")); break;
            case platform::XMLNodeKind::Attribute:
                if (name == QLatin1String("lang"))
                    node->setStringValue(QStringLiteral("d\u00e9"));
                if (name == QLatin1String("x:level"))
                    node->setName(QStringLiteral("x:depth"));
                break;
            case platform::XMLNodeKind::Element:
                if (name == QLatin1String("title"))
                    node->setName(QStringLiteral("heading"));
                if (name == QLatin1String("empty"))
                    node->setName(QStringLiteral("x:empty"));
                break;
            default: break;
            }
        }
        return nodes;
    };
    const auto built = ParserTest::parse(sample);
    ASSERT_TRUE(built.document()->NSXMLNode());
    const QVXMLNodeArray builtNodes = change(*built.document());

    const auto parse = ParserTest::parse(sample);
    const quint64 builds = QVXMLLeanTree::buildCount();
    const QVXMLNodeArray nodes = change(*parse.document());
    EXPECT_EQ(QVXMLLeanTree::buildCount(), builds);
    EXPECT_TRUE(parse.document()->rootElement()->isLean());
    EXPECT_EQ(reads(nodes), reads(builtNodes));
    EXPECT_EQ(parse.document()->rootElement()->URI(), built.document()->rootElement()->URI());
    EXPECT_EQ(parse.document()->XMLString(), built.document()->XMLString());
}

// Sibling steps (index, next and previous sibling) of an element's lean children come from the
// model's child lists; the built tree gives the same.
TEST(LeanTree, SiblingStepsOfLeanChildrenNeedNoPlatformTree)
{
    const auto steps = [](const QVXMLDocument& document) {
        QStringList lines;
        for (const QVXMLNodePtr& node : nodesOf(document)) {
            if (!node->parent() || node->parent()->kind() != platform::XMLNodeKind::Element
                || node->kind() == platform::XMLNodeKind::Attribute || node->kind() == platform::XMLNodeKind::Namespace)
                continue;
            const QVXMLNodePtr next = node->nextSibling(), previous = node->previousSibling();
            lines << QStringLiteral("%1 %2 next %3 previous %4")
                         .arg(node->name())
                         .arg(node->index())
                         .arg(next ? next->name() + QString::number(quint64(next->kind())) : QStringLiteral("-"))
                         .arg(previous ? previous->name() + QString::number(quint64(previous->kind())) : QStringLiteral("-"));
        }
        return lines;
    };
    const auto parse = ParserTest::parse(sample);
    const quint64 builds = QVXMLLeanTree::buildCount();
    const QStringList lean = steps(*parse.document());
    EXPECT_EQ(QVXMLLeanTree::buildCount(), builds);
    EXPECT_EQ(lean.size(), 7) << lean.join(u'\n').toStdString();
    ASSERT_TRUE(parse.document()->NSXMLNode());
    EXPECT_EQ(steps(*parse.document()), lean);
}
