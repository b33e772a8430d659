// The web preview of a document: its text rendered as a web page in a slightly transparent
// tool window beside the document window (QWebEngineView, page QVWebPreviewPage with its safe
// settings). A spinner shows until the first load finishes, then the page.
//
// Loads: the document's text with the document's file URL as base (none for a "quorvel:"
// document). The text goes to the engine inline while its encoded form stays under the
// engine's 2 MB limit for inline pages; a larger text is written to a private folder (0700,
// made by us, removed with the preview) and loaded from there, with a <base> element naming
// the document's location put into its head so that its relative references still resolve.
//
// Reloads: every change of the document window's text, and every `scheduleReload`, asks for a
// reload ReloadDelay ms later; the requests in between become one. Loads never overlap: a
// reload asked for during a load starts when it ends. Before each load the page's scroll
// position is read, and each ended load (finished or failed) scrolls back to it.
//
// Title: the page's own title once it shows, else "Web Preview for <document window title>".
//
// The document owns the controller (its window controllers). The preview is a window of its
// own, the document window's transient, so it stays above that window.
//
// Main thread only.
#pragma once

#include "app/Document/QVWebPreviewControllerInterface.h"
#include "platform/text/TextStorageObserver.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class QProgressBar;
class QStackedWidget;
class QTemporaryDir;
class QVDocument;
class QVDocumentWindowController;
class QVTextView;
class QVWebPreviewPage;
class QWebEngineView;
class QWidget;

class QVWebPreviewWindowController : public QObject,
                                     public QVWebPreviewControllerInterface,
                                     private platform::TextStorageObserver {
    Q_OBJECT

public:
    // How long reloads wait for more changes.
    static constexpr int ReloadDelay = 250;
    // The longest data: URL the engine takes, which is how it is given a text inline.
    static constexpr qsizetype InlineURLLimit = 2 * 1024 * 1024;

    // Makes every document's web preview one of these (once, at launch).
    static void install();

    // `windowController` (may be null) is the document's window: the preview's parent, whose
    // text changes are followed and whose title names the preview.
    QVWebPreviewWindowController(QVDocument* document, QVDocumentWindowController* windowController);
    ~QVWebPreviewWindowController() override;

    // --- QVWebPreviewControllerInterface -----------------------------------------------------
    QWidget* window() const override;
    void close() override;
    void setFrame(const platform::Rect& frame) override;
    void showWindow() override;
    void loadHTMLBaseURL(const QString& html, const platform::URL& baseURL) override;
    void scheduleReload() override;

    // The title rule; the name is not used (the document window's title is).
    QString windowTitleForDocumentDisplayName(const QString& name) const;
    bool isShowingWebView() const;
    void showSpinner();
    void showWebView();

    QWebEngineView* webView() const { return m_webPreview; }
    QVWebPreviewPage* page() const { return m_page; }
    QProgressBar* spinner() const { return m_webPreviewSpinner; }
    // The scroll position the next ended load goes back to.
    QPoint scrollPoint() const { return m_scrollPoint; }
    bool isLoading() const { return m_loadInFlight; }
    // Where large texts are written; empty until one was.
    QString privateFolder() const;

signals:
    // A load ended and the page was scrolled back (after the title of a finished load is known).
    void loadEnded(bool ok);

private:
    void textStorageDidReplaceCharacters(platform::TextStorage& storage,
                                         const platform::TextStorageReplacement& replacement) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void reloadFromDocument();
    void startPendingLoad();
    void beginLoad();
    bool writeLargeText(const QByteArray& html, QUrl* fileURL);
    void didEndLoading(bool ok);
    void updateTitle();
    void observeTextView();

    QPointer<QVDocument> m_document;
    QPointer<QVDocumentWindowController> m_documentWindowController;
    QPointer<QVTextView> m_observedTextView;
    std::unique_ptr<QWidget> m_window;
    QStackedWidget* m_webPreviewTabView = nullptr;
    QProgressBar* m_webPreviewSpinner = nullptr;
    QWebEngineView* m_webPreview = nullptr;
    QVWebPreviewPage* m_page = nullptr;
    std::unique_ptr<QTemporaryDir> m_privateFolder;
    QTimer m_reloadTimer;

    // What is to be loaded next, and what was loaded last.
    QString m_pendingHTML;
    QUrl m_pendingBase;
    bool m_hasPending = false;
    QString m_loadedHTML;
    QUrl m_loadedBase;
    bool m_lastLoadSucceeded = false;

    bool m_loadInFlight = false;
    bool m_hasLoaded = false;  // a load has ended: there is a page to read the scroll of
    QPoint m_scrollPoint;
    QString m_pageTitle;
    bool m_closing = false;
    bool m_tearingDown = false;
};
