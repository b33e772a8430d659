// XML Schema validation of DocBook 5 documents cold, against `xmllint --noout --nonet --schema
// docbook.xsd`, both run the same way: a fresh process started with exec, from the file's
// bytes to the validation's answer.
//
//   cold_validate_docbook5 [file.xml ...] [--sizes 8,50] [--pairs N]
//
// Generated DocBook 5 books of each size in --sizes megabytes (default 8 and 50; real text,
// see DocBookDocument.h), then every file given. Our run: the libraries set up as the
// editor's launch sets them up (parser, entity loader, catalog, resource cache), the file
// read (bytes that are UTF-8 and declare no other encoding go to libxml2 as they are; others
// are decoded once), then one validation through the specification the document names (the
// schema read and compiled included); the process ends at the answer. Goal: at most 1.1 times xmllint.
#include "BenchSupport.h"
#include "ColdRuns.h"
#include "DocBookDocument.h"

#include "Converter/Reader/TRUTF8FileScanner.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

using namespace QuorvelBench;

const QString DocBookXSD = QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd");

int child(int argc, char** argv, const QString& path)
{
    ColdChild::split("exec-to-main", ColdChild::secondsSinceFork());
    QCoreApplication application(argc, argv);
    platform::libxml::Library::initialize();
    QVParser::initialize();
    QVExternalEntityLoader::install();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    ColdChild::split("start-up", ColdChild::secondsSinceFork());

    double start = now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Bytes that are UTF-8 and say so (or say nothing) go to libxml2 as they are; others are
    // decoded once, as the editor opens them.
    QByteArray bytes = file.readAll();
    const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const bool direct = !bytes.contains('\0') && TRUTF8FileScanner::declaresUTF8(QByteArrayView(bytes).sliced(skip))
        && bytes.isValidUtf8();
    QString text;
    if (!direct) {
        text = QVSEncodingUtils::stringFromDataEncodingError(bytes, nullptr, nullptr);
        bytes = QByteArray();
    }
    ColdChild::split(direct ? "read" : "read-decode", now() - start);

    // A document naming the DocBook 5 namespace: what the factory makes the specification from.
    const platform::URL url = platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath());
    std::unique_ptr<QVParser> naming = QVParser::create(nullptr, url, 0, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    naming->parseAsDocumentKindOptions(QStringLiteral("<book xmlns='http://docbook.org/ns/docbook'/>"), &kind, 0);
    QVXMLSpecificationW3XMLSchema specification(naming->document().get());
    if (specification.schemaURL() != platform::URL::fileURLWithPath(DocBookXSD))
        return 1;
    start = now();
    {
        const auto lock = specification.lock();
        platform::Error compileError;
        specification.xmlSchemaWithError(&compileError);
        specification.resetSchemaErrorHandlers();
    }
    ColdChild::split("schema", now() - start);
    start = now();
    platform::Error error;
    const bool valid = direct ? specification.isValidXMLUTF8DataDocumentURLError(bytes, url.absoluteString(), &error)
                              : specification.isValidXMLStringDocumentURLError(text, url.absoluteString(), &error);
    ColdChild::split("validation", now() - start);
    ColdChild::split("to-result", ColdChild::secondsSinceFork());
    ColdChild::value("problems", double(error.userInfo.value(QVValidationErrorKeyErrors).toList().size()));
    ColdChild::finish(valid ? 0 : 2);
}

}  // namespace

int main(int argc, char** argv)
{
    ColdBench bench;
    bench.title = QStringLiteral("cold XSD validation");
    bench.referenceArguments = {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                DocBookXSD};
    bench.referenceName = QStringLiteral("xmllint --noout --schema");
    bench.goal = 1.1;
    bench.childHome = QStringLiteral("quorvel-cold-validate-home");
    bench.documents = [](QStringList& arguments) -> std::optional<QStringList> {
        const std::vector<int> sizes = takeSizes(arguments, {8, 50});
        if (!QFileInfo::exists(DocBookXSD)) {
            std::fprintf(stderr, "%s is missing: install docbook5-xml (scripts/install-deps)\n", qPrintable(DocBookXSD));
            return std::nullopt;
        }
        QStringList paths;
        for (int size : sizes)
            paths << writeTemporaryFile(QStringLiteral("quorvel-cold-docbook5-%1MB.xml").arg(size),
                                        generatedDocBook(qint64(size) << 20));
        return paths + arguments;
    };
    bench.child = child;
    return runColdBench(argc, argv, bench);
}
