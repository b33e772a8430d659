// The first parse of a document whose DOCTYPE names DocBook 4.5's DTD, cold, against
// `xmllint --noout --loaddtd`, both run the same way: a fresh process started with exec, from
// the file's bytes to the parsed document with the DTD read (through the catalog) into its
// declarations and the entity references expanded.
//
//   cold_reparse_dtd [file.xml ...] [--pairs N]
//
// Generated DocBook 4.5 books of about 8 KB, 256 KB and 2 MB, then every file given. Our run:
// the libraries set up as the editor's launch sets them up (parser, entity loader, catalog,
// resource cache), the file opened as the editor opens it (read and decoded), then the parse
// into the node model; the process ends there. Goal: at most 1.2 times xmllint.
#include "BenchSupport.h"
#include "ColdRuns.h"
#include "DocBookDocument.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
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

const char* const DocBookDTD = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";

int child(int argc, char** argv, const QString& path)
{
    ColdChild::split("exec-to-main", ColdChild::secondsSinceFork());
    QCoreApplication application(argc, argv);
    double start = now();
    platform::libxml::Library::initialize();
    QVParser::initialize();
    QVExternalEntityLoader::install();
    ColdChild::split("libraries", now() - start);
    start = now();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    ColdChild::split("catalog-cache", now() - start);
    ColdChild::split("start-up", ColdChild::secondsSinceFork());

    start = now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
    ColdChild::split("read-decode", now() - start);
    start = now();
    std::unique_ptr<QVParser> parser =
        QVParser::create(nullptr, platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath()), 1, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    ColdChild::split("parse", now() - start);
    ColdChild::split("to-result", ColdChild::secondsSinceFork());
    const QVXMLRef<QVXMLDTD> DTD = parser->document() ? parser->document()->DTD() : nullptr;
    ColdChild::value("declarations", DTD ? double(DTD->children().value_or(QVXMLNodeArray()).size()) : 0);
    ColdChild::finish(parser->parseError().isNull() && DTD ? 0 : 2);
}

}  // namespace

int main(int argc, char** argv)
{
    ColdBench bench;
    bench.title = QStringLiteral("cold first parse with a DTD");
    bench.referenceArguments = {QStringLiteral("--noout"), QStringLiteral("--loaddtd")};
    bench.referenceName = QStringLiteral("xmllint --noout --loaddtd");
    bench.goal = 1.2;
    bench.childHome = QStringLiteral("quorvel-cold-reparse-dtd-home");
    bench.documents = [](QStringList& arguments) -> std::optional<QStringList> {
        if (!QFileInfo::exists(QString::fromLatin1(DocBookDTD))) {
            std::fprintf(stderr, "%s is not installed (Debian package docbook-xml)\n", DocBookDTD);
            return std::nullopt;
        }
        QStringList paths;
        for (const int kilobytes : {8, 256, 2048})
            paths << writeTemporaryFile(QStringLiteral("quorvel-cold-docbook45-%1KB.xml").arg(kilobytes),
                                        generatedDocBook45Book(qint64(kilobytes) << 10));
        return paths + arguments;
    };
    bench.child = child;
    return runColdBench(argc, argv, bench);
}
