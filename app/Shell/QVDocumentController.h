// The shared document controller and the application's delegate: it brings the system up at
// launch (services in their order, the crash question, libxml2's set-up, the workspace),
// keeps the open documents (QVShellDocumentList), opens documents by type with the large-file
// question, reuses open ones and replaces an untouched untitled window, applies the stored
// state of each document's window, runs the open panel and the Open-URL window, saves the
// workspace at termination, and answers the resource cache with the live texts of open
// documents.
//
// Where the members are defined:
//   QVDocumentController.cpp           set-up, launch, crash check, libxml2, key equivalents
//   QVDocumentControllerWorkspace.cpp  workspace, run statistics, feed parameters
//   QVDocumentControllerOpening.cpp    types, opening, new documents, panels, the cache's texts
//   QVDocumentControllerServices.cpp   go-to-error, messages, templates, the quorvel: scheme
//
// Threads: main thread only, except that the resource cache reads the live texts from any
// thread through the snapshots (QVSDocumentTextSnapshots), never through a document.
#pragma once

#include "QVServices/QVSDocumentTextSnapshots.h"
#include "app/Shell/QVDocumentFactory.h"
#include "app/Shell/QVShellDocumentList.h"

#include <QDateTime>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QUrl;
class QAction;
class QCheckBox;
class QFileDialog;
class QMenu;
class QVDebugRangesWindow;
class QVOpenURLWindow;
class QWidget;

// The document types, by the names the controller tests extensions and queries against.
inline const QString QVDocumentTypeXML = QStringLiteral("XML");
inline const QString QVDocumentTypeDTD = QStringLiteral("DTD");
inline const QString QVDocumentTypeWSDL = QStringLiteral("WSDL");
inline const QString QVDocumentTypeXSD = QStringLiteral("XSD");
inline const QString QVDocumentTypeXSL = QStringLiteral("XSL");

class QVDocumentController : public QObject {
    Q_OBJECT

public:
    using DocumentPointer = std::shared_ptr<QVShellDocument>;

    // Answers whether the crash-capture layer held a report of the previous run (handling it
    // first). The default reads the crash note an unhandled error of that run left behind.
    using CrashReportingInitialiser = std::function<bool()>;

    explicit QVDocumentController(std::shared_ptr<QVDocumentFactory> factory, QObject* parent = nullptr);
    ~QVDocumentController() override;

    // The process's controller: the last one made (tests make their own); may be null.
    static QVDocumentController* sharedDocumentController();

    QVShellDocumentList& documentList() { return m_documents; }
    const std::shared_ptr<QVSDocumentTextSnapshots>& textSnapshots() const { return m_snapshots; }

    // ---- Launch (QVDocumentController.cpp) ---------------------------------------------

    // Preferences, XML constants, the version line, parser and transformers, the resource
    // cache's collaborators, the error domain, the start-up flags, the crash check, libxml2,
    // range checks, the workspace.
    void applicationWillFinishLaunching();
    // Key equivalents, the recent URLs of the Open-URL window.
    void applicationDidFinishLaunching();
    // Documents handed over at launch or by a later start: opens each; clears the restore
    // flag first (a restore that already ran stays). Answers how many opened.
    int openHandedOverDocuments(const QStringList& arguments, const QString& workingFolder);
    // After the handed-over documents: one untitled document when none is open and the flag
    // says so.
    void openUntitledDocumentIfNeeded();

    bool applicationShouldOpenUntitledFile() const { return m_shouldOpenUntitledFile; }
    void setApplicationShouldOpenUntitledFile(bool open) { m_shouldOpenUntitledFile = open; }
    bool applicationShouldRestoreSavedWorkspace() const { return m_shouldRestoreSavedWorkspace; }
    void setApplicationShouldRestoreSavedWorkspace(bool restore) { m_shouldRestoreSavedWorkspace = restore; }
    // A document handed over by the system: clears the restore flag; opens nothing itself.
    bool applicationOpenFile(const QString& path);

    void setCrashReportingInitialiser(CrashReportingInitialiser initialiser);
    // Counts a crash of the previous run and asks whether to restore the workspace anyway.
    void crashCheck();
    // libxml2's set-up for every thread of the process: the version check, our external entity
    // loader, line numbers on (for this thread and, as the default, for threads made later).
    static void setUpXMLLibrary();

    // The key equivalents set after launch, by the names of the menu items and the window
    // command each item runs (empty where the window has no such command).
    struct KeyEquivalent {
        QString actionName;
        QString command;
        QKeySequence keys;
        // The text view reads the key itself (Tab must stay with whatever field has the
        // focus), so its menu item only shows it.
        bool shownOnly;
    };
    static std::vector<KeyEquivalent> launchKeyEquivalents();
    // Sets them on the command router's actions the windows' menus show.
    static void applyLaunchKeyEquivalents();
    // Called with every document window the controller makes (the launch adds the shell's
    // menu commands to it).
    void setWindowDecorator(std::function<void(QWidget* window)> decorator);

    // ---- Activity, workspace, statistics (QVDocumentControllerWorkspace.cpp) ------------

    void applicationWillBecomeActive();
    void applicationWillResignActive();
    // The absolute URLs of the open documents that have one, front to back.
    void saveWorkspaceURLs();
    // Opens the stored list back to front; entries that fail are dropped with their state.
    void restoreWorkspace();

    // The feed's extra parameters, or none when the updater may not send them.
    std::optional<QVariantList> updateFeedParameters() const;
    static QVariantMap updateFeedParameterDictionaryWithKeyValueDisplayKeyDisplayValue(const QVariant& key,
                                                                                       const QVariant& value,
                                                                                       const QVariant& displayKey,
                                                                                       const QVariant& displayValue);
    // "%Y-%m-%dT%H:%M:%S%z" in local time.
    static QString formattedTime(const QDateTime& date);
    // "%02lu:%02lu:%02lu": hours (not wrapped), minutes, seconds.
    static QString formattedTimeInterval(double seconds);

    // ---- Types and opening (QVDocumentControllerOpening.cpp) ---------------------------

    QString typeForContentsOfURLError(const platform::URL& url, platform::Error* error) const;
    // The type of `url`, or a null string when it is none of the editor's documents (only
    // possible when `openAnyURL` is false).
    QString typeForContentsOfURLErrorOpenAnyURL(const platform::URL& url, platform::Error* error,
                                                bool openAnyURL) const;

    // Opens `url` (asking first about files over the size limit), reusing an open document of
    // that URL. `reportError` (may be null) tells whether a failure should be shown: false
    // when the user declined the large-file question.
    DocumentPointer openDocumentWithContentsOfURLDisplayErrorReportError(const platform::URL& url, bool display,
                                                                         platform::Error* error, bool* reportError);
    DocumentPointer openDocumentWithContentsOfURLDisplayError(const platform::URL& url, bool display,
                                                              platform::Error* error);

    bool documentIsCandidateForReplacement(const QVShellDocument& document) const;
    bool documentIsCandidateForReplacementWithGeneratedContentTitled(const QVShellDocument& document,
                                                                     const QString& title) const;
    DocumentPointer documentForGeneratedContentWithTitleError(const QString& title, platform::Error* error);
    DocumentPointer newDocument();
    // An untitled document whose window opens with `text`, titled `title`, edited (closing
    // asks to save) and shown: the derive window's schemas. None, with the reason, on failure.
    DocumentPointer openUntitledDocumentWithTextTitleError(const QString& text, const QString& title,
                                                           platform::Error* error);

    // File ▸ Open: the open panel, then each chosen file.
    void openDocument();
    // The open panel (non-native, with the show-hidden-files box); none when cancelled.
    std::optional<QList<platform::URL>> selectFilesAllowMultipleSelection(const QString& title, bool multiple);
    std::optional<QList<platform::URL>> selectFiles(const QString& title)
    {
        return selectFilesAllowMultipleSelection(title, true);
    }
    platform::URL selectFile(const QString& title);
    // Puts the show-hidden-files box (state from and to the preferences, applied at once) into
    // a non-native open or save panel; answers the box.
    static QCheckBox* configureAccessoryViewForPanel(QFileDialog* panel);
    // The encoding pop-up of a panel: only logged.
    void qvSetFileEncoding(const QString& senderValue);
    // Tests answer the panel: the files chosen, or none for Cancel.
    using OpenPanelRunner = std::function<std::optional<QList<platform::URL>>(const QString& title, bool multiple)>;
    void setOpenPanelRunner(OpenPanelRunner runner);

    // The Open-URL window: shown from the menu; `openURLString` is what its Open button does.
    void qvOpenURL();
    QVOpenURLWindow* openURLWindow();
    bool openURLString(const QString& text);
    void qvPerformCloseAll();

    // A modal alert with the title, the details and the error's description.
    void alertWithMessageTitleDetailsError(const QString& title, const QString& details, const platform::Error* error);

    // The resource cache's view of the documents: record a document's current text after an
    // edit (coalesced to the next turn of the event loop), and the revert announcements.
    void documentTextDidChange(const QVShellDocument* document);
    void willRevertDocumentWithURL(const platform::URL& url);
    void didRevertDocumentWithURL(const platform::URL& url);

    // ---- Services, templates, the quorvel: scheme (QVDocumentControllerServices.cpp) -------

    // Opens the error's document (an untitled one by its window title when its URL cannot be
    // opened), goes to its line and column and shows its message there.
    void gotoError(const platform::Error& error);
    // The error record in `sender`'s value (a QVariant holding a platform::Error); anything
    // else: nothing.
    void qvGotoError(const QVariant& sender);
    // A messages table as sender: the entry of its selected row (none, or a row outside the
    // entries: nothing).
    void qvGotoErrorFromTable(const QAbstractItemView* table);
    void displayTemporaryMessageInAllDocumentWindows(const QString& text);
    void displayTemporaryMessageInCurrentDocumentWindow(const QString& text);
    // The New-from-Template menu: rebuilt from `lastBuiltIn` on every aboutToShow.
    void setNewFromTemplateMenu(QMenu* menu, QAction* lastBuiltIn);
    // The application's New-from-Template menu (its fixed item: "Blank Document"), made on
    // first use; it goes when the controller goes.
    QMenu* newFromTemplateMenu();
    void buildNewFromTemplateMenu();
    // Fills the replacement candidate (or a new untitled document) with the item's template.
    void newDocumentFromTemplate(QAction* item);
    // The quorvel: commands by host (exact, case-sensitive scheme and host); any other URL
    // opens as a document. Answers whether something was done.
    bool getURL(const QString& text);
    // Takes quorvel: URLs opened inside the process (QDesktopServices::openUrl, links of the
    // documentation views with external links on) straight to getURL, without a round trip
    // through the desktop and a second start. The launch calls it once.
    void registerURLSchemeHandler();
    Q_INVOKABLE void openURLFromDesktopServices(const QUrl& url);
    void showAcknowledgementsPanel();
    void showLicenseAgreementPanel();
    // The range-debugging window, made on first use; its Dump logs each open document.
    QVDebugRangesWindow* qvDebugRanges();

signals:
    // A document opened and shown (after its state was applied).
    void documentOpened(QVShellDocument* document);
    // A document left the list (closed or replaced); compare the pointer only.
    void documentClosed(const QVShellDocument* document);

private:
    void adoptDocument(const DocumentPointer& document);
    void showDocument(const DocumentPointer& document);
    // The window of a document the controller just made: watched, keyed, decorated.
    void adoptWindow(const DocumentPointer& document);
    void recordText(const QVShellDocument* document);
    bool confirmLargeFile(const platform::URL& url, platform::Error* error);
    DocumentPointer replacementCandidate() const;
    platform::URL URLForArgument(const QString& argument, const QString& workingFolder) const;

    std::shared_ptr<QVDocumentFactory> m_factory;
    QVShellDocumentList m_documents;
    std::shared_ptr<QVSDocumentTextSnapshots> m_snapshots;
    std::vector<const QVShellDocument*> m_pendingTexts;
    bool m_shouldOpenUntitledFile = true;
    bool m_shouldRestoreSavedWorkspace = true;
    CrashReportingInitialiser m_crashReportingInitialiser;
    OpenPanelRunner m_openPanelRunner;
    QPointer<QVOpenURLWindow> m_openURLWindow;
    std::function<void(QWidget* window)> m_windowDecorator;
    QPointer<QMenu> m_newFromTemplateMenu;  // services
    QPointer<QAction> m_lastNewFromTemplateBuiltIn;
    QPointer<QVDebugRangesWindow> m_debugRangesWindow;
};
