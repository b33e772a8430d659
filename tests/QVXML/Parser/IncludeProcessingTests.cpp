// Include and import processing after the parse: the schema documents reached through
// include, import and redefine, each parsed once per chain (cycles included), the problems of
// a target at its include element, targets still loading, XInclude targets and loops.
// Fixtures in tests/data/parser/includes; nothing leaves 127.0.0.1.
#include "ParserTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParserLibXML.h"
#include "common/TestEnvironment.h"
#include "platform/libxml/EntityLoader.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using ParserTest::problems;
using platform::URL;

constexpr quint64 SchemaOptions = QVParseOptionSchemaInclude | QVParseOptionSchemaImport | QVParseOptionSchemaRedefine;

URL fixtureURL(const QString& name)
{
    return URL::fileURLWithPath(QuorvelTest::dataPath(QStringLiteral("parser/includes/") + name));
}

QString fixtureText(const QString& name)
{
    QFile file(fixtureURL(name).path());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList URLStrings(const QSet<URL>& URLs)
{
    QStringList strings;
    for (const URL& url : URLs)
        strings << url.absoluteString();
    return sorted(strings);
}

class IncludeProcessing : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVParser::initialize();
        QVExternalEntityLoader::install();
        QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    }
    void TearDown() override { platform::libxml::EntityLoader::install(nullptr); }

    static std::unique_ptr<QVParser> parseAt(const QString& text, const URL& url, quint64 options)
    {
        std::unique_ptr<QVParser> parser = QVParser::create(nullptr, url, 0, nullptr);
        const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
        parser->parseAsDocumentKindOptions(text, &kind, options);
        return parser;
    }
    static QString location(const QString& name) { return fixtureURL(name).absoluteString(); }
};

TEST_F(IncludeProcessing, SchemasReachedDirectlyOrNotAreCollectedAndParsedOncePerChain)
{
    // a imports b and includes itself; b includes c and imports a; c redefines b.
    const std::unique_ptr<QVParser> parser = parseAt(fixtureText("a.xsd"), fixtureURL("a.xsd"), SchemaOptions);
    EXPECT_TRUE(parser->parseError().isNull()) << problems(parser->parseError()).join(u'\n').toStdString();
    EXPECT_EQ(sorted(parser->subschemas().keys()), (QStringList{location("b.xsd"), location("c.xsd")}));
    EXPECT_EQ(parser->subschemas().value(location("c.xsd")), fixtureText("c.xsd"));
    EXPECT_EQ(URLStrings(parser->subschemaURLs()), (QStringList{location("b.xsd"), location("c.xsd")}));
    // One parse each for b and c; a and the way back to b are cycles.
    EXPECT_EQ(sorted(parser->ignoredIncludeSchemaLocations()->values()),
              (QStringList{"(no namespace) " + location("c.xsd"), "urn:b " + location("b.xsd")}));
    EXPECT_EQ(static_cast<QVParserLibXML&>(*parser).subschemaURIs(), (QStringList{"urn:b", "urn:a"}));
    EXPECT_EQ(parser->document()->includes(), QVariantMap());

    // The same schema imported twice under one namespace is parsed once, under another again
    // (b's import of a is no cycle here: this chain began elsewhere).
    const QString twice = QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                         "<xs:import namespace=\"urn:b\" schemaLocation=\"b.xsd\"/>"
                                         "<xs:import namespace=\"urn:b\" schemaLocation=\"b.xsd\"/>"
                                         "<xs:import namespace=\"urn:other\" schemaLocation=\"b.xsd\"/></xs:schema>");
    const std::unique_ptr<QVParser> imports = parseAt(twice, fixtureURL("twice.xsd"), SchemaOptions);
    EXPECT_TRUE(imports->parseError().isNull()) << problems(imports->parseError()).join(u'\n').toStdString();
    EXPECT_EQ(sorted(imports->ignoredIncludeSchemaLocations()->values()),
              (QStringList{"(no namespace) " + location("c.xsd"), "urn:a " + location("a.xsd"),
                           "urn:b " + location("b.xsd"), "urn:other " + location("b.xsd")}));
}

TEST_F(IncludeProcessing, LocationsAndNamespacesAreTheAttributesValues)
{
    // References in the attributes are replaced before the target is looked for.
    const QString text = QStringLiteral("<!DOCTYPE xs:schema [<!ENTITY b \"b.xsd\">]>"
                                        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                        "<xs:import namespace=\"urn:b&amp;c\" schemaLocation=\"&b;\"/></xs:schema>");
    const std::unique_ptr<QVParser> parser = parseAt(text, fixtureURL("references.xsd"), SchemaOptions);
    EXPECT_TRUE(parser->parseError().isNull()) << problems(parser->parseError()).join(u'\n').toStdString();
    EXPECT_TRUE(parser->ignoredIncludeSchemaLocations()->values().contains("urn:b&c " + location("b.xsd")));
    EXPECT_TRUE(parser->subschemas().contains(location("b.xsd")));
}

TEST_F(IncludeProcessing, OnlyTheKindsTheOptionsAskForAreParsed)
{
    // Without options nothing happens, not even the document's includes dictionary.
    std::unique_ptr<QVParser> parser = parseAt(fixtureText("a.xsd"), fixtureURL("a.xsd"), 0);
    EXPECT_TRUE(parser->subschemas().isEmpty());
    EXPECT_FALSE(parser->document()->includes().has_value());
    EXPECT_TRUE(parser->ignoredIncludeSchemaLocations()->isEmpty());

    // Imports only: b is parsed, its include of c is not.
    parser = parseAt(fixtureText("a.xsd"), fixtureURL("a.xsd"), QVParseOptionSchemaImport);
    EXPECT_EQ(parser->subschemas().keys(), QStringList{location("b.xsd")});
}

TEST_F(IncludeProcessing, ATargetsProblemsAreReportedAtItsElement)
{
    const QString text = QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
                                        "  <xs:import namespace=\"urn:x\"\n"
                                        "             schemaLocation=\"broken.xsd\"/>\n"
                                        "  <xs:include schemaLocation=\"%1\"/>\n"
                                        "</xs:schema>")
                             .arg(QStringLiteral("http://127.0.0.1:9/remote.xsd"));
    const std::unique_ptr<QVParser> parser = parseAt(text, fixtureURL("main.xsd"), SchemaOptions);
    const QStringList found = problems(parser->parseError());
    ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
    // At the location attribute; the message is the target's own record (file and line).
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Import Error 3:14 "))) << found[0].toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("broken.xsd"))) << found[0].toStdString();
    // A broken target is not collected; one still loading is listed and parsed later.
    EXPECT_TRUE(parser->subschemas().isEmpty());
    EXPECT_EQ(URLStrings(parser->subschemaURLs()), QStringList{"http://127.0.0.1:9/remote.xsd"});
    EXPECT_EQ(parser->document()->rootElement()->childCount(), 2u);  // the document is whole
    // The failed download ends before the test does (refused at once; the wait is generous for
    // a loaded machine, where starting the loading thread under the sanitizers can be slow).
    EXPECT_TRUE(QuorvelTest::processEventsUntil(
        [] {
            platform::Error error;
            QVSURLCache::sharedURLCache()->cachedObjectForURL(
                URL::URLWithString(QStringLiteral("http://127.0.0.1:9/remote.xsd")), &error);
            return !error.isNull();
        },
        std::chrono::seconds(60)));
}

TEST_F(IncludeProcessing, XIncludeTargetsAreCheckedNotCollected)
{
    // part.xml is well-formed, broken.xml is not (and fine as text), self.xml is the document.
    const std::unique_ptr<QVParser> parser = parseAt(fixtureText("self.xml"), fixtureURL("self.xml"), QVParseOptionXInclude);
    const QStringList found = problems(parser->parseError());
    ASSERT_EQ(found.size(), 2) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Include Error 3:15 "))) << found[0].toStdString();
    EXPECT_EQ(found[1], "Include Error 5:15 Inclusion loop: " + location("self.xml") + " includes itself");
    EXPECT_TRUE(parser->subschemas().isEmpty());

    // A loop through another document is reported where it closes, and passed up.
    const std::unique_ptr<QVParser> loop = parseAt(fixtureText("loop1.xml"), fixtureURL("loop1.xml"), QVParseOptionXInclude);
    const QStringList loopProblems = problems(loop->parseError());
    ASSERT_EQ(loopProblems.size(), 1);
    EXPECT_TRUE(loopProblems[0].startsWith(QStringLiteral("Include Error 2:15 "))) << loopProblems[0].toStdString();
    EXPECT_TRUE(loopProblems[0].contains("Inclusion loop: " + location("loop1.xml"))) << loopProblems[0].toStdString();
}

}  // namespace
