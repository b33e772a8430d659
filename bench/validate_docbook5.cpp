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
#include "DocBookDocument.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString DocBookXSD = QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd");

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
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
}

// A document that names the DocBook 5 schema as the catalog gives it for the namespace:
// what the factory makes the specification from.
QVXMLRef<QVXMLDocument> namingDocument(const QString& path)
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
        const QVXMLRef<QVXMLDocument> naming = namingDocument(path);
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
    const double lintSeconds = QuorvelBench::median(lint);
    const double firstSeconds = QuorvelBench::median(first);
    std::printf("%s\n", qPrintable(path));
    std::printf("  size                        %.1f MB, %s (%d problems)\n", megabytes,
                last.valid ? "valid" : "invalid", last.problems);
    std::printf("  first validation            %.3f s (schema compiled from its text, text read, validated)\n",
                firstSeconds);
    std::printf("    of which schema text      %.3f s\n", QuorvelBench::median(readSchema));
    std::printf("    of which schema compile   %.3f s\n", QuorvelBench::median(compile));
    std::printf("  next validation             %.3f s (schema compiled)\n", QuorvelBench::median(next));
    std::printf("  xmllint --noout --schema    %.3f s (whole process)\n", lintSeconds);
    std::printf("  ratio                       %.2f (goal <= 1.2)\n", lintSeconds > 0 ? firstSeconds / lintSeconds : -1.0);
    std::printf("  peak memory                 %.0f MB (last fresh process)\n", last.peakMB);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList paths = application.arguments().mid(1);
    const int runs = int(QuorvelBench::takeNumberOption(paths, QStringLiteral("--runs"), 5));
    const qint64 megabytes = QuorvelBench::takeNumberOption(paths, QStringLiteral("--size"), 8);
    if (!QFileInfo::exists(DocBookXSD)) {
        std::fprintf(stderr, "%s is missing: install docbook5-xml (scripts/install-deps)\n", qPrintable(DocBookXSD));
        return 1;
    }
    if (paths.isEmpty())
        paths << QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-docbook5-bench.xml"),
                                                  QuorvelBench::generatedDocBook(megabytes * 1024 * 1024));
    for (const QString& path : paths)
        measure(path, runs);
    return 0;
}
