// Element completions found by walking the schema's declarations, against the compiled
// schema's completions at the same places of a document; required attributes in the
// templates; a child that breaks a required declaration; the attribute lists.
#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLDefinitionWalkCompletions.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "platform/libxml/SchemaCompletions.h"
#include "platform/libxml/SchemaElementCompletion.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <libxml/parser.h>

namespace {

using Schema = QVXMLSpecificationW3XMLSchema;
using platform::libxml::SchemaCompletions;
using platform::libxml::SchemaElementCompletion;

// Reduces each item to its element name: the pattern reads from the opening bracket up to white
// space, a slash or a closing bracket, so <chapter n=""/> gives chapter.
QStringList elementNamesOf(const QVXMLDefinitionWalkCompletions::Completions& completions)
{
    static const QRegularExpression name(QStringLiteral("^<([^\\s/>]+)"));
    QStringList names;
    for (const auto& completion : completions)
        names.append(name.match(completion->string()).captured(1));
    return names;
}

// The compiled schema's element names for a new child at the end of the root element (or
// at document level), in its order.
QStringList compiledNames(Schema& schema, const QString& text, bool documentLevel)
{
    // The guard is held until the function returns, so the schema stays locked while the parser is
    // set up and the compiled schema is in use.
    const auto guard = schema.lock();
    platform::Error error;
    schema.initialiseSchemaParserWithError(&error);
    const xmlSchemaPtr compiled = schema.xmlSchemaWithError(&error);
    schema.resetSchemaErrorHandlers();
    const QByteArray bytes = text.toUtf8();
    // The text is read directly by libxml2, apart from the document model, and with network access
    // switched off.
    xmlDocPtr tree = xmlReadMemory(bytes.constData(), int(bytes.size()), "doc.xml", "UTF-8", XML_PARSE_NONET);
    QStringList names;
    if (compiled && tree) {
        SchemaElementCompletion* records[64] = {};
        // libxml2 lets a document stand as a parent node, which is how the document level is asked
        // for.
        const xmlNodePtr parent = documentLevel ? reinterpret_cast<xmlNodePtr>(tree) : xmlDocGetRootElement(tree);
        const int count = SchemaCompletions::elementCompletions(compiled, parent, nullptr, 0, records, 64);
        // The loop is bounded by the array's 64 places as well as by the count that was returned.
        for (int i = 0; i < count && i < 64; ++i) {
            // Records of type 0 add no name, but they are released like the others.
            if (records[i]->type != 0)
                names.append(QString::fromUtf8(reinterpret_cast<const char*>(records[i]->name)));
            SchemaCompletions::freeElementCompletion(records[i]);
        }
    }
    xmlFreeDoc(tree);
    return names;
}

class DefinitionWalkCompletions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library must be set up before the schema file is parsed.
        GrammarTest::setUpXMLLibrary();
        m_schema = std::make_shared<Schema>(GrammarTest::parsedFile(GrammarTest::fixture("walk.xsd")), nullptr);
    }

    // The walk at the end of the root element's content (or at document level, before the
    // root element).
    QVXMLDefinitionWalkCompletions::Completions walk(const QString& text, bool documentLevel,
                                                    bool selfClosing = false)
    {
        // The member keeps the parsed tree alive after the walk returns; the next walk replaces
        // it.
        m_document = GrammarTest::parsedDocument(text);
        const auto root = m_document->rootElement();
        const QVXMLNodePtr node = documentLevel ? QVXMLNodePtr(m_document) : QVXMLNodePtr(root);
        // The last "</" begins the root's end tag: in <book id='b'></book> that is offset 13. A
        // root written as <book id='b'/> has no such tag, so that form serves only the document
        // level, where the location is 0.
        const quint64 location = documentLevel ? 0 : quint64(text.lastIndexOf("</"));
        QVXMLDefinitionWalkCompletions walker(m_schema, node, documentLevel ? nullptr : root, location);
        return walker.elementCompletions(selfClosing);
    }

    std::shared_ptr<Schema> m_schema;
    QVXMLRef<QVXMLDocument> m_document;
};

TEST_F(DefinitionWalkCompletions, SameElementNamesAsTheCompiledSchema)
{
    if (!SchemaCompletions::isAvailable())
        GTEST_SKIP() << SchemaCompletions::unavailabilityReason().toStdString();
    // The white space and the comment in the second case do not change what may follow title. An
    // author may be repeated, but once one stands, subtitle is no longer offered.
    const struct {
        const char* text;
        bool documentLevel;
        QStringList names;
    } cases[] = {
        {"<book id='b'></book>", false, {"title"}},
        {"<book id='b'>\n  <title/>\n  <!-- c -->\n</book>", false, {"subtitle", "author"}},
        {"<book id='b'><title/><author/></book>", false, {"author", "chapter", "part"}},
        {"<book id='b'><title/><subtitle/><author/><author/></book>", false, {"author", "chapter", "part"}},
        {"<book id='b'/>", true, {"book", "chapter", "part"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList walked = elementNamesOf(walk(c.text, c.documentLevel));
        // The walk's own order is checked here. The comparison with the compiled schema sorts both
        // lists, so there only the names count.
        EXPECT_EQ(walked, c.names);
        QStringList compiled = compiledNames(*m_schema, c.text, c.documentLevel);
        QStringList sortedWalk = walked;
        compiled.sort();
        sortedWalk.sort();
        EXPECT_EQ(sortedWalk, compiled);
    }
}

TEST_F(DefinitionWalkCompletions, TemplatesCarryRequiredAttributesOnly)
{
    // Self-closing items are asked for here, while the document level below uses the default and
    // gets an end tag. A chapter also has a label attribute, which is optional and so is missing
    // from its template.
    const auto completions = walk("<book id='b'><title/><author/></book>", false, true);
    ASSERT_EQ(completions.size(), 3u);
    EXPECT_EQ(completions[0]->string(), "<author/>");
    EXPECT_EQ(completions[1]->string(), "<chapter n=\"\"/>");
    const auto documentLevel = walk("<book id='b'/>", true);
    ASSERT_FALSE(documentLevel.empty());
    EXPECT_EQ(documentLevel[0]->string(), "<book id=\"\"></book>");
}

TEST_F(DefinitionWalkCompletions, ChildBreakingARequiredDeclarationEndsItsLevel)
{
    // The content starts with subtitle where title is required, so the walk offers nothing at all,
    // not even the missing title.
    EXPECT_TRUE(walk("<book id='b'><subtitle/></book>", false).empty());
}

TEST_F(DefinitionWalkCompletions, OccurrenceBoundsAndAttributeLists)
{
    const auto author = m_schema->definitionForGlobalElementWithLocalNameURI("book", std::nullopt);
    ASSERT_TRUE(author);
    // A global element declaration has no minimum of its own, so the parent's 7 comes back
    // unchanged.
    EXPECT_EQ(QVXMLDefinitionWalkCompletions::minOccursForDefinitionParentMinOccurs(author, 7), 7);
    // The part before the bar is the name and the part after it the URI; without a bar there is no
    // URI.
    EXPECT_EQ(QVXMLDefinitionWalkCompletions::nameFromWeirdQName("lang|http://x"), "lang");
    EXPECT_EQ(QVXMLDefinitionWalkCompletions::URIFromWeirdQName("lang|http://x"), QString("http://x"));
    EXPECT_EQ(QVXMLDefinitionWalkCompletions::URIFromWeirdQName("lang"), std::nullopt);
    // The attribute lists are checked only where schema completions are available; the checks
    // above count either way.
    if (!SchemaCompletions::isAvailable())
        return;
    EXPECT_EQ(m_schema->attributesForGlobalElementWithLocalNameURIIncludeOptional("book", std::nullopt, false),
              QStringList{"id"});
    const auto all = m_schema->attributesForGlobalElementWithLocalNameURIIncludeOptional("chapter", std::nullopt, true);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->contains("n") && all->contains("label"));
    // An unknown element gives no value, which differs from an empty list of attributes.
    EXPECT_EQ(m_schema->attributesForGlobalElementWithLocalNameURIIncludeOptional("nothing", std::nullopt, true),
              std::nullopt);
}

}  // namespace
