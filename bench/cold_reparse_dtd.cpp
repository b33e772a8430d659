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
    const std::shared_ptr<QVXMLDTD> DTD = parser->document() ? parser->document()->DTD() : nullptr;
    ColdChild::value("declarations", DTD ? double(DTD->children().value_or(QVXMLNodeArray()).size()) : 0);
    ColdChild::finish(parser->parseError().isNull() && DTD ? 0 : 2);
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (ColdChild::take(arguments)) {
        useTemporaryHome(QDir::temp().filePath(QStringLiteral("quorvel-cold-reparse-dtd-home")));
        return child(argc, argv, arguments.value(1));
    }

    QCoreApplication application(argc, argv);
    arguments = application.arguments().mid(1);
    const int pairs = int(takeNumberOption(arguments, QStringLiteral("--pairs"), 5));
    if (!QFileInfo::exists(QString::fromLatin1(DocBookDTD))) {
        std::fprintf(stderr, "%s is not installed (Debian package docbook-xml)\n", DocBookDTD);
        return 1;
    }
    QStringList paths;
    for (const int kilobytes : {8, 256, 2048})
        paths << writeTemporaryFile(QStringLiteral("quorvel-cold-docbook45-%1KB.xml").arg(kilobytes),
                                    generatedDocBook45Book(qint64(kilobytes) << 10));
    paths += arguments;
    std::printf("cold first parse with a DTD: fresh processes, %d pairs each, %s\n", pairs, qPrintable(machineLoad()));
    for (const QString& path : paths) {
        const ColdPairRuns runs = runPairs(
            pairs,
            [&] {
                return runReference(QStringLiteral("xmllint"),
                                    {QStringLiteral("--noout"), QStringLiteral("--loaddtd"), path});
            },
            [&] {
                return runSelf({QStringLiteral("--cold-child"), path});
            });
        printPairs(QFileInfo(path).fileName(), QStringLiteral("xmllint --noout --loaddtd"), runs,
                   QFileInfo(path).size(), 1.2);
    }
    return 0;
}
