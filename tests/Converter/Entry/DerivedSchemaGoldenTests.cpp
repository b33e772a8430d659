// Golden derived schemas: small instance documents through the converter's entry points, the
// written documents compared with tests/data/converter/derived (set QUORVEL_UPDATE_GOLDEN=1 to
// rewrite them after a change that is meant, then review the difference). A result of one
// document is also compiled by libxml2 and must validate the instances it came from.
#include "Converter/Entry/TRSchemaConverter.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <gtest/gtest.h>

namespace derived_schema_golden_tests {

void expectGolden(const QString& name, const TRDerivedSchemas& documents)
{
    QString actual;
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        actual += "=== " + it.key() + "\n" + it.value();
    QuorvelTest::expectGoldenFile("converter/derived/" + name + ".txt", actual);
}

// The XML namespace's schema is answered from a local copy; nothing is fetched.
const char* const localXMLSchema = "/usr/share/xml/docbook/schema/xsd/5.0/xml.xsd";

xmlParserInputPtr localOnlyLoader(const char* url, const char*, xmlParserCtxtPtr context)
{
    if (url && QByteArray(url) == "http://www.w3.org/2001/xml.xsd" && QFile::exists(localXMLSchema))
        return xmlNewInputFromFile(context, localXMLSchema);
    return nullptr;
}

struct LoaderScope {
    LoaderScope() : previous(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(localOnlyLoader); }
    ~LoaderScope() { xmlSetExternalEntityLoader(previous); }
    xmlExternalEntityLoader previous;
};

void collectError(void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    static_cast<QString*>(context)->append(QString::vasprintf(format, arguments));
    va_end(arguments);
}

// Empty when the schema compiles and every instance validates; else libxml2's messages.
QString validate(const QString& schemaText, const QStringList& instances)
{
    LoaderScope loader;
    QString errors;
    const QByteArray schemaBytes = schemaText.toUtf8();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(schemaBytes.constData(), int(schemaBytes.size()));
    xmlSchemaSetParserErrors(parser, collectError, collectError, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        return "schema: " + errors;
    for (const QString& instance : instances) {
        const QByteArray bytes = instance.toUtf8();
        xmlDocPtr document =
            xmlReadMemory(bytes.constData(), int(bytes.size()), "instance.xml", nullptr, XML_PARSE_NONET);
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidErrors(validator, collectError, collectError, &errors);
        if (!document || xmlSchemaValidateDoc(validator, document) != 0)
            errors += "instance did not validate: " + instance + "\n";
        xmlSchemaFreeValidCtxt(validator);
        xmlFreeDoc(document);
    }
    xmlSchemaFree(schema);
    return errors;
}

struct Case {
    const char* name;
    QStringList documents;
};

// Several documents go through files, one through the text entry point.
std::optional<TRDerivedSchemas> derive(const Case& c, QTemporaryDir& folder)
{
    if (c.documents.size() == 1) {
        return TRSchemaConverter::deriveW3CXMLSchemaForXMLTextWithXSDFilenameErrorReporter(
            c.documents.first(), "QuorvelDerivedSchema.xsd", nullptr);
    }
    std::vector<platform::URL> urls;
    for (int i = 0; i < c.documents.size(); ++i) {
        const QString path = folder.filePath(QString("doc%1.xml").arg(i + 1));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return std::nullopt;
        file.write(c.documents[i].toUtf8());
        file.close();
        urls.push_back(platform::URL::fileURLWithPath(path));
    }
    return TRSchemaConverter::deriveW3CXMLSchemaForXMLAtURLsWithXSDFilenameErrorReporter(urls, "Derived.xsd", nullptr);
}

TEST(DerivedSchemaGolden, SmallInstances)
{
    const Case cases[] = {
        {"attributes", {"<list><item id='1' note='a'/><item id='2'/><item id='x3' note='b'/><end/></list>"}},
        {"mixed", {"<p>Hello <b>big</b> world <i>x</i><b>again</b></p>"}},
        {"recursion", {"<tree><node name='a'><node name='b'><node name='c'/></node></node><leaf/></tree>"}},
        {"repeats",
         {"<table><row><cell>1 2</cell><cell>3</cell></row><row/><row><cell>4</cell><cell>5</cell>"
          "<note>n</note></row></table>"}},
        {"default-namespace", {"<doc xmlns='urn:d'><a>1</a><a>2.5</a><b x='y'/><b/></doc>"}},
        {"xml-lang", {"<doc xml:lang='en'><p xml:lang='de'>x</p><p>y</p></doc>"}},
        {"namespaces",
         {"<r:doc xmlns:r='urn:r' xmlns:m='urn:m' xml:lang='en'><r:item m:id='1' xml:lang='de'>x</r:item>"
          "<r:item m:id='2'/><m:meta>t</m:meta></r:doc>"}},
        // b:p is optional on e1 and required on e2, with different types: two proxy groups.
        {"moved-attribute", {"<r xmlns:b='urn:b'><e1 b:p='1'/><e1/><e2 b:p='x'/></r>"}},
        {"several-documents", {"<a><x/><x/></a>", "<a><y k='1'/></a>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const auto documents = derive(c, folder);
        ASSERT_TRUE(documents);
        expectGolden(c.name, *documents);
        if (documents->size() == 1) {
            EXPECT_EQ(validate(documents->first(), c.documents), "");
        }
    }
}

}  // namespace derived_schema_golden_tests
