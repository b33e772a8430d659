/*
 * Provides a simple document with its own text window, and the factory that creates such documents
 * from files, other URLs or nothing. A document starts as contents without a window;
 * makeWindowControllers builds the view, and from then on the view holds the current text. Edits
 * set the edited flag and are reported to the document controller. A close by the user is routed
 * through the controller's document list, while close() sets m_closing first so that the window
 * gives way without a question. Documents must be owned by a shared_ptr, since the closing path
 * calls shared_from_this.
 */
#include "app/Shell/QVStandInDocument.h"

#include "QVServices/QVSURLCache.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVApplicationObject.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVScreenGeometry.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QSaveFile>

namespace {

// The window asks the document list before it closes, so a close from the title bar gets the
// same save question as one from a menu.
class StandInWindow : public QMainWindow {
public:
    std::function<bool()> shouldClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps the window open. Without a callback the close is accepted.
        if (shouldClose && !shouldClose())
            event->ignore();
        else
            event->accept();
    }
};

}  // namespace

QVStandInDocument::QVStandInDocument(platform::URL url, QString type, QVTextFileContents contents,
                                     QString untitledName)
    : m_url(std::move(url)), m_type(std::move(type)), m_contents(std::move(contents)), m_title(std::move(untitledName))
{
    // A given name wins. Otherwise the title comes from the URL, so a file at /tmp/note.xml is
    // titled "note.xml". The members are read here because the parameters have already been moved
    // from.
    if (m_title.isEmpty() && !m_url.isNull())
        m_title = m_url.isFileURL() ? QFileInfo(m_url.path()).fileName() : m_url.lastPathComponent();
}

QVStandInDocument::~QVStandInDocument()
{
    m_closing = true;
    // The document may go while its window is still inside its own close event.
    if (m_window)
        m_window->deleteLater();
}

QString QVStandInDocument::XMLText() const
{
    // m_contents.text stays as it was loaded and does not follow edits, so it serves just until
    // the view exists.
    return m_textView ? m_textView->string() : m_contents.text;
}

QWidget* QVStandInDocument::window() const
{
    return m_window.data();
}

void QVStandInDocument::makeWindowControllers()
{
    // Repeated calls keep the existing window and the edits in it.
    if (m_window)
        return;
    auto* window = new StandInWindow;
    m_window = window;
    window->setObjectName(QStringLiteral("QVDocumentWindow"));
    // Closing just hides the window; the document deletes it itself, through deleteLater.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_textView = new QVTextView(window, m_contents.text);
    window->setCentralWidget(m_textView);
    window->setWindowTitle(m_title);
    window->resize(800, 600);
    // Needs m_window to be set already, as the menu bar is taken from it.
    buildMenus();
    // Connected after the view has received its text, so loading does not mark the document as
    // edited. The flag changes on the first edit, but the controller is told of every change.
    // Using the window as context ends the connection when the window is deleted.
    QObject::connect(m_textView->document(), &QTextDocument::contentsChanged, window, [this] {
        if (!m_edited) {
            m_edited = true;
            m_window->setWindowModified(true);
        }
        if (QVDocumentController* controller = QVDocumentController::sharedDocumentController())
            controller->documentTextDidChange(this);
    });
    window->shouldClose = [this] {
        // Set by close(), whose call to the window's close arrives here as well; without this test
        // the user could be asked again.
        if (m_closing)
            return true;
        QVDocumentController* controller = QVDocumentController::sharedDocumentController();
        if (!controller)
            return true;
        // This reference keeps the document alive until the call returns, even if the list drops
        // the last other one.
        const auto self = shared_from_this();  // the list lets go of it while closing
        return controller->documentList().closeDocumentAskingToSave(self);
    };
}

void QVStandInDocument::buildMenus()
{
    QMenuBar* bar = m_window->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // The controller is looked up when an item is triggered, not when the menu is built.
    const auto controller = [] { return QVDocumentController::sharedDocumentController(); };
    file->addAction(QStringLiteral("&New"), QKeySequence::New, [controller] { controller()->newDocument(); });
    file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, [controller] { controller()->openDocument(); });
    file->addAction(QStringLiteral("Open &URL..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                    [controller] { controller()->qvOpenURL(); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), QKeySequence::Close, m_window.data(), &QWidget::close);
    file->addAction(QStringLiteral("Close All"), [controller] { controller()->qvPerformCloseAll(); });
    file->addSeparator();
    // Keep Quit as the last item: QVShellWindows::addToWindow inserts Preferences before whatever
    // comes last in File.
    file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, [] {
        if (QVApplicationObject* application = QVApplicationObject::shared())
            application->terminate(QStringLiteral("File \u25b8 Quit"));
    });
    QMenu* insert = bar->addMenu(QStringLiteral("&Insert"));
    insert->addAction(QStringLiteral("Document Type Declaration"), [this] {
        // Goes in at the cursor and replaces any selected text, leaving the cursor after the
        // closing bracket.
        m_textView->textCursor().insertText(QStringLiteral("<!DOCTYPE >"));
    });
    // QVShellWindows finds this menu by its title and puts a new Window menu before it.
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About Quorvel"), [] {
        if (QVApplicationObject* application = QVApplicationObject::shared())
            application->orderFrontStandardAboutPanel();
    });
}

void QVStandInDocument::showWindows()
{
    if (!m_window)
        makeWindowControllers();
    m_window->show();
    // Raising brings the window above the others; activating asks for the keyboard focus.
    m_window->raise();
    m_window->activateWindow();
}

QString QVStandInDocument::windowTitle() const
{
    // Undoes what setWindowTitle adds: "a.xml" is set on the window as "a.xml[*]" and read back as
    // "a.xml".
    return m_window ? m_window->windowTitle().remove(QStringLiteral("[*]")) : m_title;
}

void QVStandInDocument::setWindowTitle(const QString& title)
{
    // Stored even without a window, so one built later starts with this title.
    m_title = title;
    // Qt shows an asterisk in place of [*] while the window is marked as modified, and nothing
    // otherwise.
    if (m_window)
        m_window->setWindowTitle(title + QStringLiteral("[*]"));
}

platform::Rect QVStandInDocument::windowFrame() const
{
    return m_window ? QVScreenGeometry::frameOfWidget(m_window) : platform::Rect{};
}

void QVStandInDocument::setWindowFrame(const platform::Rect& frame, bool display)
{
    (void)display;
    // A zero frame leaves the window where it is, at its present size.
    if (m_window && !frame.isZero())
        QVScreenGeometry::setFrameOfWidget(m_window, frame);
}

void QVStandInDocument::applyDocumentSettings(const QVPreferences::DocumentState& state)
{
    (void)state;  // indentation and wrapping belong to the editor's window
}

void QVStandInDocument::applyWindowState(const QVPreferences::DocumentState& state, bool display)
{
    setWindowFrame(state.frame, display);
}

bool QVStandInDocument::saveForClose()
{
    // Untitled documents and those from other URLs have no local path, so the user is asked for
    // one. Cancelling the dialog gives an empty path and false, with nothing written.
    QString path = m_url.isFileURL() ? m_url.path() : QString();
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(m_window, QStringLiteral("Save"), m_title + QStringLiteral(".xml"));
    if (path.isEmpty())
        return false;
    platform::Error error;
    const QByteArray data = m_contents.dataWithText(XMLText(), &error);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure on the
    // way leaves the old file intact. The edited flag is cleared after the commit alone.
    QSaveFile file(path);
    if (data.isNull() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    m_edited = false;
    return true;
}

void QVStandInDocument::close()
{
    // Must come before the window's close(), so that shouldClose lets it through.
    m_closing = true;
    if (m_window) {
        m_window->close();
        // Deferred because this may run inside the window's own close event.
        m_window->deleteLater();
    }
}

std::shared_ptr<QVShellDocument> QVStandInDocumentFactory::makeDocumentWithContentsOfURL(const platform::URL& url,
                                                                                         const QString& type,
                                                                                         platform::Error* error)
{
    QByteArray data;
    if (url.isFileURL()) {
        QFile file(url.path());
        if (!file.open(QIODevice::ReadOnly)) {
            platform::setError(error, platform::errorWithDescription(
                                          platform::CocoaErrorDomain, 260,
                                          QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened.")
                                              .arg(QFileInfo(url.path()).fileName()),
                                          file.errorString()));
            return nullptr;
        }
        data = file.readAll();
        std::optional<QVTextFileContents> contents = QVTextFileContents::contentsWithData(data, error);
        // The reason has been passed on through error by contentsWithData.
        if (!contents)
            return nullptr;
        return std::make_shared<QVStandInDocument>(url, type, std::move(*contents), QString());
    }
    // UTF-8 is the starting value; the cache gets its address and the result is stored with the
    // text.
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    const QString text =
        QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(url, &encoding, false, true, error);
    // A null string means failure. An empty but non-null text still opens as an empty document.
    if (text.isNull())
        return nullptr;
    QVTextFileContents contents;
    contents.text = text;
    contents.encoding = encoding;
    return std::make_shared<QVStandInDocument>(url, type, std::move(contents), QString());
}

std::shared_ptr<QVShellDocument> QVStandInDocumentFactory::makeUntitledDocument(const QString& type,
                                                                               const QString& displayName,
                                                                               platform::Error* error)
{
    (void)error;
    // The null URL makes saveForClose ask for a path later.
    return std::make_shared<QVStandInDocument>(platform::URL(), type, QVTextFileContents(), displayName);
}
