/*
 * Tests how texts, external DTDs and XSLT results pass through the installed parser callback into
 * model documents, and how a document finds schema locations in the shared catalog. The parser
 * tests save the current callback, install the fake one, call a model entry point, then check both
 * the result and the arguments the fake recorded. The callback and the catalog are shared state:
 * the callback is put back when a test ends, while the catalog mapping is left in place.
 */
#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLTreeBuilder.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "platform/xml/XMLDTD.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the parser library: the platform's parse, the model built over it, and an
// error for texts that contain "bad".
struct FakeParser {
    QVXMLDocumentKind kind = QVXMLDocumentKindDetect;
    quint64 options = 0;
    platform::URL url;

    // The callback captures a plain pointer to this object, so the fake must stay alive and in
    // place for as long as the callback is installed.
    QVXMLDocument::Parser install()
    {
        return [this](const QString& text, const platform::URL& from, QVXMLDocumentKind k, quint64 o,
                      platform::Error* error) -> QVXMLRef<QVXMLDocument> {
            kind = k;
            options = o;
            url = from;
            // Setting the error does not end the call: a document can still come back beside it,
            // which leaves the caller to drop or keep it.
            if (text.contains(QLatin1String("bad")))
                platform::setError(error, platform::errorWithDescription("D", 0, "bad text"));
            // A DTD's text has no root element, so its declarations are hung on an otherwise empty
            // document.
            if (k == QVXMLDocumentKindDTD) {
                auto document = QVXMLDocument::document();
                auto DTD = QVXMLTreeBuilder::DTDWithDeclarations(
                    platform::XMLRef<platform::XMLNode>(platform::XMLDTD::DTDWithDataError(text.toUtf8(), nullptr)));
                document->setDTD(DTD);
                QVXMLTreeBuilder::bindSubtreeToDocument(*document, nullptr);
                return document;
            }
            return ModelTest::parse(text.toUtf8().constData());
        };
    }
};

// Puts back the parser installed before the test (other tests in the process parse with it).
struct RestoreParser {
    // Read at construction, so this object must be declared before the test's first setParser
    // call.
    QVXMLDocument::Parser previous = QVXMLDocument::parser();
    ~RestoreParser() { QVXMLDocument::setParser(previous); }
};

}  // namespace

TEST(QVXMLParserSeam, ParsingATextThroughTheInstalledParser)
{
    const RestoreParser restore;
    platform::Error error;
    // With no parser installed, the call must answer no document and report an error.
    QVXMLDocument::setParser(nullptr);
    EXPECT_FALSE(QVXMLDocument::documentWithXMLStringOptionsError("<r/>", 0, &error));
    EXPECT_FALSE(error.isNull());

    FakeParser fake;
    QVXMLDocument::setParser(fake.install());
    error = platform::Error();
    EXPECT_TRUE(QVXMLDocument::documentWithXMLStringOptionsError("<r/>", QVXMLDocument::OptionXInclude | 0x2, &error));
    EXPECT_TRUE(error.isNull());
    // The fake starts with the Detect kind, so finding XML here shows that the call passed it.
    EXPECT_EQ(fake.kind, QVXMLDocumentKindXML);
    EXPECT_EQ(fake.options, QVXMLDocument::ParserOptionXInclude);  // no other bit reaches the parser

    // A text with errors gives no document, unless the caller asks for it anyway.
    EXPECT_FALSE(QVXMLDocument::documentWithXMLStringOptionsError("<bad/>", 0, &error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("bad text"));
    error = platform::Error();
    // The same text now gives both results at once, a document and the error.
    EXPECT_TRUE(QVXMLDocument::documentWithXMLStringOptionsError("<bad/>", QVXMLDocument::OptionKeepOnErrors, &error));
    EXPECT_FALSE(error.isNull());

    // A transformation's result is parsed into a model document of its own.
    auto document = ModelTest::parse("<r><s/></r>");
    // The source has one s element, so the output is an out element holding a copy of it.
    auto result = document->objectByApplyingXSLTStringArgumentsError(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><out><xsl:copy-of select='//s'/></out></xsl:template></xsl:stylesheet>",
        {}, &error);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rootElement()->name(), QStringLiteral("out"));
    // Locals go in reverse order, so the fake is destroyed before the previous parser returns;
    // clearing the callback first leaves none pointing at it.
    QVXMLDocument::setParser(nullptr);
}

TEST(QVXMLParserSeam, ExternalDTDsThroughTheResourceCache)
{
    const RestoreParser restore;
    QTemporaryDir folder;
    const QString path = folder.filePath("x.dtd");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!ELEMENT r ANY>\n<!ENTITY e 'v'>\n");
    // Closing flushes the buffered declarations, so the load below reads the whole file.
    file.close();

    FakeParser fake;
    QVXMLDocument::setParser(fake.install());
    platform::Error error;
    const platform::URL url = platform::URL::fileURLWithPath(path);
    auto DTD = QVXMLDTD::DTDWithContentsOfURLBlockIfURLNotCachedOptionsError(url, true, 0, &error);
    ASSERT_TRUE(DTD) << error.description().toStdString();
    EXPECT_EQ(fake.kind, QVXMLDocumentKindDTD);
    EXPECT_EQ(fake.url, url);
    EXPECT_EQ(DTD->entityDeclarationForName("e")->stringValue(), QStringLiteral("v"));
    EXPECT_EQ(DTD->entityDeclarationForName("e")->rootDocument(), nullptr);
    EXPECT_EQ(DTD->rootDocument(), nullptr);  // the parse's document is gone

    error = platform::Error();
    // This file was not created, and the fake reports errors just for texts with "bad", so the
    // error has to come from loading.
    EXPECT_FALSE(QVXMLDTD::DTDWithContentsOfURLBlockIfURLNotCachedOptionsError(
        platform::URL::fileURLWithPath(folder.filePath("missing.dtd")), true, 0, &error));
    EXPECT_FALSE(error.isNull());
    QVXMLDocument::setParser(nullptr);
}

TEST(QVXMLParserSeam, SchemaLocationsFromTheCatalog)
{
    // The mapping outlives this test, so other tests in the process should not expect this URI to
    // be unmapped.
    QVCatalog::sharedCatalog()->addMappingFromURIToURL("urn:mapped", platform::URL::URLWithString("file:///s/m.xsd"));
    auto document = ModelTest::parse("<r xmlns='urn:mapped' xmlns:o='urn:other'/>");
    EXPECT_EQ(document->schemaURLs().value("urn:mapped").absoluteString(), QStringLiteral("file:///s/m.xsd"));
    // A declared namespace without a mapping gets no entry at all, rather than one with an empty
    // URL.
    EXPECT_FALSE(document->schemaURLs().contains("urn:other"));
    EXPECT_TRUE(document->hasSchema());  // the root element's namespace has one
}
