// The markup thread as the user meets it: a window (a stand-in that installs results as the
// window does, handing replaced trees to the closing worker) over the real exchange and
// coordinator, in a fresh process per run.
//
//   markup_exchange [--sizes 1,10,25] [--pairs N]
//
// For each size (MB) of generated DocBook 5 book (validated against Debian's DocBook 5 XSD
// through the catalog), --pairs N rounds (default 3) of:
// - `xmllint --noout` on the file: the reference;
// - a child process that opens the text (exchange made, thread checks in, first markup
//   applied, then the derivation and validation that follow), then types one character and
//   asks for a markup as the edit hook does; measured from that keystroke to the applied
//   markup reply (both debounce delays included), and the longest time the main thread's
//   event loop went without turning (a 1 ms timer's largest gap) while the text was marked up,
//   on opening and after the keystroke (goal: at most 16 ms).
// Reported: medians; the keystroke-to-result time against xmllint; the child's peak memory
// against the file size (one marked-up document, with its text, tree, marked-up copy and the
// derived grammar's work).
#include "BenchSupport.h"
#include "DocBookDocument.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Markup/QVMarkupExchangeDelegate.h"
#include "platform/text/TextBuffer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using QuorvelBench::now;

struct Measure : QuorvelBench::ProcessMeasure {
    double openSeconds = 0;  // exchange made -> first markup applied
    double settledSeconds = 0;  // exchange made -> validation of the opened text applied
    double keystrokeSeconds = 0;  // keystroke -> its markup applied (stored in `seconds` too)
    double editSliceMs = 0;  // the keystroke itself on the main thread (text change, request)
    double openSliceMs = 0;  // longest main-thread slice while the opened text was marked up
    double typingSliceMs = 0;  // the same after the keystroke
    double baselineMB = 0;  // resident memory when the child started (the process itself)
};

// Makes the kernel's peak-memory mark start again from what is resident now: a forked child
// inherits its parent's mark.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Holds its text in the text layer's buffer, as the editor does, and hands the markup thread
// snapshots of it.
class BenchWindow : public QVMarkupExchangeDelegate {
public:
    platform::TextBuffer text;
    std::shared_ptr<QVXML> xml;
    QVXMLRef<QVXMLDocument> document = QVXMLMakeNode<QVXMLDocument>();
    bool validated = false;
    qint64 installedVersion = -1;

    QString markupText() const override { return text.toString(); }
    std::optional<platform::TextBuffer> markupTextSnapshot() const override { return text; }
    qint64 markupTextLength() const override { return text.size(); }
    platform::URL documentFileURL() const override { return url; }
    bool isCompleting() const override { return false; }
    bool hasMarkedText() const override { return false; }
    platform::Rect textViewFrame() const override { return {0, 0, 800, 600}; }
    QVXMLRef<QVXMLDocument> XMLDocument() const override { return document; }
    bool documentHasDTDOrSchema() const override { return document && (document->hasDTD() || document->hasSchema()); }
    bool hasDocumentParseErrors() const override { return xml && !xml->documentParseError().isNull(); }
    void installMarkupResult(const std::shared_ptr<QVXML>& result) override
    {
        std::shared_ptr<QVXML> previous = std::move(xml);
        xml = result;
        document = result->document();
        installedVersion = result->version();
        QVDocumentCloser::closeMarkup(std::move(previous));
    }
    void setXMLSpecification(const std::shared_ptr<QVXMLSpecification>&) override {}
    void setDocumentValidationErrors(const platform::Error&) override { validated = true; }
    void reloadWebPreview() override {}
    void emptyMarkedUpRangesCache() override {}
    void displayAsynchronousActivity(double, double) override {}
    void displaySynchronousActivity(double, double) override {}
    void displaySynchronousActivityLabel(const QString&) override {}

    platform::URL url;
};

// Runs the event loop until `done`, answering the longest gap (ms) between turns of a 1 ms timer.
double runUntil(const std::function<bool()>& done, double timeoutSeconds)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 at = clock.nsecsElapsed();
        longest = std::max(longest, double(at - last) / 1e6);
        last = at;
    });
    ticker.start();
    while (!done() && clock.elapsed() < timeoutSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return longest;
}

void openAndType(const QString& path, Measure& m)
{
    resetPeakMemory();
    m.baselineMB = double(QuorvelBench::currentResidentBytes()) / 1048576.0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    BenchWindow window;
    window.text = platform::TextBuffer(QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr));
    window.url = platform::URL::fileURLWithPath(path);

    const double opened = now();
    QVMarkupExchange exchange(&window);
    m.openSliceMs = runUntil([&] { return window.xml != nullptr; }, 300);
    m.openSeconds = now() - opened;
    runUntil([&] { return window.validated; }, 600);
    m.settledSeconds = now() - opened;

    // One keystroke in the middle of the text, followed by the request the edit hook makes.
    const double typed = now();
    const qsizetype middle = window.text.indexOfAny(u"<", window.text.size() / 2, window.text.size()) + 1;
    window.text.replace(platform::Range{quint64(middle), 0}, u"x");
    exchange.noteTextChanged();
    exchange.scheduleDocumentMarkup();
    m.editSliceMs = (now() - typed) * 1000;
    m.typingSliceMs = runUntil([&] { return window.installedVersion == exchange.documentVersion(); }, 300);
    m.keystrokeSeconds = now() - typed;
    m.seconds = m.keystrokeSeconds;
    m.ok = window.installedVersion == exchange.documentVersion();
    exchange.shutdown();
}

void report(double megabytes, const QString& path, int pairs)
{
    using namespace QuorvelBench;
    const auto runs = coldPairs<Measure>(
        pairs, [&] { return xmllintNoout(path); }, [&](Measure& m) { openAndType(path, m); });
    const double fileMB = double(QFile(path).size()) / 1048576.0;
    const double lint = medianOf(runs.reference, &ProcessMeasure::seconds);
    const double keystroke = medianOf(runs.ours, &Measure::keystrokeSeconds);
    const double peak = medianOf(runs.ours, &ProcessMeasure::peakMB);
    const double added = peak - medianOf(runs.ours, &Measure::baselineMB);
    const double debounce = 2 * QVMarkupExchange::requestDelayForLengthCompleting(qint64(fileMB * 1048576), false);
    std::printf("\n%.0f MB generated DocBook 5 book (%.1f MB file), medians of %d fresh runs%s\n", megabytes, fileMB,
                pairs, allOK(runs.ours) ? "" : "  (a run did not finish)");
    std::printf("  xmllint --noout              %7.3f s  %8.1f MB peak\n", lint,
                medianOf(runs.reference, &ProcessMeasure::peakMB));
    std::printf("  open -> first markup applied %7.3f s; its validation applied after %.3f s\n",
                medianOf(runs.ours, &Measure::openSeconds), medianOf(runs.ours, &Measure::settledSeconds));
    std::printf("  keystroke -> markup applied  %7.3f s  (%.2fx xmllint); without the two debounce delays "
                "(%.2f s) %.3f s (%.2fx xmllint)\n",
                keystroke, keystroke / lint, debounce, keystroke - debounce, (keystroke - debounce) / lint);
    std::printf("  main thread, longest slice   %7.1f ms while opening, %.1f ms after the keystroke (goal <= 16); "
                "the keystroke itself %.1f ms\n",
                medianOf(runs.ours, &Measure::openSliceMs), medianOf(runs.ours, &Measure::typingSliceMs),
                medianOf(runs.ours, &Measure::editSliceMs));
    std::printf("  peak memory                  %8.1f MB in all; %.1f MB above the process's own start: %.1fx the "
                "file\n",
                peak, added, added / fileMB);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QVParser::initialize();
    QVExternalEntityLoader::install();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());

    QStringList arguments = application.arguments().mid(1);
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--pairs"), 3));
    QList<int> sizes = {1, 10, 25};
    const qsizetype sizesAt = arguments.indexOf(QStringLiteral("--sizes"));
    if (sizesAt >= 0 && sizesAt + 1 < arguments.size()) {
        sizes.clear();
        for (const QString& size : arguments[sizesAt + 1].split(QLatin1Char(',')))
            sizes << qMax(1, size.toInt());
    }

    QTemporaryDir folder;
    for (int megabytes : sizes) {
        const QString path = folder.filePath(QStringLiteral("generated-%1.xml").arg(megabytes));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(QuorvelBench::generatedDocBook(qint64(megabytes) * 1024 * 1024));
        out.close();
        report(megabytes, path, pairs);
    }
    return 0;
}
