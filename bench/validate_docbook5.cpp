// Validating a large DocBook 5 document against Debian's DocBook 5 XSD, as the markup thread
// does after a markup: the schema compiled from its text through the resource cache, the
// document's text read again with libxml2, then validated. Against `xmllint --noout --schema`
// on the same files.
//
//   validate_docbook5 [file.xml ...]   DocBook 5 documents of your own
//   validate_docbook5 --size MB        a generated document of that size (default 8 MB), built
//                                      from real text: the license texts in
//                                      /usr/share/common-licenses and the language and
//                                      country names of iso-codes, in books, chapters,
//                                      sections, paragraphs, lists and tables
//   validate_docbook5 --runs N         fresh processes per figure (default 5)
//
// Every figure is the median over fresh processes: what a user waits for after opening the
// document, not a warm repeat. "first validation" includes compiling the schema; "next
// validation" is a second one in the same process (schema compiled). Goal: first validation
// at most 1.2 times xmllint's whole run.
#include "BenchSupport.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVCatalog.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString DocBookXSD = QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd");

// ---- The generated document ------------------------------------------------------------------------

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Paragraphs of the license texts: runs of non-blank lines.
QStringList licenseParagraphs()
{
    QStringList paragraphs;
    const QDir folder(QStringLiteral("/usr/share/common-licenses"));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& block : text.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")), Qt::SkipEmptyParts)) {
            const QString simplified = block.simplified();
            if (!simplified.isEmpty())
                paragraphs.append(simplified);
        }
    }
    return paragraphs;
}

// (code, name) pairs of an iso-codes table.
QList<QPair<QString, QString>> isoNames(const QString& path, const QString& element, const QString& codeAttribute)
{
    QList<QPair<QString, QString>> names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) {
            const QString code = reader.attributes().value(codeAttribute).toString();
            const QString name = reader.attributes().value(QStringLiteral("name")).toString();
            if (!code.isEmpty() && !name.isEmpty())
                names.append({code, name});
        }
    }
    return names;
}

// A paragraph with its capitalised words emphasised, as real prose marks terms.
QByteArray paragraph(const QString& text)
{
    QByteArray out = "<para>";
    const QStringList words = text.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i)
            out += ' ';
        const QString& word = words[i];
        if (word.size() > 3 && word == word.toUpper() && word.front().isLetter())
            out += "<emphasis role=\"strong\">" + escaped(word) + "</emphasis>";
        else
            out += escaped(word);
    }
    return out + "</para>\n";
}

QByteArray chapter(int number, const QStringList& paragraphs, qsizetype& next,
                   const QList<QPair<QString, QString>>& languages, const QList<QPair<QString, QString>>& countries)
{
    const QByteArray id = QByteArray::number(number);
    QByteArray out = "  <chapter xml:id=\"c" + id + "\">\n    <title>Chapter " + id + "</title>\n";
    for (int s = 1; s <= 6; ++s) {
        const QByteArray sid = id + '.' + QByteArray::number(s);
        out += "    <section xml:id=\"s" + sid + "\">\n      <title>" + escaped(paragraphs[next % paragraphs.size()].left(60))
             + "</title>\n";
        for (int p = 0; p < 8; ++p)
            out += "      " + paragraph(paragraphs[next++ % paragraphs.size()]);
        out += "      <itemizedlist>\n";
        for (int l = 0; l < 4; ++l)
            out += "        <listitem>" + paragraph(paragraphs[next++ % paragraphs.size()].left(120)) + "        </listitem>\n";
        out += "      </itemizedlist>\n";
        if (!languages.isEmpty()) {
            out += "      <variablelist>\n";
            for (int l = 0; l < 10; ++l) {
                const auto& language = languages[(next + l) % languages.size()];
                out += "        <varlistentry><term><literal>" + escaped(language.first) + "</literal></term><listitem><para>"
                     + escaped(language.second) + "</para></listitem></varlistentry>\n";
            }
            out += "      </variablelist>\n";
        }
        if (!countries.isEmpty()) {
            out += "      <informaltable><tgroup cols=\"2\"><tbody>\n";
            for (int r = 0; r < 8; ++r) {
                const auto& country = countries[(next + r) % countries.size()];
                out += "        <row><entry>" + escaped(country.first) + "</entry><entry>" + escaped(country.second)
                     + "</entry></row>\n";
            }
            out += "      </tbody></tgroup></informaltable>\n";
        }
        out += "      <para>See <xref linkend=\"c" + id + "\"/> and <link xlink:href=\"https://example.org/" + sid
             + "\">the source</link>.</para>\n    </section>\n";
    }
    return out + "  </chapter>\n";
}

QByteArray generatedDocBook(qint64 bytes)
{
    QStringList paragraphs = licenseParagraphs();
    if (paragraphs.isEmpty())
        paragraphs << QStringLiteral("No license texts were found on this machine.");
    const auto languages = isoNames(QStringLiteral("/usr/share/xml/iso-codes/iso_639-3.xml"), QStringLiteral("iso_639_3_entry"),
                                    QStringLiteral("id"));
    const auto countries = isoNames(QStringLiteral("/usr/share/xml/iso-codes/iso_3166-2.xml"),
                                    QStringLiteral("iso_3166_2_entry"), QStringLiteral("code"));
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<book xmlns=\"http://docbook.org/ns/docbook\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "version=\"5.0\" xml:lang=\"en\">\n  <title>Licenses and codes</title>\n";
    qsizetype next = 0;
    for (int number = 1; out.size() < bytes; ++number)
        out += chapter(number, paragraphs, next, languages, countries);
    return out + "</book>\n";
}

// ---- Measures -------------------------------------------------------------------------------------------

struct Validation : QuorvelBench::ProcessMeasure {
    double readSchemaSeconds = 0;  // the schema's text from the resource cache
    double compileSeconds = 0;     // compiling it (with its imports)
    double nextSeconds = 0;
    int problems = 0;
    bool valid = false;
};

void setUpLibrary()
{
    platform::libxml::Library::initialize();
    QVParser::initialize();
    QVExternalEntityLoader::install();
    QVSPreferences::sharedPreferences()->registerDefaultCatalog(true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
}

// A document that names the DocBook 5 schema as the catalog gives it for the namespace:
// what the factory makes the specification from.
std::shared_ptr<QVXMLDocument> namingDocument(const QString& path)
{
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, platform::URL::fileURLWithPath(path), 0, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(QStringLiteral("<book xmlns='http://docbook.org/ns/docbook'/>"), &kind, 0);
    return parser->document();
}

// In a fresh process: the document's text as the editor holds it, then two validations
// through a new specification of the schema the document names.
Validation validateInFreshProcess(const QString& path)
{
    return QuorvelBench::isolated<Validation>([&](Validation& measure) {
        setUpLibrary();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
        const QString url = platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath()).absoluteString();
        const std::shared_ptr<QVXMLDocument> naming = namingDocument(path);
        QVXMLSpecificationW3XMLSchema specification(naming.get());
        if (specification.schemaURL() != platform::URL::fileURLWithPath(DocBookXSD))
            return;

        // The same work as one validation, in its three steps.
        double start = QuorvelBench::now();
        specification.XML();
        measure.readSchemaSeconds = QuorvelBench::now() - start;
        {
            const auto lock = specification.lock();
            platform::Error compileError;
            specification.xmlSchemaWithError(&compileError);
            specification.resetSchemaErrorHandlers();
        }
        measure.compileSeconds = QuorvelBench::now() - start - measure.readSchemaSeconds;
        platform::Error error;
        measure.valid = specification.isValidXMLStringDocumentURLError(text, url, &error);
        measure.seconds = QuorvelBench::now() - start;
        measure.problems = int(error.userInfo.value(QVValidationErrorKeyErrors).toList().size());

        start = QuorvelBench::now();
        platform::Error again;
        specification.isValidXMLStringDocumentURLError(text, url, &again);
        measure.nextSeconds = QuorvelBench::now() - start;
        measure.ok = true;
    });
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(const QString& path, int runs)
{
    std::vector<double> first;
    std::vector<double> readSchema;
    std::vector<double> compile;
    std::vector<double> next;
    std::vector<double> lint;
    Validation last;
    for (int i = 0; i < runs; ++i) {
        last = validateInFreshProcess(path);
        if (!last.ok) {
            std::fprintf(stderr, "%s: the validation did not run (is docbook5-xml installed?)\n", qPrintable(path));
            return;
        }
        first.push_back(last.seconds);
        readSchema.push_back(last.readSchemaSeconds);
        compile.push_back(last.compileSeconds);
        next.push_back(last.nextSeconds);
        lint.push_back(QuorvelBench::secondsToRun(
            QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                        DocBookXSD, path}));
    }
    const double megabytes = QFileInfo(path).size() / 1048576.0;
    const double lintSeconds = median(lint);
    const double firstSeconds = median(first);
    std::printf("%s\n", qPrintable(path));
    std::printf("  size                        %.1f MB, %s (%d problems)\n", megabytes,
                last.valid ? "valid" : "invalid", last.problems);
    std::printf("  first validation            %.3f s (schema compiled from its text, text read, validated)\n",
                firstSeconds);
    std::printf("    of which schema text      %.3f s\n", median(readSchema));
    std::printf("    of which schema compile   %.3f s\n", median(compile));
    std::printf("  next validation             %.3f s (schema compiled)\n", median(next));
    std::printf("  xmllint --noout --schema    %.3f s (whole process)\n", lintSeconds);
    std::printf("  ratio                       %.2f (goal <= 1.2)\n", lintSeconds > 0 ? firstSeconds / lintSeconds : -1.0);
    std::printf("  peak memory                 %.0f MB (last fresh process)\n", last.peakMB);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList paths = application.arguments().mid(1);
    int runs = 5;
    if (const qsizetype at = paths.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < paths.size()) {
        runs = qMax(1, paths.at(at + 1).toInt());
        paths.remove(at, 2);
    }
    qint64 megabytes = 8;
    if (const qsizetype at = paths.indexOf(QStringLiteral("--size")); at >= 0 && at + 1 < paths.size()) {
        megabytes = qMax<qint64>(1, paths.at(at + 1).toLongLong());
        paths.remove(at, 2);
    }
    if (!QFileInfo::exists(DocBookXSD)) {
        std::fprintf(stderr, "%s is missing: install docbook5-xml (scripts/install-deps)\n", qPrintable(DocBookXSD));
        return 1;
    }
    if (paths.isEmpty())
        paths << QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-docbook5-bench.xml"),
                                                  generatedDocBook(megabytes * 1024 * 1024));
    for (const QString& path : paths)
        measure(path, runs);
    return 0;
}
