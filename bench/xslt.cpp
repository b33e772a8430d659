// Applying Debian's DocBook HTML stylesheet to a large DocBook 4.5 book with the built-in
// transformer, against `xsltproc --nonet` on the same files, and prints the ratio (goal: at
// most 1.2).
//
//   xslt [book.xml]      a DocBook 4.5 book of your own, or a generated one of about 4 MB
//   xslt --size MB       a generated book of that size
//
// Both are first runs in fresh processes, as a user meets them: xsltproc is the whole command
// (reading the book, its DTD through the catalog and the stylesheets, transforming, writing the
// HTML to /dev/null); ours runs in a child process of its own, from reading the two files to the
// decoded HTML text, its DTD through the catalog and the resource cache.
#include "BenchSupport.h"
#include "DocBookDocument.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

const char* const DocBookHTML = "/usr/share/xml/docbook/stylesheet/docbook-xsl/html/docbook.xsl";

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
}

struct Measure : QuorvelBench::ProcessMeasure {
    qint64 resultLength = 0;  // UTF-16 units of the HTML
};

// One transformation in this (fresh) process, set up as the editor is at launch.
void transformOnce(const QString& book, Measure& m)
{
    QVExternalEntityLoader::install();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    QVSURLCache::sharedURLCache()->setEncodingUtils(QVSEncodingUtils::encodingUtils());
    const QString stylesheetPath = QString::fromLatin1(DocBookHTML);

    const double start = QuorvelBench::now();
    const QString XMLText = readText(book);
    const QString XSLText = readText(stylesheetPath);
    QString results;
    platform::Error error;
    QVXSLTransformerLibXSLT transformer;
    m.ok = transformer.transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(XMLText, book, XSLText, stylesheetPath,
                                                                              &results, &error);
    m.seconds = QuorvelBench::now() - start;
    m.resultLength = results.size();
    if (!m.ok)
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription().left(2000)));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Preferences and caches of the run stay in a folder of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());

    QString path;
    if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
        path = QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-xslt-bench.xml"),
                                                QuorvelBench::generatedDocBook45Book(qint64(std::atoi(argv[2])) << 20));
    } else if (argc > 1) {
        path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    } else {
        path = QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-xslt-bench.xml"),
                                                QuorvelBench::generatedDocBook45Book(qint64(4) << 20));
    }

    const double reference = QuorvelBench::secondsToRun(
        QStringLiteral("xsltproc"), {QStringLiteral("--nonet"), QString::fromLatin1(DocBookHTML), path});
    const Measure ours = QuorvelBench::isolated<Measure>([&](Measure& m) { transformOnce(path, m); });

    std::printf("book: %s, %.1f MB\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);
    std::printf("xsltproc --nonet:          %.3f s\n", reference);
    std::printf("QVXSLTransformerLibXSLT:   %.3f s%s, %lld UTF-16 units of HTML\n", ours.seconds,
                ours.ok ? "" : " (FAILED)", static_cast<long long>(ours.resultLength));
    if (reference > 0 && ours.ok)
        std::printf("ratio: %.2f (goal <= 1.2)\n", ours.seconds / reference);
    std::printf("peak memory of the transformation: %.0f MB\n", ours.peakMB);
    return ours.ok ? 0 : 1;
}
