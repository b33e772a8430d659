// A fake document window for the markup exchange, and the captures its tests read: log lines
// and internal-error reports (both may come from the markup thread).
#pragma once

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Markup/QVMarkupExchangeDelegate.h"
#include "QVXML/Grammar/GrammarTestSupport.h"
#include "common/TestEnvironment.h"

#include <QFile>
#include <QStringList>

#include <mutex>

namespace MarkupExchangeTest {

inline void setUpXMLLibrary()
{
    GrammarTest::setUpXMLLibrary();
}

inline QString fixtureText(const QString& relativePath)
{
    QFile file(QuorvelTest::dataPath(relativePath));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Log lines (their text after the "operation:line:address  " prefix) and internal-error
// reports made while an instance lives.
class Captures {
public:
    Captures()
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            logTexts().clear();
            reports().clear();
        }
        // The sink runs under the log's own lock: this one is never held while calling the log.
        quorvel_log_client->setSink(
            [](int, const QByteArray& line) {
                const QString text = QString::fromUtf8(line).trimmed();
                const qsizetype separator = text.indexOf(QStringLiteral("  "), text.indexOf(QStringLiteral("  ")) + 2);
                std::lock_guard<std::mutex> lock(mutex());
                logTexts() << (separator < 0 ? text : text.mid(separator + 2));
            },
            false);
        QVErrorRecoveryAttempter::setPresentationHandler([](const platform::Error& error) {
            std::lock_guard<std::mutex> lock(mutex());
            reports() << error.localizedDescription();
        });
    }
    ~Captures()
    {
        QVErrorRecoveryAttempter::setPresentationHandler(nullptr);
        quorvel_log_client->setSink(nullptr, true);
    }
    Captures(const Captures&) = delete;
    Captures& operator=(const Captures&) = delete;

    QStringList log() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return logTexts();
    }
    QStringList internalErrors() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return reports();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& logTexts()
    {
        static QStringList list;
        return list;
    }
    static QStringList& reports()
    {
        static QStringList list;
        return list;
    }
};

// What the window side does with results, recorded in order. Progress goes to its own list.
class FakeWindow : public QVMarkupExchangeDelegate {
public:
    QString text;
    platform::URL url;
    bool completing = false;
    bool markedText = false;
    std::shared_ptr<QVXML> xml;
    QVXMLRef<QVXMLDocument> document = QVXMLMakeNode<QVXMLDocument>();
    std::shared_ptr<QVXMLSpecification> specification;
    platform::Error validationErrors;
    QStringList events;  // "markup", "specification <class>", "valid", "invalid", "cache emptied", ...
    QStringList progress;  // "stage/stages" of the asynchronous display
    QStringList synchronous;  // "stage/stages" and "label <text>" of the synchronous display
    // Versions of the installed results and the text each was installed over.
    std::vector<std::pair<qint64, QString>> installed;
    double shownStage = 0, shownStages = 0;

    bool useSnapshot = false;  // answer the text as a text-layer buffer, as the window does
    mutable int wholeTextCopies = 0;

    QString markupText() const override
    {
        ++wholeTextCopies;
        return text;
    }
    std::optional<platform::TextBuffer> markupTextSnapshot() const override
    {
        return useSnapshot ? std::optional<platform::TextBuffer>(platform::TextBuffer(text)) : std::nullopt;
    }
    qint64 markupTextLength() const override { return text.size(); }
    platform::URL documentFileURL() const override { return url; }
    bool isCompleting() const override { return completing; }
    bool hasMarkedText() const override { return markedText; }
    platform::Rect textViewFrame() const override { return {0, 0, 600, 400}; }
    QVXMLRef<QVXMLDocument> XMLDocument() const override { return document; }
    bool documentHasDTDOrSchema() const override { return document && (document->hasDTD() || document->hasSchema()); }
    bool hasDocumentParseErrors() const override { return xml && !xml->documentParseError().isNull(); }

    void installMarkupResult(const std::shared_ptr<QVXML>& result) override
    {
        if (!result->documentParseError().isNull() && result->document() && specification)
            result->document()->setXMLSpecification(specification);
        xml = result;
        document = result->document();
        installed.emplace_back(result->version(), text);
        events << QStringLiteral("markup");
    }
    void setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& s) override
    {
        specification = s;
        events << QStringLiteral("specification ") + QString::fromLatin1(s->className());
    }
    void setDocumentValidationErrors(const platform::Error& errors) override
    {
        validationErrors = errors;
        events << (errors.isNull() ? QStringLiteral("valid") : QStringLiteral("invalid"));
    }
    void reloadWebPreview() override { events << QStringLiteral("preview"); }
    void emptyMarkedUpRangesCache() override { events << QStringLiteral("cache emptied"); }
    void displayAsynchronousActivity(double stage, double stages) override
    {
        shownStage = stage;
        shownStages = stages;
        progress << QString::number(stage) + QLatin1Char('/') + QString::number(stages);
    }
    void displaySynchronousActivity(double stage, double stages) override
    {
        synchronous << QString::number(stage) + QLatin1Char('/') + QString::number(stages);
    }
    void displaySynchronousActivityLabel(const QString& label) override
    {
        synchronous << QStringLiteral("label ") + label;
    }
    void markupExchangeWillShutDown() override { events << QStringLiteral("will shut down"); }
    void markupExchangeDidShutDown() override { events << QStringLiteral("did shut down"); }
};

}  // namespace MarkupExchangeTest
