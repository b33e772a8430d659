/*
 * Checks that schemas derived from XML documents accept those same documents. A deriving function
 * returns a map from document name to schema text; roundTripFailure compiles the main entry and
 * validates each instance against it, while the helpers turn problems into readable text. An empty
 * failure text means success. The resource cache is shared by the whole process, so its delegate
 * is replaced for the length of a check and then put back.
 */
#include "DerivedSchemaRoundTrip.h"

#include "../GrammarTestSupport.h"

#include "Converter/Entry/TRSchemaConverter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSURLCache.h"
#include "QVServices/QVSURLCacheDelegate.h"
#include "QVXML/Grammar/QVXMLSchemaDeriverConverter.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"

#include <QDirIterator>
#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <memory>
#include <mutex>

namespace DerivedRoundTrip {

const QString MainSchemaName = QStringLiteral("QuorvelDerivedSchema.xsd");

namespace {

// Answers every web URL with an empty text, so that the cache never downloads it and a schema
// that needs it cannot compile; remembers each one it was asked for.
class WebRefusingDelegate : public QVSURLCacheDelegate {
public:
    QString contentsOfURLEncodingAddToCache(const platform::URL& url, platform::StringEncoding*, bool*) override
    {
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return QString();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked << url.absoluteString();
        // Empty but not null, unlike the QString() returned for other schemes, so isNull() can
        // tell an answer from no answer.
        return QStringLiteral("");
    }
    void willRevertDocumentWithURL(const platform::URL&) override {}
    void didRevertDocumentWithURL(const platform::URL&) override {}

    // Returns a copy made under the lock, so the caller can read it while further requests are
    // recorded.
    QStringList asked() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;  // guards m_asked
    QStringList m_asked;
};

// Installs a WebRefusingDelegate for its lifetime.
class WebRefusal {
public:
    // The old delegate is read in the initializer list, before the body replaces it; the shared
    // pointer also keeps it alive until the destructor puts it back.
    WebRefusal() : m_previous(QVSURLCache::sharedURLCache()->delegate())
    {
        QVSURLCache::sharedURLCache()->setDelegate(m_delegate);
    }
    ~WebRefusal() { QVSURLCache::sharedURLCache()->setDelegate(m_previous); }
    QStringList asked() const { return m_delegate->asked(); }

private:
    std::shared_ptr<QVSURLCacheDelegate> m_previous;
    std::shared_ptr<WebRefusingDelegate> m_delegate = std::make_shared<WebRefusingDelegate>();
};

QString numberedLines(const QString& text)
{
    QString numbered;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        numbered += QStringLiteral("%1: %2\n").arg(i + 1, 4).arg(lines[i]);
    return numbered;
}

QString listing(const QMap<QString, QString>& schemas)
{
    QString text;
    // The tests cut a failure text at the first line that starts with "---- " to separate the
    // problems from the schema texts, so this marker must stay in step with them.
    for (auto it = schemas.constBegin(); it != schemas.constEnd(); ++it)
        text += QStringLiteral("---- %1\n").arg(it.key()) + numberedLines(it.value());
    return text;
}

QString compileProblems(const platform::Error& record)
{
    QString text = record.localizedDescription() + u'\n';
    for (const GrammarTest::Problem& problem : GrammarTest::problemsOf(record))
        text += QStringLiteral("  %1:%2: %3\n").arg(problem.file.section(u'/', -1)).arg(problem.line).arg(problem.message);
    return text;
}

void collectValidationProblem(void* context, xmlErrorPtr error)
{
    auto* problems = static_cast<QStringList*>(context);
    *problems << QStringLiteral("  line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed());
}

// The problems of `instance` against `schema` ("" when valid). Entities are substituted, as
// libxml2's schema validation cannot walk entity references; nothing is read from the web.
QString validationProblems(xmlSchemaPtr schema, const Instance& instance)
{
    // The name serves as the document's base URL, so relative references in an instance read from
    // disk resolve against its path.
    const QByteArray url = instance.name.toUtf8();
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(instance.bytes.constData(), int(instance.bytes.size()), url.constData(), nullptr,
                      XML_PARSE_NOENT | XML_PARSE_NONET),
        &xmlFreeDoc);
    if (!document) {
        const xmlError* last = xmlGetLastError();
        return QStringLiteral("  not well-formed: %1").arg(last ? QString::fromUtf8(last->message).trimmed() : QString());
    }
    QStringList problems;
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validation(xmlSchemaNewValidCtxt(schema),
                                                                                     &xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validation.get(), &collectValidationProblem, &problems);
    const int result = xmlSchemaValidateDoc(validation.get(), document.get());
    // The caller takes an empty text as valid, so a nonzero result that came without a message,
    // such as -1 for an internal error, must still leave a line here.
    if (result != 0 && problems.isEmpty())
        problems << QStringLiteral("  libxml2 answered %1 without a message").arg(result);
    return problems.join(u'\n');
}

}  // namespace

QMap<QString, QString> schemasDerivedFromText(const Instance& instance, QString* failure)
{
    platform::Error decodeError;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(instance.bytes, nullptr, &decodeError);
    if (text.isNull()) {
        *failure = QStringLiteral("%1 does not decode: %2").arg(instance.name, decodeError.localizedDescription());
        return {};
    }
    bool hadError = false;
    QMap<QString, QString> schemas =
        QVXMLSchemaDeriverConverter().deriveW3CXMLSchemaForXMLTextWithXSDFilename(text, MainSchemaName, &hadError);
    // The map is returned even after an error, so callers have to look at the failure text, not at
    // the map. It is left untouched on success and should therefore start out empty.
    if (hadError)
        *failure = QStringLiteral("%1: the derivation failed").arg(instance.name);
    return schemas;
}

QMap<QString, QString> schemasDerivedFromFiles(const QStringList& paths, QString* failure)
{
    std::vector<platform::URL> urls;
    for (const QString& path : paths)
        urls.push_back(platform::URL::fileURLWithPath(path));
    const TRErrorReporterPtr reporter = TRErrorReporter::errorReporter();
    const std::optional<TRDerivedSchemas> schemas =
        TRSchemaConverter::deriveW3CXMLSchemaForXMLAtURLsWithXSDFilenameErrorReporter(urls, MainSchemaName, reporter);
    // A reported error rejects the whole run, even if some documents were derived.
    if (!schemas || reporter->hadError() || schemas->isEmpty()) {
        *failure = QStringLiteral("the derivation from %1 files failed").arg(paths.size());
        return {};
    }
    return *schemas;
}

QString roundTripFailure(const QMap<QString, QString>& schemas, const std::vector<Instance>& instances)
{
    if (!schemas.contains(MainSchemaName))
        return QStringLiteral("no main schema %1 among the derived documents\n").arg(MainSchemaName) + listing(schemas);
    // Declared before the specification, so web URLs stay refused through compilation, validation
    // and the specification's destruction.
    const WebRefusal refusal;
    QVXMLSpecificationW3XMLSchema specification(schemas, MainSchemaName, nullptr);
    // Held until the function returns, so the validations below run under it too; it is released
    // before the specification is destroyed.
    const auto lock = specification.lock();
    platform::Error compileError;
    const xmlSchemaPtr schema = specification.xmlSchemaWithError(&compileError);
    specification.resetSchemaErrorHandlers();
    QString failure;
    // Checked before the compile result, so a web request fails the round trip even if the schema
    // compiled, and its line comes first in the text, where a test expects it.
    if (!refusal.asked().isEmpty())
        failure += QStringLiteral("asked for web URLs: ") + refusal.asked().join(QStringLiteral(", ")) + u'\n';
    if (!schema)
        return failure + QStringLiteral("the derived schema does not compile:\n") + compileProblems(compileError) +
               listing(schemas);
    for (const Instance& instance : instances) {
        const QString problems = validationProblems(schema, instance);
        // Both values go in through one arg() call, so a "%2" inside an instance name is not taken
        // for a placeholder.
        if (!problems.isEmpty())
            failure += QStringLiteral("%1 is not valid:\n%2\n").arg(instance.name, problems);
    }
    // The schemas are listed once, after the problems of all instances. Each problem entry ends
    // with a newline, which puts the first "---- " at the start of a line.
    return failure.isEmpty() ? failure : failure + listing(schemas);
}

QString roundTripFailureOfText(const Instance& instance)
{
    QString failure;
    const QMap<QString, QString> schemas = schemasDerivedFromText(instance, &failure);
    return failure.isEmpty() ? roundTripFailure(schemas, {instance}) : failure;
}

std::vector<Instance> instancesOfFiles(const QStringList& paths)
{
    std::vector<Instance> instances;
    for (const QString& path : paths) {
        QFile file(path);
        // An unreadable file keeps its place in the result, so instances and paths correspond one
        // to one; it looks the same as an empty file.
        instances.push_back({path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
    }
    return instances;
}

QStringList filesUnder(const QString& folder, const QStringList& patterns, int step)
{
    QStringList paths;
    QDirIterator files(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << files.next();
    // The iterator promises no order, so sorting comes before sampling to pick the same files on
    // each run.
    paths.sort();
    // This also catches a step of 0, with which the loop below would never end.
    if (step <= 1)
        return paths;
    QStringList sample;
    // With 20 paths and a step of 8 this takes indexes 0, 8 and 16.
    for (int i = 0; i < paths.size(); i += step)
        sample << paths[i];
    return sample;
}

}  // namespace DerivedRoundTrip
