// The parser over real documents: the XML the system installs under /usr/share/xml (the
// DocBook XSL stylesheets above all, with their DocBook, SVG, catalog and code-list files),
// each read as the editor reads a file. libxml2 reading the same bytes is the reference:
// where it finds the document well-formed, the parse has no problem either, the ranges of
// the nodes tile the text, and every name and value is libxml2's; where it finds problems,
// so does the parse.
//
// A deterministic sample keeps the run short: the files in path order, those of at most
// MaximumFileSize bytes, every n-th of them up to about SampleBytes in all.
#include "ParserTestSupport.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "platform/libxml/EntityLoader.h"
#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "platform/URL.h"
#include "platform/UTF8Text.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

constexpr qint64 MaximumFileSize = 128 * 1024;
constexpr qint64 SampleBytes = 512 * 1024;

const QString Root = QStringLiteral("/usr/share/xml");

QStringList sampledFiles()
{
    QStringList files;
    QSet<QString> seen;  // links to files already listed
    QDirIterator it(Root, {"*.xml", "*.xsl", "*.svg", "*.xsd", "*.rng"}, QDir::Files, QDirIterator::Subdirectories);
    qint64 total = 0;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.size() > MaximumFileSize || seen.contains(info.canonicalFilePath()))
            continue;
        seen.insert(info.canonicalFilePath());
        files << info.filePath();
        total += info.size();
    }
    files.sort();
    const qsizetype step = qMax<qint64>(1, (total + SampleBytes - 1) / SampleBytes);
    QStringList sample;
    for (qsizetype i = 0; i < files.size(); i += step)
        sample << files[i];
    return sample;
}

// XML's white space only: the model trims text of it, nothing else.
QString withoutLayout(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString escaped(QString value)
{
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

// --- The values of a tree, one line per item in document order -----------------------------
// "<name" per element, then "xmlns:p=uri" per namespace declaration and "@name=value" per
// attribute (source order each), "'text'" per text (without the white space at its two ends;
// none when nothing is left), "#cdata" for a CDATA section's, "!comment", "?target data".

void libxml2Values(const xmlNode* node, QStringList& lines)
{
    for (; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE: {
            const QString prefix = node->ns && node->ns->prefix ? platform::stringFromUTF8(node->ns->prefix) + u':' : QString();
            lines << u'<' + prefix + platform::stringFromUTF8(node->name);
            for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
                lines << (ns->prefix ? QStringLiteral("xmlns:") + platform::stringFromUTF8(ns->prefix) : QStringLiteral("xmlns"))
                             + u'=' + platform::stringFromUTF8(ns->href);
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
                xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
                const QString name = attribute->ns && attribute->ns->prefix
                    ? platform::stringFromUTF8(attribute->ns->prefix) + u':' + platform::stringFromUTF8(attribute->name)
                    : platform::stringFromUTF8(attribute->name);
                lines << u'@' + name + u'=' + escaped(platform::stringFromUTF8(value));
                xmlFree(value);
            }
            libxml2Values(node->children, lines);
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: {
            const QString text = escaped(withoutLayout(platform::stringFromUTF8(node->content)));
            if (!text.isEmpty())
                lines << (node->type == XML_CDATA_SECTION_NODE ? u'#' + text : u'\'' + text + u'\'');
            break;
        }
        case XML_COMMENT_NODE:
            lines << u'!' + escaped(platform::stringFromUTF8(node->content));
            break;
        case XML_PI_NODE:
            lines << u'?' + platform::stringFromUTF8(node->name) + u' ' + escaped(platform::stringFromUTF8(node->content));
            break;
        default:
            break;
        }
    }
}

void modelValues(const QVXMLNode& node, QStringList& lines)
{
    switch (node.kind()) {
    case QVXMLNodeKind::Element: {
        lines << u'<' + node.name();
        const auto& element = static_cast<const QVXMLElement&>(node);
        for (const QVXMLNodePtr& ns : element.namespaces().value_or(QVXMLNodeArray()))
            lines << (ns->name().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns->name()) + u'='
                         + ns->stringValue();
        for (const QVXMLNodePtr& attribute : element.attributes().value_or(QVXMLNodeArray()))
            lines << u'@' + attribute->name() + u'=' + escaped(attribute->stringValue());
        break;
    }
    case QVXMLNodeKind::Text: {
        const QString text = escaped(withoutLayout(node.stringValue()));
        if (!text.isEmpty())
            lines << (node.isCDATA() ? u'#' + text : u'\'' + text + u'\'');
        return;
    }
    case QVXMLNodeKind::Comment:
        lines << u'!' + escaped(node.stringValue());
        return;
    case QVXMLNodeKind::ProcessingInstruction:
        lines << u'?' + node.name() + u' ' + escaped(node.stringValue());
        return;
    default:
        break;
    }
    for (const QVXMLNodePtr& child : node.children().value_or(QVXMLNodeArray()))
        modelValues(*child, lines);
}

// --- libxml2's reading ----------------------------------------------------------------------

struct Reference {
    QStringList values;
    QStringList problems;
    bool errors = false;  // problems beyond warnings
};

void collect(void* reference, xmlErrorPtr error)
{
    auto* r = static_cast<Reference*>(reference);
    r->problems.append(QString::fromUtf8(error->message).trimmed());
    r->errors = r->errors || error->level >= XML_ERR_ERROR;
}

// libxml2 reads the DTDs and entities a document names, as the parser does: files directly
// or through the system's catalog, nothing from the network.
Reference readWithLibxml2(const QByteArray& bytes, const QString& path)
{
    Reference reference;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlSetStructuredErrorFunc(&reference, &collect);
    xmlDocPtr document = xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), path.toUtf8().constData(),
                                           nullptr, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_DTDLOAD);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (document)
        libxml2Values(document->children, reference.values);
    else if (reference.problems.isEmpty())
        reference.problems << QStringLiteral("no document");
    reference.errors = reference.errors || !document;
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return reference;
}

// "" when equal, else the first line where the two differ.
std::string firstDifference(const QStringList& model, const QStringList& libxml2)
{
    for (qsizetype i = 0; i < qMax(model.size(), libxml2.size()); ++i) {
        if (model.value(i) != libxml2.value(i) || i >= model.size() || i >= libxml2.size())
            return QStringLiteral("item %1: parser '%2', libxml2 '%3'")
                .arg(i)
                .arg(model.value(i, QStringLiteral("(none)")), libxml2.value(i, QStringLiteral("(none)")))
                .toStdString();
    }
    return std::string();
}

}  // namespace

// External DTDs and entities through the entity loader, the resource cache and the
// built-in catalog, as the editor reads them.
class InstalledFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVParser::initialize();
        QVExternalEntityLoader::install();
        QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
        QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    }
    void TearDown() override { platform::libxml::EntityLoader::install(nullptr); }
    const ParserTest::OfflineResources m_offline;
};

TEST_F(InstalledFiles, ParseAsLibxml2ReadsThemWithRangesThatTileTheText)
{
    const QStringList files = sampledFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "no XML files under " << Root.toStdString();
    int compared = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        platform::Error decodingError;
        const QString text = QVSEncodingUtils::stringFromDataEncodingError(bytes, nullptr, &decodingError);
        if (text.isNull())
            continue;  // not text in any encoding it states: no document to compare
        const Reference reference = readWithLibxml2(bytes, path);

        std::unique_ptr<QVParser> parser = QVParser::create(nullptr, platform::URL::fileURLWithPath(path), 0, nullptr);
        const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
        parser->parseAsDocumentKindOptions(text, &kind, 0);
        const QStringList problems = ParserTest::problems(parser->parseError());
        if (!reference.problems.isEmpty()) {
            // Warnings alone (a DTD on the web that is not read) decide nothing.
            if (reference.errors) {
                EXPECT_FALSE(problems.isEmpty()) << reference.problems.join('\n').toStdString();
            }
            continue;
        }
        EXPECT_EQ(problems.join('\n').toStdString(), "");
        ASSERT_NE(parser->document(), nullptr);
        EXPECT_EQ(ParserTest::tilingProblems(*parser->document()).join('\n').toStdString(), "");
        QStringList values;
        for (const QVXMLNodePtr& child : parser->document()->children().value_or(QVXMLNodeArray()))
            modelValues(*child, values);
        EXPECT_EQ(firstDifference(values, reference.values), "");
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// The formatter over the same files: a clean file formats without a problem, formatting the
// result again changes nothing, and the formatted text holds what the file holds (libxml2
// reads the same names and values from both, white space between markup aside).
TEST_F(InstalledFiles, FormatKeepsWhatTheyHoldAndFormattingAgainChangesNothing)
{
    const QStringList files = sampledFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "no XML files under " << Root.toStdString();
    int compared = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString text = QVSEncodingUtils::stringFromDataEncodingError(bytes, nullptr, nullptr);
        const Reference reference = readWithLibxml2(bytes, path);
        if (text.isNull() || !reference.problems.isEmpty())
            continue;
        platform::Error error;
        const QString formatted = QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(text, true, &error);
        EXPECT_EQ(ParserTest::problems(error).join('\n').toStdString(), "");
        ASSERT_FALSE(formatted.isNull());
        EXPECT_EQ(QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(formatted, true, nullptr), formatted);
        const Reference again = readWithLibxml2(formatted.toUtf8(), path);
        EXPECT_EQ(again.problems.join('\n').toStdString(), "");
        EXPECT_EQ(firstDifference(again.values, reference.values), "");
        ++compared;
    }
    EXPECT_GT(compared, 0);
}
