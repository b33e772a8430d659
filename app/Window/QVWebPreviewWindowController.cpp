#include "app/Window/QVWebPreviewWindowController.h"

#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVDocumentWindowJoin.h"
#include "app/Window/QVCoordinates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVWebPreviewPage.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// The application's own scheme: its documents have no location a page could resolve against.
const QString OwnScheme = QStringLiteral("quorvel");

// Where relative references of a text written to the private folder resolve: a <base> element
// after the start tag of its head (else of its html element, else after a leading doctype,
// else first). Only the start of the text is searched for them.
QByteArray withBaseElement(const QByteArray& html, const QUrl& base)
{
    if (base.isEmpty())
        return html;
    QByteArray href = base.toEncoded();
    href.replace('&', "&amp;").replace('"', "%22").replace('<', "%3C").replace('>', "%3E");
    const QByteArray element = "<base href=\"" + href + "\">";
    const QByteArray start = html.left(64 * 1024).toLower();
    auto afterStartTag = [&](const char* name) -> qsizetype {
        const QByteArray tag = QByteArray("<") + name;
        for (qsizetype at = start.indexOf(tag); at >= 0; at = start.indexOf(tag, at + 1)) {
            const char next = at + tag.size() < start.size() ? start[at + tag.size()] : '\0';
            if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/') {
                const qsizetype end = start.indexOf('>', at);
                return end < 0 ? -1 : end + 1;
            }
        }
        return -1;
    };
    qsizetype at = afterStartTag("head");
    if (at < 0)
        at = afterStartTag("html");
    if (at < 0)
        at = start.trimmed().startsWith("<!doctype") ? start.indexOf('>') + 1 : 0;
    QByteArray result = html;
    return result.insert(at, element);
}

}  // namespace

void QVWebPreviewWindowController::install()
{
    QVDocument::setWebPreviewControllerFactory(
        [](QVDocument& document) -> std::shared_ptr<QVWebPreviewControllerInterface> {
            auto join = std::dynamic_pointer_cast<QVDocumentWindowJoin>(document.primaryWindowController());
            return std::make_shared<QVWebPreviewWindowController>(&document, join ? join->controller() : nullptr);
        });
}

QVWebPreviewWindowController::QVWebPreviewWindowController(QVDocument* document,
                                                           QVDocumentWindowController* windowController)
    : m_document(document), m_documentWindowController(windowController)
{
    // A window of its own (the document window closing must not take it along), kept above
    // the document window as its transient (showWindow).
    m_window = std::make_unique<QWidget>(nullptr, Qt::Tool);
    m_window->setObjectName(QStringLiteral("QVWebPreview"));
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowOpacity(0.95);
    m_window->resize(640, 720);
    m_window->installEventFilter(this);

    m_webPreviewTabView = new QStackedWidget(m_window.get());
    m_webPreviewTabView->setObjectName(QStringLiteral("_webPreviewTabView"));
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    m_webPreviewSpinner = new QProgressBar;
    m_webPreviewSpinner->setObjectName(QStringLiteral("_webPreviewSpinner"));
    m_webPreviewSpinner->setTextVisible(false);
    m_webPreviewSpinner->setMaximumWidth(120);
    spinnerLayout->addStretch();
    spinnerLayout->addWidget(m_webPreviewSpinner, 0, Qt::AlignCenter);
    spinnerLayout->addStretch();
    m_webPreview = new QWebEngineView;
    m_webPreview->setObjectName(QStringLiteral("_webPreview"));
    m_page = new QVWebPreviewPage(m_webPreview);
    m_webPreview->setPage(m_page);
    m_webPreviewTabView->addWidget(spinnerPage);
    m_webPreviewTabView->addWidget(m_webPreview);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webPreviewTabView);
    connect(m_page, &QWebEnginePage::loadFinished, this, &QVWebPreviewWindowController::didEndLoading);

    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(ReloadDelay);
    connect(&m_reloadTimer, &QTimer::timeout, this, &QVWebPreviewWindowController::reloadFromDocument);

    showSpinner();
    updateTitle();
    observeTextView();
}

QVWebPreviewWindowController::~QVWebPreviewWindowController()
{
    // The engine may answer pending scripts while the page goes: the answers are ignored.
    m_tearingDown = true;
    m_reloadTimer.stop();
    if (m_observedTextView)
        m_observedTextView->textStorage().removeObserver(this);
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
    if (m_window)
        m_window->removeEventFilter(this);
    // The page goes before the folder its large text was loaded from.
    m_window.reset();
}

QWidget* QVWebPreviewWindowController::window() const
{
    return m_window.get();
}

void QVWebPreviewWindowController::close()
{
    m_closing = true;
    m_reloadTimer.stop();
    if (m_window)
        m_window->close();
}

void QVWebPreviewWindowController::setFrame(const platform::Rect& frame)
{
    QVCoordinates::setFrameOfWindow(m_window.get(), frame);
}

void QVWebPreviewWindowController::showWindow()
{
    if (m_documentWindowController) {
        QWidget* documentWindow = m_documentWindowController->window();
        documentWindow->winId();
        m_window->winId();
        if (m_window->windowHandle() && documentWindow->windowHandle())
            m_window->windowHandle()->setTransientParent(documentWindow->windowHandle());
        // A page without a title of its own is named after the document window.
        connect(documentWindow, &QWidget::windowTitleChanged, this, &QVWebPreviewWindowController::updateTitle,
                Qt::UniqueConnection);
    }
    m_window->show();
    m_window->raise();
}

QString QVWebPreviewWindowController::privateFolder() const
{
    return m_privateFolder ? m_privateFolder->path() : QString();
}

// --- Loading --------------------------------------------------------------------------------

void QVWebPreviewWindowController::loadHTMLBaseURL(const QString& html, const platform::URL& baseURL)
{
    m_pendingHTML = html;
    m_pendingBase =
        baseURL.scheme().compare(OwnScheme, Qt::CaseInsensitive) == 0 ? QUrl() : QUrl(baseURL.absoluteString());
    m_hasPending = true;
    startPendingLoad();
}

void QVWebPreviewWindowController::scheduleReload()
{
    // Not restarted by further changes: typing without a pause still reloads now and then.
    if (!m_closing && !m_reloadTimer.isActive())
        m_reloadTimer.start();
}

void QVWebPreviewWindowController::reloadFromDocument()
{
    if (!m_document || m_closing)
        return;
    loadHTMLBaseURL(m_document->XMLText(), m_document->fileURL());
}

void QVWebPreviewWindowController::startPendingLoad()
{
    if (m_loadInFlight || !m_hasPending)
        return;
    // A text already shown is not loaded again (markup results come without a change).
    if (m_lastLoadSucceeded && m_pendingHTML == m_loadedHTML && m_pendingBase == m_loadedBase) {
        m_hasPending = false;
        m_pendingHTML.clear();
        return;
    }
    m_loadInFlight = true;
    // The position the user scrolled to, read from the page itself (the view's own copy
    // lags behind); after a failed load the point from before it stays.
    if (!m_hasLoaded || !m_lastLoadSucceeded) {
        beginLoad();
        return;
    }
    m_page->runJavaScript(QStringLiteral("[window.scrollX, window.scrollY]"), QWebEngineScript::ApplicationWorld,
                          [self = QPointer(this)](const QVariant& position) {
                              if (!self || self->m_tearingDown)
                                  return;
                              const QVariantList xy = position.toList();
                              if (xy.size() == 2)
                                  self->m_scrollPoint = QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble()));
                              self->beginLoad();
                          });
}

void QVWebPreviewWindowController::beginLoad()
{
    if (!m_hasPending) {
        m_loadInFlight = false;
        return;
    }
    const QString html = std::exchange(m_pendingHTML, QString());
    const QUrl base = m_pendingBase;
    m_hasPending = false;
    m_loadedHTML = html;
    m_loadedBase = base;

    // The engine takes an inline text as a data: URL of its percent-encoded UTF-8.
    const QByteArray utf8 = html.toUtf8();
    const bool inlineFits = utf8.size() * 3 < InlineURLLimit || utf8.toPercentEncoding().size() + 64 < InlineURLLimit;
    if (inlineFits) {
        m_page->expectOwnLoad(QUrl());
        m_page->setHtml(html, base);
        return;
    }
    QUrl fileURL;
    if (!writeLargeText(withBaseElement(utf8, base), &fileURL)) {
        m_page->expectOwnLoad(QUrl());
        m_page->setHtml(QStringLiteral("<p>The text is too large to preview inline and could not be written to a "
                                       "private temporary folder.</p>"));
        return;
    }
    m_page->expectOwnLoad(fileURL);
    m_page->load(fileURL);
}

bool QVWebPreviewWindowController::writeLargeText(const QByteArray& html, QUrl* fileURL)
{
    if (!m_privateFolder) {
        // mkdtemp: a new folder only we can enter, under a name nobody could prepare.
        m_privateFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvel-preview-XXXXXX"));
        if (!m_privateFolder->isValid()) {
            m_privateFolder.reset();
            return false;
        }
        QFile::setPermissions(m_privateFolder->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString path = m_privateFolder->filePath(QStringLiteral("preview.html"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit())
        return false;
    *fileURL = QUrl::fromLocalFile(path);
    return true;
}

void QVWebPreviewWindowController::didEndLoading(bool ok)
{
    m_loadInFlight = false;
    m_hasLoaded = true;
    m_lastLoadSucceeded = ok;
    const QPoint point = m_scrollPoint;
    m_page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2); document.title").arg(point.x()).arg(point.y()),
                          QWebEngineScript::ApplicationWorld, [self = QPointer(this), ok](const QVariant& title) {
                              if (!self || self->m_tearingDown)
                                  return;
                              if (ok) {
                                  self->m_pageTitle = title.toString();
                                  self->showWebView();
                              }
                              emit self->loadEnded(ok);
                              self->startPendingLoad();
                          });
}

// --- Pages and title ------------------------------------------------------------------------

bool QVWebPreviewWindowController::isShowingWebView() const
{
    return m_webPreviewTabView->currentIndex() == 1;
}

void QVWebPreviewWindowController::showSpinner()
{
    m_webPreviewSpinner->setRange(0, 0);  // busy: moves on its own
    m_webPreviewTabView->setCurrentIndex(0);
}

void QVWebPreviewWindowController::showWebView()
{
    m_webPreviewSpinner->setRange(0, 1);
    m_webPreviewTabView->setCurrentIndex(1);
    updateTitle();
}

QString QVWebPreviewWindowController::windowTitleForDocumentDisplayName(const QString& name) const
{
    (void)name;
    if (isShowingWebView() && !m_pageTitle.trimmed().isEmpty())
        return m_pageTitle;
    QString title;
    if (m_documentWindowController)
        title = m_documentWindowController->windowTitleForMessages();
    else if (m_document)
        title = m_document->displayName();
    return QStringLiteral("Web Preview for %1").arg(title);
}

void QVWebPreviewWindowController::updateTitle()
{
    m_window->setWindowTitle(windowTitleForDocumentDisplayName(QString()));
}

// --- Following the document ----------------------------------------------------------------

void QVWebPreviewWindowController::observeTextView()
{
    if (!m_documentWindowController)
        return;
    m_documentWindowController->window();  // loaded: its text view exists
    if (!m_documentWindowController->textView())
        return;
    m_observedTextView = m_documentWindowController->textView();
    m_observedTextView->textStorage().addObserver(this);
}

void QVWebPreviewWindowController::textStorageDidReplaceCharacters(platform::TextStorage&,
                                                                   const platform::TextStorageReplacement&)
{
    scheduleReload();
}

bool QVWebPreviewWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (m_document && m_window->isVisible())
            m_document->setPreferredWebPreviewFrame(QVCoordinates::frameOfWindow(m_window.get()));
        break;
    case QEvent::Close:
        // Closed by the user: the document lets the preview go a moment later, outside this
        // event (it owns this controller), and its observers then read "not visible".
        if (!m_closing && m_document) {
            m_closing = true;
            m_reloadTimer.stop();
            const QVWindowController* key = this;  // compared only: it may be gone by then
            QTimer::singleShot(100, m_document.data(), [document = m_document, key] {
                if (document)
                    document->removeWindowController(key);
            });
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
