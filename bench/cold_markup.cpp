// Parse + markup cold, against `xmllint --noout`, both run the same way: a fresh process
// started with exec, from the file's bytes to the marked-up text.
//
//   cold_markup [file.xml ...] [--sizes 10,50] [--pairs N]
//
// Generated documents of each size in --sizes megabytes (default 10 and 50), the real files
// this machine has (see ColdRuns.h), then every file given. Our run: a core application
// object (the markup needs no GUI library: the editor window's own start-up is
// bench/startup's) and the libraries set up as the editor's launch sets them up (preferences,
// parser, entity loader, catalog, resource cache), the file opened as the editor opens it
// (bytes read and decoded), then the markup facade's parse and colouring pass; the process
// ends there.
// Goals: at most 1.2 times xmllint on 2 MB real files; peak memory at most 10 times the file
// (xmllint's tree is printed beside it). The split: start-up (to the first byte of the
// document), reading and decoding, parse, colouring pass.
#include "BenchSupport.h"
#include "ColdRuns.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/libxml/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

using namespace QuorvelBench;

// The heap in use, the resident memory and its high-water mark, in megabytes, as values named
// after the stage just ended: where the peak is reached and what each stage keeps (heap
// reserved but never written counts in the heap, not in the resident figures).
void memorySplit(const char* stage)
{
    const struct mallinfo2 info = mallinfo2();
    ColdChild::value(qPrintable(QStringLiteral("heap-MB-after-%1").arg(QLatin1String(stage))),
                     double(info.uordblks + info.hblkhd) / (1 << 20));
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            ColdChild::value(qPrintable(QStringLiteral("rss-peak-MB-after-%1").arg(QLatin1String(stage))),
                             std::stod(line.substr(6)) / 1024);
        else if (line.rfind("VmRSS:", 0) == 0)
            ColdChild::value(qPrintable(QStringLiteral("rss-MB-after-%1").arg(QLatin1String(stage))),
                             std::stod(line.substr(6)) / 1024);
    }
}

int child(int argc, char** argv, const QString& path)
{
    ColdChild::split("exec-to-main", ColdChild::secondsSinceFork());
    double start = now();
    QCoreApplication application(argc, argv);
    ColdChild::split("application", now() - start);
    start = now();
    platform::libxml::Library::initialize();
    QVXMLConstants::initializeConstants();
    QVParser::initialize();
    QVExternalEntityLoader::install();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), false);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    ColdChild::split("libraries", now() - start);
    ColdChild::split("start-up", ColdChild::secondsSinceFork());
    memorySplit("start-up");

    start = now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
    ColdChild::split("read-decode", now() - start);
    memorySplit("read-decode");
    start = now();
    QVXML markup;
    markup.parseURLSupplementalDTDVersionVersionCheck(
        text, platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath()), nullptr, 0, nullptr);
    ColdChild::split("parse", now() - start);
    memorySplit("parse");
    start = now();
    markup.initialiseAttributedStringWithString(text);
    markup.markup(nullptr);
    ColdChild::split("colouring", now() - start);
    memorySplit("colouring");
    ColdChild::split("to-result", ColdChild::secondsSinceFork());
    if (const auto marked = markup.attributedString()) {
        ColdChild::value("runs", double(marked->runCount()));
        ColdChild::value("values", double(marked->valueCount()));
    }
    if (markup.document())
        ColdChild::value("nodes", double(markup.document()->nodeCount(true)));
    ColdChild::finish(markup.document() ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv)
{
    ColdBench bench;
    bench.title = QStringLiteral("cold parse + markup");
    bench.referenceArguments = {QStringLiteral("--noout")};
    bench.referenceName = QStringLiteral("xmllint --noout");
    bench.goal = 1.2;
    bench.memoryGoal = 10;
    bench.childHome = QStringLiteral("quorvel-cold-markup-home");
    bench.documents = [](QStringList& arguments) -> std::optional<QStringList> {
        const std::vector<int> sizes = takeSizes(arguments, {10, 50});
        return generatedFiles(sizes, QStringLiteral("quorvel-cold-markup")) + realFiles() + arguments;
    };
    bench.child = child;
    return runColdBench(argc, argv, bench);
}
