/*
 * Prepares the XML library for a test, builds documents from texts and files, and compares
 * validation problems with those xmllint reports. lineMessages flattens an error record and
 * xmllintLineMessages parses xmllint's output into the same "line: message" strings, which
 * differencesFromXmllint then pairs off. The library set-up has to come first, since the parser is
 * initialized there.
 */
#include "GrammarTestSupport.h"

#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "common/TestEnvironment.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Catalog/QVCatalog.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>

namespace GrammarTest {

void setUpXMLLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QVParser::initialize();
        QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
        QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    });
    // Every time: tests of other folders take the loader away when they end, or leave a
    // delegate that answers for every web URL.
    QVExternalEntityLoader::install();
    QVSURLCache::sharedURLCache()->setDelegate(nullptr);
}

QVXMLRef<QVXMLDocument> parsedDocument(const QString& text, const platform::URL& url)
{
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, url, 0, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    QVXMLRef<QVXMLDocument> document = parser->document();
    // Whether the parse worked is judged by the document alone; without one, the null reference
    // goes back to the caller. parsedFile also answers null for a file it cannot open, so a null
    // does not tell which step failed.
    if (document) {
        document->setOriginalXMLString(text);
        document->setOriginalURL(url);
    }
    return document;
}

QVXMLRef<QVXMLDocument> parsedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
    return parsedDocument(text, platform::URL::fileURLWithPath(path));
}

std::vector<Problem> problemsOf(const platform::Error& record)
{
    std::vector<Problem> problems;
    // A record without the list of errors gives no problems, as an invalid QVariant turns into an
    // empty list. In the same way a missing line or column converts to 0, the value Problem uses
    // for none.
    for (const QVariant& item : record.userInfo.value(QVValidationErrorKeyErrors).toList()) {
        const auto single = item.value<platform::Error>();
        Problem problem;
        problem.kind = single.userInfo.value(QVValidationErrorKeyKind).toString();
        problem.line = single.userInfo.value(QVValidationErrorKeyLine).toLongLong();
        problem.column = single.userInfo.value(QVValidationErrorKeyColumn).toLongLong();
        problem.file = single.userInfo.value(QVValidationErrorKeyURL).value<platform::URL>().absoluteString();
        problem.message = single.localizedDescription();
        problems.push_back(problem);
    }
    return problems;
}

QStringList lineMessages(const platform::Error& record, const QStringList& kinds)
{
    QStringList lines;
    for (const Problem& problem : problemsOf(record)) {
        if (kinds.isEmpty() || kinds.contains(problem.kind))
            lines.append(QString::number(problem.line) + QStringLiteral(": ") + problem.message);
    }
    // The order is by text, not by number: "10: x" comes before "9: y". It also puts a message
    // before longer ones that begin with it, which the pairing in differencesFromXmllint relies
    // on.
    lines.sort();
    return lines;
}

QStringList xmllintLineMessages(const QStringList& arguments, const QString& path)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--nonet"), QStringLiteral("--noout")} + arguments
                                                 + QStringList{path});
    xmllint.waitForFinished(120000);
    // "a.xml:12: element b: validity error : Bad content" gives 12 and "Bad content". Other
    // output, such as "a.xml validates" or a plain parser error, does not match and is dropped.
    static const QRegularExpression problem(
        QStringLiteral("^.*?:(\\d+): (?:element [^:]+: )?(?:validity|Schemas validity|Schemas parser) (?:error|warning) : (.*)$"));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(xmllint.readAllStandardError()).split(u'\n')) {
        const QRegularExpressionMatch match = problem.match(line);
        if (match.hasMatch())
            lines.append(match.captured(1) + QStringLiteral(": ") + match.captured(2).trimmed());
    }
    lines.sort();
    return lines;
}

QString differencesFromXmllint(const QStringList& ours, const QStringList& xmllint)
{
    // Each match is taken out of this copy, so a problem listed twice needs two partners.
    QStringList unmatched = xmllint;
    QString differences;
    for (const QString& problem : ours) {
        // Only the first separator splits: "12: Element 'a': bad" gives "12" and "Element 'a':
        // bad".
        const QString line = problem.section(u':', 0, 0);
        const QString message = problem.section(QStringLiteral(": "), 1);
        // The first candidate that fits wins, so the order matters. With "5: ab" and "5: abc" in
        // both lists, the sorted order pairs them one to one; were xmllint's reversed, "ab" would
        // take "abc" and leave our "abc" without a partner.
        const auto match = std::find_if(unmatched.begin(), unmatched.end(), [&](const QString& candidate) {
            return candidate.section(u':', 0, 0) == line && candidate.section(QStringLiteral(": "), 1).startsWith(message);
        });
        if (match == unmatched.end())
            differences += QStringLiteral("only ours: ") + problem.left(200) + u'\n';
        else
            unmatched.erase(match);
    }
    for (const QString& problem : unmatched)
        differences += QStringLiteral("only xmllint's: ") + problem.left(200) + u'\n';
    return differences;
}

QString fixture(const QString& name)
{
    return QuorvelTest::dataPath(QStringLiteral("grammar/") + name);
}

platform::URL fixtureURL(const QString& name)
{
    return platform::URL::fileURLWithPath(fixture(name));
}

}  // namespace GrammarTest
