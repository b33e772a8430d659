// The completion pop-up as the user meets it, in a fresh process per run:
//
//   completion_popup [--megabytes 10] [--pairs 5] [--keys 6] [--case validated|early|entities]
//
// Three cases, each opened in a document window whose text is marked up first (not measured):
// - schema: a generated DocBook 5 book of --megabytes MB (its XML Schema through the
//   catalog), the caret between two paragraphs in the middle; the completion key (Control-
//   Space) is sent to the text view once the window's validation has answered (the document
//   as a user meets it once it is open: the schema is compiled);
// - the same with the key pressed as soon as the text is marked up: the request also reads
//   and compiles the schema (what validation would otherwise have done first);
// - entities: the DocBook 4.5 guide of the tests (its DTD through the catalog) after a "&";
//   the view's entity completion (the DTD's general entities with the predefined ones).
// Measured: from the key (or the entity request) to the pop-up painted (its first grab), then
// each of --keys filter keystrokes sent to the pop-up (re-filtering, preview and filter in the
// text) up to the pop-up painted again. Medians over --pairs runs; the reference is
// `xmllint --noout` of the same document, printed beside them. Goals: open at most 50 ms,
// each filter keystroke at most 5 ms.
#include "BenchSupport.h"
#include "DocBookDocument.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Completion/QVCompletionsTableView.h"
#include "app/Completion/QVCompletionsWindowController.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

using QuorvelBench::now;

constexpr int MaximumKeys = 16;

struct Measure : QuorvelBench::ProcessMeasure {
    double openMs = 0;
    double keyMs[MaximumKeys] = {};
    int keys = 0;
    int items = 0;
};

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void sendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Opens `text` (caret before the first `marker`) in a window, marks it up, then measures.
void run(const QString& path, const QString& text, const QString& marker, bool entities, const QString& filter,
         bool waitForValidation, Measure& m)
{
    // Validation runs on the window's markup thread.
    QVDocumentWindowController controller(nullptr, waitForValidation);
    controller.setFileContents(text);
    controller.setDocumentURL(platform::URL::fileURLWithPath(path));
    controller.window()->resize(1000, 700);
    controller.window()->show();
    controller.markupDocumentSynchronously();
    QCoreApplication::processEvents();
    // The validation's answer hands the window the document's (compiled) specification.
    for (const double deadline = now() + 120; waitForValidation && now() < deadline;) {
        const QVXMLRef<QVXMLDocument> document = controller.XMLDocument();
        if (document && document->XMLSpecificationIfAvailable())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    QVTextView* view = controller.textView();
    const qsizetype at = text.indexOf(marker, text.size() / 2);
    view->setSelectedRange(platform::Range{quint64(at < 0 ? 0 : at), 0});
    if (entities)
        view->changeTextInRangeReplacementString(view->selectedRange(), QStringLiteral("&"));
    view->breakUndoCoalescing();

    const double start = now();
    if (entities)
        view->completeEntityReference(true);
    else
        sendKey(view, Qt::Key_Space, Qt::MetaModifier, QStringLiteral(" "));
    QVCompletionsWindowController* popUp = view->completionsWindowController();
    if (!popUp)
        return;
    (void)popUp->grab();
    m.openMs = (now() - start) * 1000;
    m.items = int(popUp->tableView()->visibleCompletions().size());
    for (const QChar c : filter) {
        if (m.keys == MaximumKeys || !view->completionsWindowController())
            break;
        const double keyStart = now();
        sendKey(popUp->tableView(), c.unicode() >= u'a' && c.unicode() <= u'z' ? Qt::Key_A + (c.unicode() - u'a') : 0,
                Qt::NoModifier, QString(c));
        (void)popUp->grab();
        m.keyMs[m.keys++] = (now() - keyStart) * 1000;
    }
    m.ok = true;
}

void report(const char* name, const QString& path, const QString& text, const QString& marker, bool entities,
            const QString& filter, bool waitForValidation, int pairs)
{
    const auto runs = QuorvelBench::coldPairs<Measure>(
        pairs, [&] { return QuorvelBench::xmllintNoout(path); },
        [&](Measure& m) { run(path, text, marker, entities, filter, waitForValidation, m); });
    std::vector<double> open, keys, reference, firstKey;
    int items = 0;
    for (const Measure& m : runs.ours) {
        if (!m.ok)
            continue;
        open.push_back(m.openMs);
        items = m.items;
        for (int i = 0; i < m.keys; ++i)
            keys.push_back(m.keyMs[i]);
        if (m.keys > 0)
            firstKey.push_back(m.keyMs[0]);
    }
    for (const auto& r : runs.reference)
        if (r.ok)
            reference.push_back(r.seconds * 1000);
    if (open.empty()) {
        std::printf("%s: the pop-up did not open\n", name);
        return;
    }
    const double openMedian = QuorvelBench::median(open);
    const double keyMedian = QuorvelBench::median(keys);
    const double keyWorst = keys.empty() ? -1 : *std::max_element(keys.begin(), keys.end());
    const double xmllint = QuorvelBench::median(reference);
    std::printf("%s: %d items; open median %.1f ms (goal 50: ratio %.2f), xmllint --noout %.1f ms (ratio %.2f); "
                "filter keystroke median %.2f ms, worst %.2f ms, first %.2f ms (goal 5: ratio %.2f)\n",
                name, items, openMedian, openMedian / 50, xmllint, xmllint > 0 ? openMedian / xmllint : -1,
                keyMedian, keyWorst, QuorvelBench::median(firstKey), keyMedian / 5);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The preferences and caches of the run go to a folder of its own, not the user's.
    QTemporaryDir home;
    QuorvelBench::useTemporaryHome(home.path());
    QApplication application(argc, argv);
    QVPreferences::sharedPreferences();
    QVXMLConstants::initializeConstants();
    QVParser::initialize();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    QVExternalEntityLoader::install();

    QStringList arguments = application.arguments().mid(1);
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--pairs"), 5));
    const qint64 megabytes = QuorvelBench::takeNumberOption(arguments, QStringLiteral("--megabytes"), 10);
    const int keys = int(std::min<qint64>(MaximumKeys, QuorvelBench::takeNumberOption(arguments, QStringLiteral("--keys"), 6)));

    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("book.xml"));
    {
        QFile out(book);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(QuorvelBench::generatedDocBook(megabytes * 1024 * 1024));
    }
    QString only;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--case")); at >= 0 && at + 1 < arguments.size())
        only = arguments.at(at + 1);
    const auto wanted = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    const QString bookText = readFile(book);
    if (wanted("validated"))
        report("schema (DocBook 5 book, validated)", book, bookText, QStringLiteral("<para>"), false,
           QStringLiteral("<para>").left(keys), true, pairs);
    if (wanted("early"))
        report("schema (DocBook 5 book, key before validation)", book, bookText, QStringLiteral("<para>"), false,
           QStringLiteral("<para>").left(keys), false, pairs);

    const QString guide = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/data/window/guide.xml");
    if (wanted("entities"))
        report("entities (DocBook 4.5 DTD)", guide, readFile(guide), QStringLiteral("the gutter"), true,
               QStringLiteral("eacute").left(keys), false, pairs);
    return 0;
}
