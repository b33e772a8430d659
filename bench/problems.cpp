// Times collecting many problems into one error record, as broken documents make them: the
// record alone, and the parser, the formatter and the HTML converter on inputs with tens of
// thousands of problems, each against `xmllint` on the same file (which prints its problems
// to a discarded stream). Each step runs once in a fresh process, as a user meets it.
// Goal: 20,000 problems collected in well under a second.
//
//   problems [count]      the number of problems per input (20,000 by default)
#include "BenchSupport.h"

#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Formatter/QVHTMLParser.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVParser.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <libxml/tree.h>

using QuorvelBench::ProcessMeasure;

namespace {

struct Measure : ProcessMeasure {
    qint64 problems = 0;
};

qint64 problemCount(const platform::Error& record)
{
    return record.userInfo.value(QVValidationErrorKeyErrors).toList().size();
}

Measure timed(const std::function<qint64()>& work)
{
    return QuorvelBench::isolated<Measure>([&](Measure& m) {
        const double start = QuorvelBench::now();
        m.problems = work();
        m.seconds = QuorvelBench::now() - start;
        m.ok = true;
    });
}

// xmllint with `arguments`, its output discarded.
ProcessMeasure xmllint(const QStringList& arguments)
{
    ProcessMeasure m;
    m.seconds = QuorvelBench::secondsToRun(QStringLiteral("xmllint"), arguments);
    return m;
}

void report(const char* name, const Measure& ours, const ProcessMeasure* reference)
{
    std::printf("%-44s %7lld problems  %7.3f s  %6.0f MB", name, static_cast<long long>(ours.problems), ours.seconds,
                ours.peakMB);
    if (reference && reference->seconds > 0)
        std::printf("   xmllint %7.3f s  ratio %.2f", reference->seconds, ours.seconds / reference->seconds);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 20'000;
    std::printf("problems per input: %d (goal: collected in well under 1 s)\n", count);

    report("error record, problems appended", timed([&] {
               platform::Error record;
               for (int i = 1; i <= count; ++i)
                   QVXMLError::XMLErrorWithKindFileLineColMessageError("Parse Error", "/tmp/document.xml", i, 7,
                                                                       "Unexpected end tag : p", &record);
               return problemCount(record);
           }),
           nullptr);

    // Elements of undeclared prefixes: one namespace problem each, the parse goes on.
    const QString prefixes = QStringLiteral("<r>") + QStringLiteral("<p:a/>\n").repeated(count) + QStringLiteral("</r>");
    const QString prefixesFile = QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-problems-prefixes.xml"),
                                                                  prefixes.toUtf8());
    const ProcessMeasure prefixesReference = xmllint({QStringLiteral("--noout"), prefixesFile});
    report("parser, undeclared prefixes", timed([&] {
               std::unique_ptr<QVParser> parser = QVParser::create(nullptr, platform::URL(), 0, nullptr);
               const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
               parser->parseAsDocumentKindOptions(prefixes, &kind, 0);
               return problemCount(parser->parseError());
           }),
           &prefixesReference);
    report("formatter, undeclared prefixes", timed([&] {
               platform::Error error;
               QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(prefixes, true, &error);
               return problemCount(error);
           }),
           &prefixesReference);


    // HTML with stray end tags.
    const QString html = QStringLiteral("<html><body><p>text\n") + QStringLiteral("</b>\n").repeated(count)
        + QStringLiteral("</p></body></html>");
    const QString htmlFile = QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-problems-stray.html"),
                                                              html.toUtf8());
    const ProcessMeasure htmlReference = xmllint({QStringLiteral("--html"), QStringLiteral("--noout"), htmlFile});
    report("HTML converter, stray end tags", timed([&] {
               platform::Error error;
               xmlFreeDoc(QVHTMLParser::parseError(html, &error));
               return problemCount(error);
           }),
           &htmlReference);

    // NUL characters: read first as a DTD (the kind left to the parser), which goes on after
    // each one, then as XML.
    const QString nuls(count, QChar(0));
    report("parser, NUL characters", timed([&] {
               std::unique_ptr<QVParser> parser = QVParser::create(nullptr, platform::URL(), 0, nullptr);
               const QVXMLDocumentKind kind = QVXMLDocumentKindDetect;
               parser->parseAsDocumentKindOptions(nuls, &kind, 0);
               return problemCount(parser->parseError());
           }),
           nullptr);
    report("HTML converter, NUL characters", timed([&] {
               platform::Error error;
               xmlFreeDoc(QVHTMLParser::parseError(nuls, &error));
               return problemCount(error);
           }),
           nullptr);
    return 0;
}
