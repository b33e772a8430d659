// External resources: the process-wide entity loader over the resource cache, external DTDs
// and entities named by a document, the supplemental DTD, and include targets noted for
// include processing. Fixtures in tests/data/parser; nothing leaves 127.0.0.1 (a closed port
// stands for a server that is not reachable).
#include "ParserTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParserLibXML.h"
#include "common/TestEnvironment.h"
#include "platform/libxml/EntityLoader.h"
#include "platform/libxml/ParserContext.h"

#include <gtest/gtest.h>

#include <libxml/parserInternals.h>

namespace {

using ParserTest::dump;
using ParserTest::problems;
using platform::URL;

const QString Unreachable = QStringLiteral("http://127.0.0.1:9/");

// The name may lead into a subdirectory, as modules/module.ent does. Nothing here checks that the
// file exists, so a name can also serve as a base URL or stand for a missing file.
URL fixtureURL(const QString& name)
{
    return URL::fileURLWithPath(QuorvelTest::dataPath(QStringLiteral("parser/") + name));
}

class ExternalResources : public ::testing::Test {
protected:
    // The cache is given the shared catalog so that public identifiers can be mapped. The default
    // catalog is not registered here; the test that needs a mapping adds it.
    void SetUp() override
    {
        QVParser::initialize();
        QVExternalEntityLoader::install();
        QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    }
    void TearDown() override { platform::libxml::EntityLoader::install(nullptr); }

    // Reads the text as XML without detection, at the given URL, which is the base of relative
    // identifiers. Options of 0 leave include processing off. The returned Parse owns the parser,
    // so parser and document last as long as the caller keeps it.
    static ParserTest::Parse parseAt(const QString& text, const URL& url, quint64 options = 0)
    {
        ParserTest::Parse p{QVParser::create(nullptr, url, 0, nullptr)};
        const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
        p.parser->parseAsDocumentKindOptions(text, &kind, options);
        return p;
    }
};

// The bytes an input holds.
QByteArray contentOf(xmlParserInputPtr input)
{
    // Copies from the read position to the end, not from the start of the buffer, so that what has
    // already been passed over is left out. The copy outlives the input, which the tests free.
    return QByteArray(reinterpret_cast<const char*>(input->cur), int(input->end - input->cur));
}

TEST_F(ExternalResources, TheLoaderReadsThroughTheCacheWithoutBlocking)
{
    const auto reader = platform::libxml::ParserContext::createReader();
    xmlParserCtxtPtr context = reader->context();
    const QByteArray base = fixtureURL(QStringLiteral("external.dtd")).absoluteString().toUtf8();

    // A relative identifier resolves against the base; the input knows where it came from
    // and holds the text as UTF-8 without its text declaration.
    xmlParserInputPtr input = external_entity_loader("modules/module.ent", base.constData(), nullptr, context);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(platform::libxml::EntityLoader::absoluteURL(input),
              fixtureURL(QStringLiteral("modules/module.ent")).absoluteString());
    EXPECT_EQ(contentOf(input), QByteArray("\n<!ENTITY mod \"from a module \xc3\xa9\">\n"));
    // The input was not pushed onto the context, so nothing else frees it.
    xmlFreeInputStream(input);

    // A public identifier the catalog maps.
    QVCatalog::sharedCatalog()->addMappingFromPublicIDToURL(QStringLiteral("-//Quorvel//Chapter//EN"),
                                                            fixtureURL(QStringLiteral("chapter.ent")));
    // With neither system identifier nor base, the catalog's mapping is the one way to the file.
    // It has to be added before the call, and the test leaves it in the shared catalog.
    input = external_entity_loader(nullptr, nullptr, "-//Quorvel//Chapter//EN", context);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(contentOf(input), QByteArray("<p>chapter \xc3\xa9</p>"));
    xmlFreeInputStream(input);

    // Nothing: an empty text, a relative identifier without a base (an empty base is none),
    // a remote resource that is not cached yet.
    EXPECT_EQ(external_entity_loader("empty.ent", base.constData(), nullptr, context), nullptr);
    EXPECT_EQ(external_entity_loader("modules/module.ent", "", nullptr, context), nullptr);
    EXPECT_EQ(external_entity_loader("modules/module.ent", nullptr, nullptr, context), nullptr);
    const QByteArray remote = (Unreachable + QStringLiteral("loader.dtd")).toUtf8();
    EXPECT_EQ(external_entity_loader(remote.constData(), nullptr, nullptr, context), nullptr);
}

TEST_F(ExternalResources, AnExternalDTDBecomesTheDocumentsDTD)
{
    const URL documentURL = fixtureURL(QStringLiteral("document.xml"));
    // The internal subset starts after 38 characters and the doctype is 57 long, so r begins at 58
    // after the line break. The three references and two bars make one text node: 5 + 1 + 5 + 1 +
    // 5 gives the length 17 at 61, the extent in the source and not that of the expanded text.
    const ParserTest::Parse p =
        parseAt(QStringLiteral("<!DOCTYPE r PUBLIC \"\" \"external.dtd\" [<!ENTITY own \"o\">]>\n<r>&ext;|&mod;|&own;</r>"),
                documentURL);
    EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
    const QVXMLRef<QVXMLDTD> DTD = p.document()->DTD();
    ASSERT_NE(DTD, nullptr);
    EXPECT_EQ(DTD->publicID(), QString(""));
    EXPECT_EQ(DTD->systemID(), fixtureURL(QStringLiteral("external.dtd")).absoluteString());
    // The external DTD's nodes first, without ranges (they are in another file), then the
    // internal subset's. An external entity's node holds the text fetched for it.
    EXPECT_EQ(dump(*p.document()),
              (QStringList{"dtd r {0,57}", "  comment ' A DTD that pulls in a module through a parameter entity. ' {-}",
                           "  entity ext 'from the external DTD' {-}",
                           "  entity module '\\n<!ENTITY mod \"from a module é\">\\n' {-}",
                           "  entity mod 'from a module é' {-}", "  entity own 'o' {38,17}",
                           "element r {58,24} open {58,3} close {78,4}",
                           "  text 'from the external DTD|from a module é|o' {61,17}"}));
}

TEST_F(ExternalResources, AnExternalParsedEntityIsExpandedFromItsText)
{
    // The element p comes out of the reference, so its range is the reference's: 4 characters at
    // 51. Its end tag has no source of its own and gets length 0 at the same place, and the text
    // inside has no range at all.
    const ParserTest::Parse p = parseAt(
        QStringLiteral("<!DOCTYPE r [<!ENTITY ch SYSTEM \"chapter.ent\">]><r>&ch;</r>"), fixtureURL(QStringLiteral("d.xml")));
    EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
    EXPECT_EQ(dump(*p.document()),
              (QStringList{"dtd r {0,48}", "  entity ch '<p>chapter é</p>' {13,33}",
                           "element r {48,11} open {48,3} close {55,4}",
                           "  element p {51,4} open {51,4} close {51,0}", "    text 'chapter é' {-}"}));
}

TEST_F(ExternalResources, DTDsThatCannotBeReadAreProblemsOrWaitForTheCache)
{
    // A problem list of just "DTD Error" stands for a message whose wording is left open; a full
    // message is compared as it is, and an empty list means that no problem may be reported.
    const struct {
        const char* name;
        QString text;
        URL url;
        QStringList problems;
    } cases[] = {
        {"relative system identifier in an untitled text",
         QStringLiteral("<!DOCTYPE r SYSTEM \"external.dtd\"><r/>"), URL(),
         {"DTD Error -1:-1 Invalid System ID \"external.dtd\""}},
        {"a document from the web never reads local files",
         QStringLiteral("<!DOCTYPE r SYSTEM \"%1\"><r/>").arg(fixtureURL(QStringLiteral("external.dtd")).absoluteString()),
         URL::URLWithString(Unreachable + QStringLiteral("web.xml")), {"DTD Error"}},
        {"a missing file", QStringLiteral("<!DOCTYPE r SYSTEM \"missing.dtd\"><r/>"),
         fixtureURL(QStringLiteral("d.xml")), {"DTD Error"}},
        {"a remote DTD not cached yet is no problem",
         QStringLiteral("<!DOCTYPE r SYSTEM \"%1\"><r/>").arg(Unreachable + QStringLiteral("remote.dtd")), URL(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParserTest::Parse p = parseAt(c.text, c.url);
        QStringList found = problems(p.parser->parseError());
        // Cuts the first message to its first two words. If there was none, the result is a list
        // with one empty string, which still differs from the expected one.
        if (c.problems.value(0) == QLatin1String("DTD Error"))
            found = QStringList{found.value(0).section(u' ', 0, 1)};
        EXPECT_EQ(found, c.problems);
        // However the load ended, the document has a DTD node with the name from the doctype and
        // no declarations.
        ASSERT_NE(p.document()->DTD(), nullptr);
        EXPECT_EQ(p.document()->DTD()->childCount(), 0u);
        EXPECT_EQ(p.document()->DTD()->name(), QStringLiteral("r"));
    }
}

TEST_F(ExternalResources, TheSupplementalDTDDeclaresEntitiesTheTextDoesNot)
{
    const ParserTest::Parse declarations =
        ParserTest::parse(QStringLiteral("<!ENTITY sup \"supplied\">"), QVXMLDocumentKindDTD);
    ASSERT_NE(declarations.document()->DTD(), nullptr);

    // Created here instead of through parseAt, since the supplemental DTD has to be set before
    // parsing starts.
    const std::unique_ptr<QVParser> parser = QVParser::create(nullptr, URL(), 0, nullptr);
    parser->setSupplementalDTD(declarations.document()->DTD());
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(QStringLiteral("<dummy>a &sup;</dummy>"), &kind, 0);
    EXPECT_TRUE(parser->parseError().isNull()) << problems(parser->parseError()).join(u'\n').toStdString();
    // The dump has no DTD line: the supplemental DTD supplies entities without becoming part of
    // the document. The text's range is 7 characters from 7 on, "a " and the reference of 5.
    EXPECT_EQ(dump(*parser->document()),
              (QStringList{"element dummy {0,22} open {0,7} close {14,8}", "  text 'a supplied' {7,7}"}));
}

TEST_F(ExternalResources, IncludeTargetsAreNotedOrReported)
{
    const QString xinclude = QStringLiteral("<r xmlns:xi=\"http://www.w3.org/2001/XInclude\">\n"
                                            "  <xi:include href=\"missing.xml\"/>\n</r>");
    const URL url = fixtureURL(QStringLiteral("d.xml"));

    // A target that cannot be had is a problem at its location attribute when include
    // processing is asked for, and is silent otherwise; either way it is not noted.
    ParserTest::Parse p = parseAt(xinclude, url, QVParseOptionXInclude);
    EXPECT_EQ(problems(p.parser->parseError()).value(0).section(u' ', 0, 2), QStringLiteral("Include Error 2:15"));
    EXPECT_TRUE(static_cast<QVParserLibXML&>(*p.parser).includes().empty());
    p = parseAt(xinclude, url);
    EXPECT_TRUE(p.parser->parseError().isNull());

    // A schema import whose prefix is declared on an ancestor.
    p = parseAt(QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                               "<xs:import namespace=\"urn:x\" schemaLocation=\"imported.xsd\"/>"
                               "<xs:element name=\"import\"/></xs:schema>"),
                url, QVParseOptionSchemaImport);
    EXPECT_TRUE(p.parser->parseError().isNull());
    // A reference into the parser that p owns: p must not be assigned again while it is used.
    const auto& includes = static_cast<QVParserLibXML&>(*p.parser).includes();
    // One entry, although the schema also has an element whose name attribute is import: the
    // element's own name counts, not that value.
    ASSERT_EQ(includes.size(), 1u);
    EXPECT_EQ(includes.front()->name(), QStringLiteral("xs:import"));
}

}  // namespace
