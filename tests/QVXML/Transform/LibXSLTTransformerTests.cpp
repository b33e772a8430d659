/*
 * Runs stylesheets through the in-process libxslt transformer and compares the result text, the
 * accumulated error record and the log with exact expectations. stylesheet() wraps a body in a
 * common header, transform() runs it on an XML text and returns an Outcome, and Outcome::entries()
 * unpacks the record into texts with line and column. The fixture installs a process-wide entity
 * loader that works with the shared URL cache and catalog, so DTDs, imports and document() can be
 * tested without a network. That state is shared by the tests, so SetUp prepares it anew and
 * TearDown takes the loader out again.
 */
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"

#include "QVServices/PreferencesTestSupport.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "common/TestEnvironment.h"
#include "platform/libxml/EntityLoader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/globals.h>

#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

const QString DocBookHTML = QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl/html/docbook.xsl");

QString stylesheet(const QString& body, const QString& output = QStringLiteral("<xsl:output method=\"xml\"/>"))
{
    return QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
                          "    xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">\n")
         + output + QStringLiteral("\n") + body + QStringLiteral("\n</xsl:stylesheet>\n");
}

// The identity transformation copies attributes and nodes as they are, so any difference between
// input and result comes from the serialiser's indenting.
const QString Identity = stylesheet(
    QStringLiteral("<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates select=\"@*|node()\"/></xsl:copy>"
                   "</xsl:template>"),
    QStringLiteral("<xsl:output method=\"xml\" indent=\"yes\"/>"));

// Writes the whole text content of the root element into <out>, which makes it easy to see whether
// characters survived reading and writing.
const QString TextOfRoot =
    stylesheet(QStringLiteral("<xsl:template match=\"/\"><out><xsl:value-of select=\"/*\"/></out></xsl:template>"));

// One entry of an accumulated record: its text and where it is.
struct Entry {
    // A line or column of -1 means that the record holds no such position.
    QString text;
    qint64 line = -1;
    qint64 column = -1;
};

struct Outcome {
    bool ok = false;
    QString results;
    platform::Error error;

    // The single problems are errors nested in the user info of the outer one. An error without
    // that list, such as the null error of a quiet run, gives an empty vector.
    std::vector<Entry> entries() const
    {
        std::vector<Entry> found;
        for (const QVariant& single : error.userInfo.value(QVValidationErrorKeyErrors).toList()) {
            const auto e = single.value<platform::Error>();
            found.push_back({e.localizedDescription(), e.userInfo.value(QVValidationErrorKeyLine, -1).toLongLong(),
                             e.userInfo.value(QVValidationErrorKeyColumn, -1).toLongLong()});
        }
        return found;
    }
    QString allText() const { return error.localizedDescription(); }
};

// The names matter beyond the messages: relative addresses inside the texts are resolved against
// them, so tests that load further files pass full paths instead of the defaults. A new
// transformer is made for each call.
Outcome transform(const QString& xml, const QString& xsl, const QString& xmlName = QStringLiteral("in.xml"),
              const QString& xslName = QStringLiteral("style.xsl"))
{
    Outcome run;
    QVXSLTransformerLibXSLT transformer;
    run.ok = transformer.transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(xml, xmlName, xsl, xslName,
                                                                                &run.results, &run.error);
    return run;
}

// Gives a null string when the file cannot be opened. Otherwise the encoding utilities choose the
// encoding from the data, as no error or encoding is asked back.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
}

// The process-wide entity loader over the resource cache and the built-in catalog, as at launch.
class LibXSLTTransformer : public ::testing::Test {
protected:
    // The cache and the catalog are shared objects that outlive a test, and one test below empties
    // the catalog, so the connections and the default catalog are set up before each test.
    void SetUp() override
    {
        preferences = installPreferences();
        QVExternalEntityLoader::install();
        QVCatalogPreferences::registerDefaultCatalog(*preferences, true);
        QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
        QVSURLCache::sharedURLCache()->setEncodingUtils(QVSEncodingUtils::encodingUtils());
    }
    // The loader is global to the process; left installed, it would also serve tests outside this
    // fixture.
    void TearDown() override { platform::libxml::EntityLoader::install(nullptr); }

    std::shared_ptr<TestPreferences> preferences;
};

}  // namespace

TEST_F(LibXSLTTransformer, IndentsByFourBlanksAndRestoresTheSerialisationSettings)
{
    // The indent string is a libxml2 global that other serialising code reads too. Comparing the
    // two char pointers compares addresses, not text, so the very same pointer must be back after
    // the run.
    const char* const savedIndent = xmlTreeIndentString;
    const Outcome run = transform(QStringLiteral("<r><a><b>x</b></a><c/></r>"), Identity);
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.error.isNull()) << run.allText().toStdString();
    EXPECT_EQ(run.results,
              "<?xml version=\"1.0\"?>\n<r>\n    <a>\n        <b>x</b>\n    </a>\n    <c/>\n</r>\n");
    EXPECT_EQ(xmlTreeIndentString, savedIndent);
}

TEST_F(LibXSLTTransformer, ReadsTheTextWhateverItsDeclarationSays)
{
    const QString text = QStringLiteral("é € 😀 ü");
    // The text is already decoded when it is handed over, so the declared encoding no longer
    // describes it. Believing the declaration would spoil the characters or fail: ISO-8859-1, for
    // one, has neither the euro sign nor the emoji.
    for (const char* declared : {"UTF-8", "ISO-8859-1", "UTF-16", "windows-1252", "Shift_JIS"}) {
        SCOPED_TRACE(declared);
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<r>%2</r>")
                                .arg(QString::fromLatin1(declared), text);
        const Outcome run = transform(xml, TextOfRoot);
        EXPECT_TRUE(run.ok) << run.allText().toStdString();
        EXPECT_EQ(run.results, "<?xml version=\"1.0\"?>\n<out>" + text + "</out>\n");
    }
    // A byte-order mark in front changes nothing.
    EXPECT_EQ(transform(QChar(0xFEFF) + QStringLiteral("<r>é</r>"), TextOfRoot).results,
              "<?xml version=\"1.0\"?>\n<out>é</out>\n");
}

TEST_F(LibXSLTTransformer, DecodesTheResultFromItsOutputEncoding)
{
    // Characters that the output encoding lacks become decimal references: é is 233, € is 8364 and
    // 😀 is 128512. windows-1252 has the euro sign but not the emoji, so just the latter is escaped
    // there, while UTF-16 holds all three. An unknown encoding name stays in the declaration and
    // the text comes through whole.
    const struct {
        const char* encoding;
        const char* method;
        QString expected;
    } cases[] = {
        {"ISO-8859-1", "xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<out>café &#8364; &#128512;</out>\n"},
        {"windows-1252", "xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<out>café € &#128512;</out>\n"},
        {"UTF-16", "xml", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<out>café € 😀</out>\n"},
        {"US-ASCII", "xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<out>caf&#233; &#8364; &#128512;</out>\n"},
        {"ISO-8859-1", "text", "café &#8364; &#128512;"},  // libxml2 writes references even here
        {"no-such-encoding", "xml", "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n<out>café € 😀</out>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.method);
        // This is the template of TextOfRoot under another output element. With the text method
        // the <out> tags and the XML declaration disappear from the result.
        const QString xsl = stylesheet(
            QStringLiteral("<xsl:template match=\"/\"><out><xsl:value-of select=\"/*\"/></out></xsl:template>"),
            QStringLiteral("<xsl:output method=\"%1\" encoding=\"%2\"/>").arg(c.method, c.encoding));
        const Outcome run = transform(QStringLiteral("<r>café € 😀</r>"), xsl);
        EXPECT_EQ(run.results, c.expected);
    }
}

TEST_F(LibXSLTTransformer, FailuresAreRecordsWithTheirPlace)
{
    const QString nested = QStringLiteral("<r><a>1</a></r>");
    const struct {
        const char* name;
        QString xml;
        QString xsl;
        QString expected;  // in one entry
        qint64 line;
        qint64 column;
    } cases[] = {
        {"malformed XML", QStringLiteral("<r>\n  <a></r>"), TextOfRoot,
         "in.xml:2: parser error : Opening and ending tag mismatch: a line 2 and r\n  <a></r>\n         ^", 2, 10},
        {"malformed stylesheet", nested, QStringLiteral("<xsl:stylesheet>\n<xsl:template>"),
         "style.xsl:2: parser error : Premature end of data in tag template line 2", 2, 15},
        {"does not compile", nested,
         stylesheet(QStringLiteral("<xsl:template match=\"/\">\n<xsl:value-of/>\n</xsl:template>")),
         "compilation error: file style.xsl line 5 element value-of\nxsl:value-of : select is missing", 5, -1},
        {"runtime error", nested,
         stylesheet(QStringLiteral("<xsl:template match=\"/\">\n<out><xsl:value-of select=\"$nope\"/></out>\n"
                                   "</xsl:template>")),
         "runtime error: file style.xsl line 5 element value-of\nVariable 'nope' has not been declared.", 5, -1},
        {"unknown function", nested,
         stylesheet(QStringLiteral("<xsl:template match=\"/\">\n\n<out><xsl:apply-templates select=\"nosuch(1)\"/>"
                                   "</out>\n</xsl:template>")),
         "runtime error: file style.xsl line 6 element apply-templates\nFailed to evaluate the 'select' expression.", 6,
         -1},
        {"terminating message", nested,
         stylesheet(QStringLiteral("<xsl:template match=\"/\">\n<out/>\n\n<xsl:message terminate=\"yes\">stop "
                                   "é</xsl:message>\n</xsl:template>")),
         "stop é", 7, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = transform(c.xml, c.xsl);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.error.domain, QVErrorDomain);
        bool found = false;
        // One mistake can lead to several entries, so the others are skipped. Each entry that
        // contains the expected text must have the right place, and at least one has to exist.
        for (const Entry& entry : run.entries()) {
            if (!entry.text.contains(c.expected))
                continue;
            found = true;
            EXPECT_EQ(entry.line, c.line);
            EXPECT_EQ(entry.column, c.column);
        }
        EXPECT_TRUE(found) << run.allText().toStdString();
    }
}

TEST_F(LibXSLTTransformer, AMessageIsShownButDoesNotFailTheRun)
{
    const Outcome run = transform(QStringLiteral("<r/>"),
                              stylesheet(QStringLiteral("<xsl:template match=\"/\">\n<xsl:message>just saying "
                                                        "é</xsl:message><out/>\n</xsl:template>")));
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.results, "<?xml version=\"1.0\"?>\n<out/>\n");
    // A record that is not null does not mean failure: the message is entered with its line
    // although the run succeeds. Callers have to go by the return value.
    ASSERT_EQ(run.entries().size(), 1u);
    EXPECT_EQ(run.entries()[0].text, "just saying é");
    EXPECT_EQ(run.entries()[0].line, 5);
}

TEST_F(LibXSLTTransformer, ExtendsTheCallersRecordOrLogsWithoutOne)
{
    platform::Error error = QVXMLError::NSErrorWithDescriptionCode(QStringLiteral("earlier"), 0);
    // This puts a first entry into the record made above. The transformer must append to that
    // list, so the earlier problem stays at index 0 and the parse errors for the unclosed <r>
    // follow it.
    QVXMLError::XMLErrorWithKindFileLineColMessageError("Error", "a.xml", 1, 2, "earlier problem", &error);
    QString results;
    QVXSLTransformerLibXSLT transformer;
    EXPECT_FALSE(transformer.transformXMLTextXMLNameUsingXSLTextXSLNameResultsError("<r>", "in.xml", TextOfRoot,
                                                                                     "style.xsl", &results, &error));
    const auto entries = error.userInfo.value(QVValidationErrorKeyErrors).toList();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0].value<platform::Error>().localizedDescription(), "earlier problem");
    EXPECT_TRUE(results.isNull());

    LogCapture log;
    // Null is allowed for both the results and the error. With no record to extend, the same
    // failure must show up in the log.
    EXPECT_FALSE(transformer.transformXMLTextXMLNameUsingXSLTextXSLNameResultsError("<r>", "in.xml", TextOfRoot,
                                                                                     "style.xsl", nullptr, nullptr));
    EXPECT_TRUE(log.contains("parse_error:")) << LogCapture::lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains("error->ctxt->quorvelData is NULL!"));
}

TEST_F(LibXSLTTransformer, DTDsAndEntitiesLoadThroughTheEntityLoaderWithoutValidation)
{
    // The element <b> is not declared: the document is invalid, and that is no message.
    const QString xml = QStringLiteral("<!DOCTYPE r SYSTEM \"declared.dtd\">\n<r><a>&greeting;</a><b/></r>");
    // Both values come from the DTD and not from the document: kind is an attribute default and
    // greeting an entity. The result can be right only if the external subset was loaded.
    const QString xsl = stylesheet(QStringLiteral(
        "<xsl:template match=\"/\"><out kind=\"{r/a/@kind}\"><xsl:value-of select=\"r/a\"/></out></xsl:template>"));
    // The system identifier declared.dtd is relative, so the path given as the name of the
    // document decides where the DTD is looked for.
    const Outcome run = transform(xml, xsl, dataPath(QStringLiteral("xslt/document.xml")));
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.error.isNull()) << run.allText().toStdString();
    EXPECT_EQ(run.results, "<?xml version=\"1.0\"?>\n<out kind=\"defaulted\">hello from the DTD é</out>\n");

    // A DTD the loader cannot give is a warning in the record, and so is the entity it lacks;
    // the document still reads (its DOCTYPE names an external subset).
    const Outcome missing = transform(QStringLiteral("<!DOCTYPE r SYSTEM \"missing.dtd\">\n<r>&greeting;</r>"), xsl,
                                      dataPath(QStringLiteral("xslt/document.xml")));
    EXPECT_TRUE(missing.ok);
    const auto entries = missing.entries();
    // The order is fixed here too: the undefined entity comes first and the warning about the DTD
    // second. In the first text the caret stands after 13 blanks, the length of "<r>&greeting;".
    ASSERT_EQ(entries.size(), 2u) << missing.allText().toStdString();
    EXPECT_EQ(entries[0].text, dataPath(QStringLiteral("xslt/document.xml"))
                                   + ":2: parser error : Entity 'greeting' not defined\n<r>&greeting;</r>\n"
                                     "             ^");
    EXPECT_EQ(entries[0].line, 2);
    EXPECT_EQ(entries[1].text, "I/O warning : failed to load external entity \"missing.dtd\"");
}

TEST_F(LibXSLTTransformer, ImportsAndDocumentsLoadThroughTheCatalogAndTheCache)
{
    // The import names a web address (where nothing answers) that the catalog maps to a file;
    // document() reads a Latin-1 file.
    QVCatalog::sharedCatalog()->addMappingFromURIToURL(
        QStringLiteral("http://127.0.0.1:9/xsl/imported.xsl"),
        platform::URL::fileURLWithPath(dataPath(QStringLiteral("xslt/imported.xsl"))));
    // The output element is left empty because xsl:import must come before all other children of
    // the stylesheet. words.xml is relative and resolves against the name of the stylesheet, not
    // of the input.
    const QString xsl =
        stylesheet(QStringLiteral("<xsl:import href=\"http://127.0.0.1:9/xsl/imported.xsl\"/>\n"
                                  "<xsl:template match=\"/\"><out><xsl:apply-templates select=\"r/a\"/>"
                                  "<xsl:value-of select=\"document('words.xml')/words/w\"/></out></xsl:template>"),
                   QString());
    const Outcome run = transform(QStringLiteral("<r><a>x</a></r>"), xsl, QStringLiteral("in.xml"),
                              dataPath(QStringLiteral("xslt/style.xsl")));
    EXPECT_TRUE(run.ok) << run.allText().toStdString();
    // The <imported> wrapper proves that the template of the mapped file was applied, and é in
    // café that the Latin-1 file was decoded by its own encoding.
    EXPECT_EQ(run.results, "<?xml version=\"1.0\"?>\n<out><imported>x</imported>café</out>\n");

    // Without the mapping the address is not fetched while the stylesheet compiles: the cache
    // starts the download and the import fails now.
    QVCatalog::sharedCatalog()->removeAllItems();
    // The stylesheet is unchanged, so the missing mapping alone makes the difference. The input
    // can be a bare <r/>, since the run fails before any template is applied.
    const Outcome unmapped = transform(QStringLiteral("<r/>"), xsl, QStringLiteral("in.xml"),
                                   dataPath(QStringLiteral("xslt/style.xsl")));
    EXPECT_FALSE(unmapped.ok);
    EXPECT_TRUE(unmapped.allText().contains("xsl:import : unable to load http://127.0.0.1:9/xsl/imported.xsl"))
        << unmapped.allText().toStdString();

    // Nor does libxml2's own loader go to the network when no entity loader is installed.
    platform::libxml::EntityLoader::install(nullptr);
    const Outcome withoutLoader = transform(QStringLiteral("<r/>"), xsl, QStringLiteral("in.xml"),
                                            dataPath(QStringLiteral("xslt/style.xsl")));
    EXPECT_FALSE(withoutLoader.ok);
    EXPECT_TRUE(withoutLoader.allText().contains("Attempt to load network entity http://127.0.0.1:9/xsl/imported.xsl"))
        << withoutLoader.allText().toStdString();
}

TEST_F(LibXSLTTransformer, TheStylesheetCannotWriteFiles)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("written.txt"));
    const QString made = folder.filePath(QStringLiteral("sub/written.txt"));
    // The first path lies in a folder that exists, the second in a subfolder that does not.
    // Refusing just the file would not be enough for the second, so the subfolder must not have
    // been created either.
    for (const QString& path : {target, made}) {
        SCOPED_TRACE(path.toStdString());
        // stylesheet() declares exsl as an extension prefix, so exsl:document is carried out as an
        // instruction and not copied to the result as a plain element.
        const Outcome run = transform(QStringLiteral("<r/>"),
                                  stylesheet(QStringLiteral("<xsl:template match=\"/\"><exsl:document href=\"%1\" "
                                                            "method=\"text\">secret</exsl:document><out/>"
                                                            "</xsl:template>")
                                                 .arg(path)));
        EXPECT_FALSE(run.ok);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("sub"))).exists());
        EXPECT_TRUE(run.allText().contains("denied")) << run.allText().toStdString();
    }
}

// Debian's DocBook XSL stylesheets over a DocBook 4.5 article whose DTD comes through the
// catalog: the same HTML as xsltproc makes of them.
TEST_F(LibXSLTTransformer, DocBookArticleAsXsltprocMakesIt)
{
    const QString article = dataPath(QStringLiteral("xslt/docbook-article.xml"));
    ASSERT_TRUE(QFile::exists(DocBookHTML)) << "docbook-xsl is not installed";
    QProcess xsltproc;
    // xsltproc reads both files from disk itself, and --nonet keeps it from fetching anything over
    // the network. It needs a local copy of whatever the article and the sheet refer to.
    xsltproc.start(QStringLiteral("xsltproc"), {QStringLiteral("--nonet"), DocBookHTML, article});
    ASSERT_TRUE(xsltproc.waitForFinished(120000));
    ASSERT_EQ(xsltproc.exitCode(), 0) << xsltproc.readAllStandardError().toStdString();
    const QString expected = QString::fromLatin1(xsltproc.readAllStandardOutput());  // the sheet writes ISO-8859-1

    // The transformer gets the texts together with their full paths; the sheet's many relative
    // includes resolve against the latter.
    const Outcome run = transform(readText(article), readText(DocBookHTML), article, DocBookHTML);
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.error.isNull()) << run.allText().toStdString();
    EXPECT_EQ(run.results, expected);
    // The curly quotes, U+201C and U+201D, are not in ISO-8859-1 and so appear as references 8220
    // and 8221, while é is written directly. The check also makes sure that the two equal results
    // hold real content from the article.
    EXPECT_TRUE(run.results.contains(QStringLiteral("Café &#8220;quoted&#8221;")));
}
