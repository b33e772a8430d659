// Re-parsing a small document whose DOCTYPE names a large external DTD, as the editor does
// after every edit: each parse reads the DTD (from the resource cache, through the catalog)
// into the document's DTD node with all its declarations, and expands the document's entity
// references against it.
//
//   reparse_dtd [file.xml ...]   documents of your own (default: a small DocBook 4.5 article
//                                naming Debian's DocBook DTD, with many entity references)
//   reparse_dtd --repeat N ...   N parses of each document (default 20)
//   reparse_dtd --parse-only ... the parses and nothing else (for a profiler)
//
// For each document: the time of one parse (mean of the repeats after a first, warming
// parse) as a ratio to `xmllint --noout --loaddtd` on the same file (whole process, which
// reads the same DTD once), and the declarations the DTD node holds. Goal: ratio at most 2.0.
#include "BenchSupport.h"

#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const DocBookPublicID = "-//OASIS//DTD DocBook XML V4.5//EN";
const char* const DocBookDTD = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";

// About 6 KB: sections, lists and a table, with a few hundred references to DocBook's
// character entities.
QByteArray docBookArticle()
{
    QByteArray out = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE article PUBLIC \"")
                     + DocBookPublicID
                     + "\"\n  \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                       "<article lang=\"en\">\n  <title>Re-parsing &mdash; a benchmark</title>\n";
    for (int s = 1; s <= 12; ++s) {
        out += "  <section id=\"s" + QByteArray::number(s) + "\">\n    <title>Section " + QByteArray::number(s)
             + "</title>\n";
        out += "    <para>Text &ldquo;quoted&rdquo; &mdash; with &eacute;, &copy; and &hellip;; "
               "<emphasis>more</emphasis> &ndash; and <xref linkend=\"s1\"/>.</para>\n";
        out += "    <itemizedlist><listitem><para>One &bull; two &trade;</para></listitem>"
               "<listitem><para>&lsquo;x&rsquo; &times; &deg;</para></listitem></itemizedlist>\n";
        out += "  </section>\n";
    }
    out += "</article>\n";
    return out;
}

std::unique_ptr<QVParser> parseOnce(const QString& text, const platform::URL& url)
{
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, url, 1, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    return parser;
}

void measure(const QString& path, int repeat, bool parseOnly)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return;
    }
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
    const platform::URL url = platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath());

    std::unique_ptr<QVParser> first = parseOnce(text, url);  // fills the resource cache
    const QVXMLRef<QVXMLDTD> DTD = first->document() ? first->document()->DTD() : nullptr;
    const qsizetype declarations = DTD ? DTD->children().value_or(QVXMLNodeArray()).size() : 0;
    const bool clean = first->parseError().isNull();
    first.reset();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeat; ++i)
        parseOnce(text, url);
    const double seconds = timer.nsecsElapsed() / 1e9 / repeat;
    if (parseOnly) {
        std::printf("%s: %.2f ms per parse\n", qPrintable(path), seconds * 1000);
        return;
    }

    double lintSeconds = -1;
    for (int i = 0; i < 3; ++i) {
        const double s = QuorvelBench::secondsToRun(QStringLiteral("xmllint"),
                                                    {QStringLiteral("--noout"), QStringLiteral("--loaddtd"), path});
        if (s >= 0 && (lintSeconds < 0 || s < lintSeconds))
            lintSeconds = s;
    }
    std::printf("%s\n", qPrintable(path));
    std::printf("  DTD node          %lld declarations%s\n", static_cast<long long>(declarations),
                clean ? "" : " (the parse reported problems)");
    std::printf("  parse             %.2f ms (mean of %d)\n", seconds * 1000, repeat);
    std::printf("  xmllint --loaddtd %.2f ms\n", lintSeconds * 1000);
    std::printf("  ratio             %.2f (goal <= 2.0)\n", lintSeconds > 0 ? seconds / lintSeconds : -1.0);
}

}  // namespace

int main(int argc, char** argv)
{
    // Preferences and caches of the run stay in a folder of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());

    QCoreApplication application(argc, argv);
    platform::libxml::Library::initialize();
    QVParser::initialize();
    QVExternalEntityLoader::install();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());

    QStringList paths = application.arguments().mid(1);
    const bool parseOnly = paths.removeAll(QStringLiteral("--parse-only")) > 0;
    const int repeat = int(QuorvelBench::takeNumberOption(paths, QStringLiteral("--repeat"), 20));
    if (paths.isEmpty()) {
        if (!QFileInfo::exists(QString::fromLatin1(DocBookDTD))) {
            std::fprintf(stderr, "%s is not installed (Debian package docbook-xml)\n", DocBookDTD);
            return 1;
        }
        paths << QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-reparse-dtd-bench.xml"), docBookArticle());
    }
    for (const QString& path : paths)
        measure(path, repeat, parseOnly);
    return 0;
}
