// Schema parser contexts over texts in memory with a URL: relative includes resolve against
// it, errors reach the caller's handler, and the document outlives the parser.
#include "platform/libxml/SchemaParser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <libxml/schemasInternals.h>

namespace {

using platform::libxml::SchemaParser;

// The declaration names ISO-8859-1, but the bytes C3 A9 are é in UTF-8: a parser that obeyed the
// declaration would read two characters, Ã©. The root element refers to inc, which the included
// file declares, so the schema compiles only if parts/inc.xsd is found.
const QByteArray mainSchema =
    "<?xml version='1.0' encoding='ISO-8859-1'?>"
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
    "<xs:annotation><xs:documentation>d\xc3\xa9</xs:documentation></xs:annotation>"
    "<xs:include schemaLocation='parts/inc.xsd'/>"
    "<xs:element name='root'><xs:complexType><xs:sequence><xs:element ref='inc'/></xs:sequence>"
    "</xs:complexType></xs:element></xs:schema>";

void errorCounter(void* counter, xmlErrorPtr)
{
    ++*static_cast<int*>(counter);
}

// libxml2 returns 0 for a valid document, a positive code for an invalid one and -1 when the call
// itself fails, so false also covers an instance that did not parse. The schema stays the
// caller's.
bool isValid(xmlSchemaPtr schema, const char* instance)
{
    xmlDocPtr document = xmlReadMemory(instance, int(strlen(instance)), "i.xml", nullptr, 0);
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(schema);
    // The empty handler keeps expected complaints off stderr.
    xmlSchemaSetValidStructuredErrors(validation, [](void*, xmlErrorPtr) {}, nullptr);
    const int result = xmlSchemaValidateDoc(validation, document);
    xmlSchemaFreeValidCtxt(validation);
    xmlFreeDoc(document);
    return result == 0;
}

class SchemaParserTest : public ::testing::Test {
protected:
    // Only the included file goes to disk; the main schema exists in memory alone. The QFile
    // flushes and closes as this method returns.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("parts")));
        QFile include(folder.filePath(QStringLiteral("parts/inc.xsd")));
        ASSERT_TRUE(include.open(QIODevice::WriteOnly));
        include.write("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                      "<xs:element name='inc' type='xs:string'/></xs:schema>");
    }
    QString mainURL() const { return QUrl::fromLocalFile(folder.filePath(QStringLiteral("main.xsd"))).toString(); }

    QTemporaryDir folder;
};

TEST_F(SchemaParserTest, IncludesResolveAgainstTheURLAndTheDocumentOutlivesTheParser)
{
    // Both outlive the inner block: the schema must survive the parser, and the handler writes
    // through the address of errors.
    std::shared_ptr<xmlSchema> schema;
    int errors = 0;
    {
        // The size counts a terminating NUL, as callers pass it.
        SchemaParser parser(mainSchema.constData(), int(mainSchema.size()) + 1, mainURL(), errorCounter, &errors);
        ASSERT_TRUE(parser.context());
        schema = parser.parse();
    }
    ASSERT_TRUE(schema);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(isValid(schema.get(), "<root><inc>x</inc></root>"));
    EXPECT_FALSE(isValid(schema.get(), "<root/>"));
    // The compiled schema points into its document, still alive (and read as UTF-8).
    ASSERT_TRUE(schema->doc);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(schema->doc->URL)), mainURL());
    // With no white space between the tags, the root's first child is the annotation. The returned
    // string is a copy that must be freed.
    xmlChar* documentation = xmlNodeGetContent(xmlDocGetRootElement(schema->doc)->children);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(documentation)), QStringLiteral("dé"));
    xmlFree(documentation);
}

TEST_F(SchemaParserTest, WithoutURLTheIncludeIsNotFound)
{
    int errors = 0;
    // This size leaves the NUL out, so both ways of counting are covered.
    SchemaParser parser(mainSchema.constData(), int(mainSchema.size()), QString(), errorCounter, &errors);
    EXPECT_FALSE(parser.parse());
    EXPECT_GT(errors, 0);
}

TEST_F(SchemaParserTest, UnreadableTextReportsAndMakesNoContext)
{
    int errors = 0;
    // The root is never closed, so parse() is called with no context and must give null.
    const QByteArray broken = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    SchemaParser parser(broken.constData(), int(broken.size()), mainURL(), errorCounter, &errors);
    EXPECT_FALSE(parser.context());
    EXPECT_FALSE(parser.parse());
    EXPECT_GT(errors, 0);
}

}  // namespace
