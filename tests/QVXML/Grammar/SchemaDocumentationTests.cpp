// Documentation of schema declarations: the header with the type and the base type it extends
// or restricts, the documentation paragraphs, the declarations; a fixture schema written with
// "xsd:" and DocBook 5; a declaration not found; a completion item's link; the cache; and the
// documentation queue while the main thread edits the document.
#include "GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <thread>

namespace {

using platform::AttributedString;
using Schema = QVXMLSpecificationW3XMLSchema;

// Installed by the system and not part of the fixtures, so the test that uses it skips itself when
// the file is absent.
const char DocBook5SchemaPath[] = "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd";

// The schema is built from a raw pointer to the instance, so the two travel together and the
// instance lives as long as the struct does.
struct LoadedSchema {
    QVXMLRef<QVXMLDocument> instance;
    std::shared_ptr<Schema> schema;
};

// The schema has to be attached to the instance last, once both exist. The documentation calls get
// only a node, so they depend on the schema that the node's document carries.
LoadedSchema loadSchema(const QString& instanceText, const QString& schemaPath)
{
    LoadedSchema loaded;
    loaded.instance = GrammarTest::parsedDocument(instanceText, GrammarTest::fixtureURL("instance.xml"));
    loaded.schema = std::make_shared<Schema>(GrammarTest::parsedFile(schemaPath), loaded.instance.get());
    loaded.instance->setXMLSpecification(loaded.schema);
    return loaded;
}

// The node passed in must be an element, as the attribute is read straight from the cast result.
QVXMLNodePtr attributeOf(const QVXMLNodePtr& element, const QString& name)
{
    return QVXMLNodeAs<QVXMLElement>(element)->attributeForName(name);
}

// The text up to the declarations (their markup follows).
QString beforeDeclarations(const std::shared_ptr<const AttributedString>& text)
{
    // A missing text becomes a readable word, so a failed comparison shows what happened instead
    // of reading through a null pointer.
    if (!text)
        return QStringLiteral("(none)");
    // The two line breaks must stand directly before "Declaration", so "Type Declaration" and
    // "Base Type Declaration" do not match. A text without this heading, such as the answer for an
    // undeclared attribute, comes back whole.
    const qsizetype at = text->string().indexOf(QStringLiteral("\n\nDeclaration\n"));
    return at < 0 ? text->string() : text->string().left(at);
}

class SchemaDocumentation : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }
    // The finder is static and would outlive the test that set it. Clearing it here also covers a
    // test that an ASSERT ends before its own reset.
    void TearDown() override { Schema::setDeclarationFinder(nullptr); }

    static std::shared_ptr<const AttributedString> documentationOf(const QVXMLNodePtr& node)
    {
        // With true the call blocks and returns the text itself, so the receiver has nothing to
        // do. The queue test passes false and gets its texts through the receiver.
        return Schema::documentationForNodeWaitCompletionShared(node, true, [](auto&&...) {});
    }
};

// Children 0 and 2 are both item and share one declaration, while child 1 has another; the cache
// test relies on this. The attribute "other" is the one for which no declaration is found.
const char DocumentationInstance[] = R"(<root xmlns="urn:doc" code="a" level="1" other="x"><item/><anon/><item/></root>)";

TEST_F(SchemaDocumentation, ElementsAndAttributesOfASchemaWrittenWithAnotherPrefix)
{
    const LoadedSchema loaded = loadSchema(DocumentationInstance, GrammarTest::fixture("documentation.xsd"));
    const QVXMLNodePtr root = loaded.instance->rootElement();
    ASSERT_TRUE(loaded.instance->autoGeneratesSpecification());
    // Each row pairs a node with the whole text up to the declarations. A named type reads "of
    // type", and an unnamed one shows only what it extends or restricts, as with anon and level. A
    // documentation section for the type or base type follows when the schema has one.
    const struct {
        QVXMLNodePtr node;
        QString text;
    } cases[] = {
        {root->childAtIndex(0),
         "Element item, of type tns:Derived that extends base type tns:Base\nDeclared in documentation.xsd"
         "\n\nDocumentation\nFirstboldparagraph.\n\nSecond paragraph.\n\nType Documentation\nA derived type."
         "\n\nBase Type Documentation\nThe base of all things."},
        {root->childAtIndex(1),
         "Element anon, that extends base type tns:Base\nDeclared in documentation.xsd"
         "\n\nBase Type Documentation\nThe base of all things."},
        {attributeOf(root, "code"),
         "Attribute code, of type xsd:token\nDeclared in documentation.xsd\n\nDocumentation\nA code."},
        {attributeOf(root, "level"),
         "Attribute level, that restricts base type xsd:integer\nDeclared in documentation.xsd\n\nDocumentation\n"
         "No documentation is available for this attribute as its specification has been auto-generated."},
        // Its element's declaration does not allow it, nor does the global one: the reason shows.
        {attributeOf(root, "other"),
         "Attribute other\n\nThis element is not valid according to its document's current schema."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::shared_ptr<const AttributedString> text = documentationOf(c.node);
        EXPECT_EQ(beforeDeclarations(text), c.text);
        // The attribute without a declaration has no "Declared in" line and so no declaration
        // section either. In the other rows the markup must keep the schema's own "xsd:" prefix.
        if (c.text.contains("Declared in")) {
            EXPECT_TRUE(text->string().contains(QStringLiteral("\n\nDeclaration\n<xsd:")));
        }
    }
    // The table compares nothing after the first declaration heading, so the sections for the type
    // and its base type are checked here on the full text.
    const QString item = documentationOf(root->childAtIndex(0))->string();
    EXPECT_TRUE(item.contains(QStringLiteral("\n\nType Declaration\n<xsd:complexType name=\"Derived\"")));
    EXPECT_TRUE(item.contains(QStringLiteral("\n\nBase Type Declaration\n<xsd:complexType name=\"Base\"")));

    // Bold name and type; the file name carries the schema's URL as its tool tip.
    const std::shared_ptr<const AttributedString> text = documentationOf(root->childAtIndex(0));
    // Attributes are read at the first place where each word occurs. In "Element item, of type
    // tns:Derived" that is index 8 for the name and 22 for the type.
    const QString whole = text->string();
    EXPECT_EQ(text->attributesAtIndex(quint64(whole.indexOf("item"))), Schema::boldDocumentationTextAttributes());
    EXPECT_EQ(text->attributesAtIndex(quint64(whole.indexOf("tns:Derived"))),
              Schema::boldDocumentationTextAttributes());
    EXPECT_EQ(text->attributeAtIndex(platform::ToolTipAttributeName, quint64(whole.indexOf("documentation.xsd")))
                  .toString(),
              GrammarTest::fixtureURL("documentation.xsd").absoluteString());
}

TEST_F(SchemaDocumentation, SameDeclarationAnswersTheCachedText)
{
    const LoadedSchema loaded = loadSchema(DocumentationInstance, GrammarTest::fixture("documentation.xsd"));
    const QVXMLNodePtr root = loaded.instance->rootElement();
    const auto first = documentationOf(root->childAtIndex(0));
    ASSERT_TRUE(first);
    // Comparing shared pointers compares addresses, so this proves that the second item got the
    // same text object and not merely an equal one. The anon element below must get a different
    // object.
    EXPECT_EQ(documentationOf(root->childAtIndex(2)), first);
    EXPECT_NE(documentationOf(root->childAtIndex(1)), first);
    // Not found: a new text every time.
    EXPECT_NE(documentationOf(attributeOf(root, "other")), documentationOf(attributeOf(root, "other")));
}

TEST_F(SchemaDocumentation, FindersErrorAndCompletionItemLink)
{
    const LoadedSchema loaded = loadSchema(DocumentationInstance, GrammarTest::fixture("documentation.xsd"));
    // The replacement finder fails for whatever node it is asked about: it fills in the error and
    // returns a null node. The error's description then takes the place of the documentation after
    // the title line.
    Schema::setDeclarationFinder([](const Schema::DocumentationRequest&, Schema&, platform::Error* error) {
        *error = platform::errorWithDescription("test", 1, "The schema could not be compiled.");
        return QVXMLNodePtr();
    });
    EXPECT_EQ(beforeDeclarations(documentationOf(loaded.instance->rootElement())),
              "Element root\n\nThe schema could not be compiled.");
    // TearDown would clear the finder only after the completion item part below had run.
    Schema::setDeclarationFinder(nullptr);

    // The declaration is looked up directly by local name and namespace, because a completion item
    // stands for an element that is not in the document yet.
    const auto declaration = QVXMLNodeAs<QVXMLElement>(
        loaded.schema->definitionForGlobalElementWithLocalNameURI("anon", QString("urn:doc")));
    ASSERT_TRUE(declaration);
    QVXMLCompletion completion;
    completion.setName("anon");
    completion.setNodeKind(2);
    completion.setDocumentSpecification(loaded.schema);
    completion.setNodeSpecification(declaration);
    // A completion item has no node to start from, so everything comes from the two specifications
    // set on it. The file name is a link here, whereas the text for a node gives it a tool tip.
    const std::optional<AttributedString> text = QVXMLSpecification::documentationForCompletion(completion);
    ASSERT_TRUE(text);
    const qsizetype file = text->string().indexOf("documentation.xsd");
    EXPECT_EQ(text->attributeAtIndex(platform::LinkAttributeName, quint64(file)).toString(),
              GrammarTest::fixtureURL("documentation.xsd").absoluteString());

    // The item still has its document's specification, but without a declaration the answer is the
    // title line and a reason, not an empty optional.
    completion.setNodeSpecification(nullptr);
    EXPECT_EQ(QVXMLSpecification::documentationForCompletion(completion)->string(),
              "Element anon\n\nNo specification could be found for this element.");
}

TEST_F(SchemaDocumentation, DocBook5ElementsAndAttributes)
{
    // A missing schema is a matter of the machine, so the test is skipped and does not fail.
    if (!QFile::exists(DocBook5SchemaPath))
        GTEST_SKIP() << "DocBook 5 schemas not installed";
    const LoadedSchema loaded = loadSchema(R"(<article xmlns="http://docbook.org/ns/docbook" version="5.0"><title>T</title>)"
                               R"(<procedure><step performance="optional"><para>x</para></step></procedure>)"
                               R"(<subjectset scheme="s"><subject><subjectterm>t</subjectterm></subject>)"
                               R"(</subjectset></article>)",
                               DocBook5SchemaPath);
    // The article's children are title at 0, procedure at 1 and subjectset at 2. The step is
    // therefore the first child of child 1, and its own first child is the para.
    const QVXMLNodePtr article = loaded.instance->rootElement();
    const QVXMLNodePtr step = article->childAtIndex(1)->childAtIndex(0);
    const QString none = loaded.instance->autoGeneratesSpecification()
                             ? "No documentation is available for this %1 as its specification has been auto-generated."
                             : "No documentation is provided for this %1 by its specification.";
    EXPECT_EQ(beforeDeclarations(documentationOf(step->childAtIndex(0))),
              "Element para\nDeclared in docbook.xsd\n\nDocumentation\n" + none.arg("element"));
    // The attribute's type has no name of its own, so the header names only the base type it
    // restricts.
    EXPECT_EQ(beforeDeclarations(documentationOf(attributeOf(step, "performance"))),
              "Attribute performance, that restricts base type xs:token\nDeclared in docbook.xsd\n\nDocumentation\n" +
                  none.arg("attribute"));
    EXPECT_EQ(beforeDeclarations(documentationOf(attributeOf(article->childAtIndex(2), "scheme"))),
              "Attribute scheme, of type xs:NMTOKEN\nDeclared in docbook.xsd\n\nDocumentation\n" +
                  none.arg("attribute"));
}

TEST_F(SchemaDocumentation, QueuedDocumentationThreadWhileTheMainThreadEdits)
{
    const LoadedSchema loaded = loadSchema(DocumentationInstance, GrammarTest::fixture("documentation.xsd"));
    const QVXMLNodePtr root = loaded.instance->rootElement();
    const std::thread::id mainThread = std::this_thread::get_id();
    // The node is kept as a bare pointer because it is only compared. The array of asked nodes
    // holds the references that keep those nodes alive.
    struct Delivery {
        QString text;
        const QVXMLNode* node;
        bool declared;
        bool offMainThread;
    };
    // The receiver runs on the queue's thread and appends to the vector under this mutex.
    std::mutex mutex;
    std::vector<Delivery> deliveries;
    // The nodes are picked before the edits start, so the expected order and texts do not depend
    // on what is added to the tree later. The last one is the second item.
    const QVXMLNodePtr asked[] = {root->childAtIndex(0), root->childAtIndex(1), attributeOf(root, "code"),
                                  root->childAtIndex(2)};
    for (const QVXMLNodePtr& node : asked) {
        // With false the call returns an empty answer at once and the text comes through the
        // receiver. The receiver holds references to locals of this test, so the queue has to be
        // drained before they go out of scope.
        const auto answer = Schema::documentationForNodeWaitCompletionShared(
            node, false,
            [&](const std::optional<AttributedString>& text, const QVXMLNodePtr& delivered,
                const QVXMLNodePtr& declaration, const platform::URL&) {
                const std::lock_guard<std::mutex> lock(mutex);
                deliveries.push_back({text ? text->string() : QString(), delivered.get(), declaration != nullptr,
                                      std::this_thread::get_id() != mainThread});
            });
        EXPECT_FALSE(answer);
    }
    // Edit the same tree while the queue works.
    for (int i = 0; i < 50; ++i) {
        // Each round changes the root's children and the value of an attribute whose documentation
        // was asked for. The queued work reads the same tree, and its texts must come out as they
        // would without edits.
        root->addChild(QVXMLNode::elementWithName(QStringLiteral("item")));
        attributeOf(root, "code")->setStringValue(QString::number(i));
    }
    // Once this returns the deliveries are complete, so the vector is read below without the
    // mutex.
    Schema::waitForDocumentationQueue();
    ASSERT_EQ(deliveries.size(), std::size(asked));
    for (size_t i = 0; i < deliveries.size(); ++i) {
        EXPECT_EQ(deliveries[i].node, asked[i].get());  // in the order asked
        EXPECT_TRUE(deliveries[i].declared);
        EXPECT_TRUE(deliveries[i].offMainThread);
    }
    EXPECT_TRUE(deliveries[0].text.startsWith("Element item, of type tns:Derived"));
    EXPECT_TRUE(deliveries[2].text.startsWith("Attribute code, of type xsd:token"));
    // Both nodes are item elements with one declaration, so the texts are equal.
    EXPECT_EQ(deliveries[3].text, deliveries[0].text);

    // Without a receiver: the notification, from the queue.
    std::atomic<int> notified = 0;
    // Registered for this schema as the sender, so notifications posted for other specifications
    // are not counted.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QVXMLSpecificationNotificationDocumentationAvailable, loaded.schema.get(),
        [&](const platform::Notification& notification) {
            // A notification counts only when it carries both the text and the declaration; one
            // with a missing key would leave the count at 0.
            if (notification.userInfo.contains(QVXMLSpecificationNotificationKeyDocumentation) &&
                notification.userInfo.contains(QVXMLSpecificationNotificationKeyNodeSpecification))
                ++notified;
        });
    Schema::documentationForNodeWaitCompletionShared(root->childAtIndex(1), false, nullptr);
    root->addChild(QVXMLNode::elementWithName(QStringLiteral("anon")));
    Schema::waitForDocumentationQueue();
    // The observer refers to the local counter, so it is removed before that goes out of scope.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(notified.load(), 1);
}

}  // namespace
