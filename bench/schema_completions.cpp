// One schema element completion request in the middle of a large DocBook 5 document, after the
// DocBook 5 XSD is compiled: the candidates before the middle child of the middle section of
// the middle chapter, with their required attributes, as the completion query asks for them.
//
//   schema_completions [file.xml]   a DocBook 5 document of your own (its middle element with
//                                   element children is the parent)
//   schema_completions --size MB    a generated DocBook 5 book of that size (default 10 MB)
//   schema_completions --runs N     fresh processes (default 7)
//
// Each run is a fresh process: the schema compiled, the document read, then one request timed
// (the first in the process, as a user meets it). Figures are medians. Goal: under 5 ms.
#include "BenchSupport.h"
#include "DocBookDocument.h"

#include "platform/libxml/Library.h"
#include "platform/libxml/SchemaCompletions.h"
#include "platform/libxml/SchemaParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString DocBookXSD = QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd");

using platform::libxml::SchemaCompletions;
using platform::libxml::SchemaElementCompletion;

struct Request : QuorvelBench::ProcessMeasure {
    double compileSeconds = 0;
    double readSeconds = 0;
    double secondRequestSeconds = 0;
    int candidates = 0;
    int siblingsBefore = 0;
};

std::vector<xmlNodePtr> elementChildren(xmlNodePtr parent)
{
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
    }
    return children;
}

// Middle chapter, its middle section, that section as the parent (or, for other documents,
// the deepest chain of middle children that still have element children).
xmlNodePtr middleParent(xmlDocPtr document)
{
    xmlNodePtr parent = xmlDocGetRootElement(document);
    for (int depth = 0; depth < 2; ++depth) {
        const std::vector<xmlNodePtr> children = elementChildren(parent);
        const xmlNodePtr middle = children.empty() ? nullptr : children[children.size() / 2];
        if (elementChildren(middle).empty())
            break;
        parent = middle;
    }
    return parent;
}

double timedRequest(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int& count)
{
    std::vector<SchemaElementCompletion*> records(1024, nullptr);
    const double started = QuorvelBench::now();
    count = SchemaCompletions::elementCompletions(schema, parent, next, 0, records.data(), 1024);
    for (int i = 0; i < std::clamp(count, 0, 1024); ++i)
        SchemaCompletions::freeElementCompletion(records[size_t(i)]);
    return QuorvelBench::now() - started;
}

Request requestInFreshProcess(const QString& path)
{
    return QuorvelBench::isolated<Request>([&](Request& measure) {
        platform::libxml::Library::initialize();
        if (!SchemaCompletions::isAvailable())  // the start-up self-test, not timed
            return;
        double started = QuorvelBench::now();
        const auto parser = platform::libxml::SchemaParser::parserForURL(QUrl::fromLocalFile(DocBookXSD).toString());
        const std::shared_ptr<xmlSchema> schema = parser->parse();
        measure.compileSeconds = QuorvelBench::now() - started;
        started = QuorvelBench::now();
        const QByteArray file = QFile::encodeName(path);
        xmlDocPtr document = xmlReadFile(file.constData(), nullptr, XML_PARSE_IGNORE_ENC | XML_PARSE_BIG_LINES | XML_PARSE_NONET);
        measure.readSeconds = QuorvelBench::now() - started;
        if (!schema || !document)
            return;
        const xmlNodePtr parent = middleParent(document);
        const std::vector<xmlNodePtr> children = elementChildren(parent);
        const xmlNodePtr next = children.empty() ? nullptr : children[children.size() / 2];
        measure.siblingsBefore = int(children.size() / 2);
        measure.seconds = timedRequest(schema.get(), parent, next, measure.candidates);
        int again = 0;
        measure.secondRequestSeconds = timedRequest(schema.get(), parent, next, again);
        measure.ok = measure.candidates > 0;
        xmlFreeDoc(document);
    });
}

void measure(const QString& path, int runs)
{
    std::vector<double> first;
    std::vector<double> second;
    std::vector<double> compile;
    Request last;
    for (int i = 0; i < runs; ++i) {
        last = requestInFreshProcess(path);
        if (!last.ok) {
            std::fprintf(stderr, "%s: the request did not run (schema completions off, or no candidates)\n", qPrintable(path));
            return;
        }
        first.push_back(last.seconds);
        second.push_back(last.secondRequestSeconds);
        compile.push_back(last.compileSeconds);
    }
    const double firstMs = QuorvelBench::median(first) * 1000;
    std::printf("%s\n", qPrintable(path));
    std::printf("  size                        %.1f MB\n", QFileInfo(path).size() / 1048576.0);
    std::printf("  place                       before element child %d of the parent, %d candidates\n",
                last.siblingsBefore + 1, last.candidates);
    std::printf("  schema compile              %.3f s (not in the request)\n", QuorvelBench::median(compile));
    std::printf("  first request               %.3f ms (median of %d fresh processes)\n", firstMs, runs);
    std::printf("  second request              %.3f ms\n", QuorvelBench::median(second) * 1000);
    std::printf("  ratio to the goal           %.2f (goal: first request under 5 ms)\n", firstMs / 5.0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList paths = application.arguments().mid(1);
    const int runs = int(QuorvelBench::takeNumberOption(paths, QStringLiteral("--runs"), 7));
    const qint64 megabytes = QuorvelBench::takeNumberOption(paths, QStringLiteral("--size"), 10);
    if (!QFileInfo::exists(DocBookXSD)) {
        std::fprintf(stderr, "%s is missing: install docbook5-xml (scripts/install-deps)\n", qPrintable(DocBookXSD));
        return 1;
    }
    if (paths.isEmpty())
        paths << QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-completions-bench.xml"),
                                                  QuorvelBench::generatedDocBook(megabytes * 1024 * 1024));
    for (const QString& path : paths)
        measure(path, runs);
    return 0;
}
