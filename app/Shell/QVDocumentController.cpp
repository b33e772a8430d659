// The controller's set-up and the launch sequence.
#include "app/Shell/QVDocumentController.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVRange.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/QVXMLConstants.h"
#include "QVXML/Transform/QVXSLTransformer.h"
#include "app/Editor/QVLinkOpener.h"
#include "app/Shell/QVShellAlert.h"
#include "app/QVPreferences.h"
#include "app/QVProcessStartup.h"
#include "app/Shell/QVOpenURLWindow.h"
#include "app/Window/QVCommandRouter.h"

#include <QAction>
#include <QComboBox>
#include <QWidget>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#ifndef QUORVEL_VERSION
// Applies only when the build defines no version. It must be a string literal, since the launch
// log prints it through %s.
#define QUORVEL_VERSION "0"
#endif

namespace {

QVDocumentController* sharedController = nullptr;

// The crash note an unhandled error of the previous run left: logged, then gone.
bool previousRunLeftACrashNote()
{
    const QString note = QVErrorRecoveryAttempter::takeCrashReportInfoOfPreviousRun();
    if (note.isEmpty())
        return false;
    QVLogFunction(QVLogLevelInformation, "the previous run ended after an unhandled error: %@", note);
    return true;
}

}  // namespace

QVDocumentController::QVDocumentController(std::shared_ptr<QVDocumentFactory> factory, QObject* parent)
    : QObject(parent),
      m_factory(std::move(factory)),
      m_snapshots(std::make_shared<QVSDocumentTextSnapshots>()),
      m_crashReportingInitialiser(&previousRunLeftACrashNote)
{
    // A later controller takes over this pointer, and the link opener below is replaced with it.
    sharedController = this;
    m_documents.setDocumentRemovedHandler([this](const QVShellDocument* document) {
        m_snapshots->removeDocument(document);
        // The pending list holds raw pointers, so a document must leave it on removal or a later
        // recording would follow a dangling one.
        std::erase(m_pendingTexts, document);
        emit documentClosed(document);
    });
    // A link followed in a document opens a file of the editor's types as a document; any
    // other file is only shown in its folder (QVLinkOpener).
    QVLinkOpener::setDocumentOpener([this](const QUrl& link) {
        // The type is tested with openAnyURL false, so a foreign file gives an empty type and is
        // declined before any attempt to open it. A file of a known type that fails to open also
        // answers false.
        const platform::URL url = platform::URL::fileURLWithPath(link.toLocalFile());
        if (typeForContentsOfURLErrorOpenAnyURL(url, nullptr, false).isEmpty())
            return false;
        platform::Error error;
        return openDocumentWithContentsOfURLDisplayError(url, true, &error) != nullptr;
    });
}

QVDocumentController::~QVDocumentController()
{
    // An older controller destroyed after a newer one was made must not clear the newer one's
    // registration. When the newest goes, the pointer becomes null; it does not fall back to an
    // older one.
    if (sharedController == this)
        sharedController = nullptr;
    QVLinkOpener::setDocumentOpener(nullptr);
    // Members die in reverse order of declaration, so m_pendingTexts and m_snapshots go before
    // m_documents. Without this reset, a removal in that interval would reach destroyed members.
    m_documents.setDocumentRemovedHandler(nullptr);
    QVSURLCache* cache = QVSURLCache::sharedURLCache();
    // The cache is shared by the process, so the delegate is withdrawn only if it is still this
    // controller's.
    if (cache->delegate() == m_snapshots)
        cache->setDelegate(nullptr);
}

QVDocumentController* QVDocumentController::sharedDocumentController()
{
    return sharedController;
}

// The order matters. The two start-up flags are read before crashCheck, which may change them;
// read afterwards, they would overwrite the user's answer. restoreWorkspace comes last because it
// opens documents, which rely on the parser, the cache's collaborators and the libxml2 settings
// made above.
void QVDocumentController::applicationWillFinishLaunching()
{
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    QVXMLConstants::initialize();
    // The crash count is logged before crashCheck runs, so a crash of the previous run is not yet
    // included in it.
    quorvel_log_client->log(QVLogLevelInformation,
                            platform::format("VELK Quorvel Version %s [%s] %lu / %lu / %lu", QUORVEL_VERSION, "Release",
                                             preferences->totalRunCount(), preferences->totalRunDays(),
                                             preferences->totalCrashCount())
                                .toUtf8());
    QVParser::initialize();
    QVXSLTransformer::initialize();

    QVSURLCache* cache = QVSURLCache::sharedURLCache();
    cache->setEncodingUtils(std::make_shared<QVSEncodingUtils>());
    cache->setCatalog(QVCatalog::sharedCatalog());
    cache->setDelegate(m_snapshots);

    QVErrorDomain = QStringLiteral("org.quorvel.Quorvel.ErrorDomain");

    m_shouldRestoreSavedWorkspace = QVPreferences::restoreWorkspace();
    m_shouldOpenUntitledFile = QVPreferences::openUntitledDocument();
    QVInstallUncaughtExceptionHandler();
    crashCheck();
    setUpXMLLibrary();
    QVXMLRangeChecksEnabled.store(true);
    restoreWorkspace();
}

void QVDocumentController::applicationDidFinishLaunching()
{
    applyLaunchKeyEquivalents();
    openURLWindow()->setRecentURLs(QVPreferences::recentURLs());
}

// Has an effect only when called before crashCheck, which the launch runs. An empty function
// counts as no report.
void QVDocumentController::setCrashReportingInitialiser(CrashReportingInitialiser initialiser)
{
    m_crashReportingInitialiser = std::move(initialiser);
}

void QVDocumentController::crashCheck()
{
    // Either sign of a crash is enough, and both together count once: a total of 3 becomes 4, not
    // 5. The stored flag is not read when the initialiser already answered true.
    const bool crashReport = m_crashReportingInitialiser && m_crashReportingInitialiser();
    if (!crashReport && !QVPreferences::unhandledErrorEncounteredOnPreviousInvocation())
        return;
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    preferences->setTotalCrashCount(preferences->totalCrashCount() + 1);
    if (m_shouldRestoreSavedWorkspace) {
        // Both flags stay down while the question is up, so code reading them meanwhile neither
        // restores nor opens an untitled document.
        m_shouldRestoreSavedWorkspace = false;
        m_shouldOpenUntitledFile = false;
        const int answer = QVShellAlert::ask(
            QStringLiteral("Quorvel encountered an unexpected error last time it ran."),
            QStringLiteral("As a precaution, Quorvel will skip restoring your previous document workspace. Click "
                           "\"Restore my workspace\" to reload your previously opened documents anyway.\n"),
            QStringLiteral("OK"), QStringLiteral("Restore my workspace"), QString());
        // Only the answer 0 restores the workspace, and it leaves the untitled flag down. With any
        // other answer the workspace stays closed and the untitled flag returns to the user's
        // preference.
        if (answer == 0)
            m_shouldRestoreSavedWorkspace = true;
        else
            m_shouldOpenUntitledFile = QVPreferences::openUntitledDocument();
    }
    // Reset even when no question was asked; otherwise the same crash would be counted again at
    // the next start.
    QVPreferences::setUnhandledErrorEncounteredOnPreviousInvocation(false);
}

void QVDocumentController::setUpXMLLibrary()
{
    // 20702 is 2.7.2 in libxml2's numbering: major times 10000, minor times 100, then micro. The
    // call returns nothing, so a mismatch is only reported by the library and the launch goes on.
    xmlCheckVersion(20702);
    QVExternalEntityLoader::install();
    // libxml2 keeps this default per thread: set it here and as the default of later threads.
    xmlLineNumbersDefault(1);
    xmlThrDefLineNumbersDefaultValue(1);
}

bool QVDocumentController::applicationOpenFile(const QString& path)
{
    (void)path;
    m_shouldRestoreSavedWorkspace = false;
    return false;
}

// Works through the arguments in order, and one failure does not stop the rest. A command, a file
// that opens and a file that fails give 2.
int QVDocumentController::openHandedOverDocuments(const QStringList& arguments, const QString& workingFolder)
{
    int opened = 0;
    for (const QString& argument : arguments) {
        // The application's own scheme (exact case) is a command, not a document.
        if (argument.startsWith(QLatin1String("quorvel:"), Qt::CaseSensitive)) {
            // A command is counted whatever getURL answers, and this branch leaves both start-up
            // flags alone.
            getURL(argument);
            ++opened;
            continue;
        }
        const platform::URL url = URLForArgument(argument, workingFolder);
        if (url.isNull())
            continue;
        // Runs before the attempt, so the restore flag drops even if opening fails. The untitled
        // flag drops only on success, so a start whose files all fail can still end with an
        // untitled document.
        applicationOpenFile(url.isFileURL() ? url.path() : argument);
        platform::Error error;
        // Starts true so that a failure is shown unless the opening code clears it, as it does
        // when the user declines a large file.
        bool reportError = true;
        if (openDocumentWithContentsOfURLDisplayErrorReportError(url, true, &error, &reportError)) {
            ++opened;
            m_shouldOpenUntitledFile = false;
        } else if (reportError) {
            // The reason and suggestion are already in the two texts, so no error is passed on to
            // be described again.
            alertWithMessageTitleDetailsError(
                QStringLiteral("The document \"%1\" could not be opened. %2")
                    .arg(NSURLExtensions::lastPathComponentQV(url), error.localizedFailureReason()),
                error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString(), nullptr);
        }
    }
    return opened;
}

void QVDocumentController::openUntitledDocumentIfNeeded()
{
    // Call this after the handed-over documents have been tried. A restored workspace document
    // also makes the list non-empty and prevents the untitled one.
    if (m_documents.isEmpty() && m_shouldOpenUntitledFile)
        newDocument();
}

std::vector<QVDocumentController::KeyEquivalent> QVDocumentController::launchKeyEquivalents()
{
    // Command is Ctrl, Control is Meta, Option is Alt. Control-Tab (re-indent) is Ctrl+I:
    // window managers take Meta+Tab.
    const auto keys = [](QKeyCombination combination) { return QKeySequence(combination); };
    // Entries with this empty command have no action to look up, so applyLaunchKeyEquivalents
    // passes over them. Backtab appears with Shift because Qt reports Shift+Tab as that key.
    const QString none;
    return {
        {QStringLiteral("_indent"), none, keys(Qt::CTRL | Qt::Key_I), true},
        {QStringLiteral("_selectNextValue"), QStringLiteral("qvSelectNextValue"), keys(Qt::Key_Tab), true},
        {QStringLiteral("_selectNextAttributeValue"), QStringLiteral("qvSelectNextAttributeOrNamespaceValue"),
         keys(Qt::ALT | Qt::Key_Tab), true},
        {QStringLiteral("_selectPreviousValue"), QStringLiteral("qvSelectPreviousValue"),
         keys(Qt::SHIFT | Qt::Key_Backtab), true},
        {QStringLiteral("_selectPreviousAttributeValue"), QStringLiteral("qvSelectPreviousAttributeOrNamespaceValue"),
         keys(Qt::ALT | Qt::SHIFT | Qt::Key_Backtab), true},
        {QStringLiteral("_gotoParentNode"), QStringLiteral("qvGotoParentNode"), keys(Qt::CTRL | Qt::META | Qt::Key_Up),
         false},
        {QStringLiteral("_gotoPreviousNodeBeforeInsertionPoint"), QStringLiteral("qvGotoPreviousNode"),
         keys(Qt::CTRL | Qt::META | Qt::Key_Left), false},
        {QStringLiteral("_gotoPreviousNodeInTree"), none, keys(Qt::CTRL | Qt::META | Qt::ALT | Qt::Key_Left), false},
        {QStringLiteral("_gotoNextNodeAfterInsertionPoint"), QStringLiteral("qvGotoNextNode"),
         keys(Qt::CTRL | Qt::META | Qt::Key_Right), false},
        {QStringLiteral("_gotoNextNodeInTree"), none, keys(Qt::CTRL | Qt::META | Qt::ALT | Qt::Key_Right), false},
    };
}

void QVDocumentController::applyLaunchKeyEquivalents()
{
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    for (const KeyEquivalent& equivalent : launchKeyEquivalents()) {
        // Only actions the router already holds are changed; a command without one is skipped, so
        // the actions must exist before this runs.
        QAction* action = equivalent.command.isEmpty() ? nullptr : router.existingActionForCommand(equivalent.command);
        if (!action)
            continue;
        if (!equivalent.shownOnly) {
            action->setShortcut(equivalent.keys);
            continue;
        }
        // A menu shows what follows a tab in an item's text as its key.
        const QString title = action->text().section(u'\t', 0, 0);
        // The title was cut at its first tab, so a repeated call replaces the shown key instead of
        // adding a second one.
        action->setText(title + u'\t' + equivalent.keys.toString(QKeySequence::NativeText));
    }
}
