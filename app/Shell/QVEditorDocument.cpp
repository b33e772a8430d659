/*
 * Presents a QVDocument to the shell and puts the shell's save question in front of a window
 * close. Most calls pass to the document or to its window controller, which is looked up afresh
 * through the join and may be null. makeWindowControllers starts the watching: it installs the
 * event filter and the relay that reports text changes. A close begun at the window arrives in
 * eventFilter, which asks the shell, whereas close() sets m_closing first so that the same filter
 * lets the event through.
 */
#include "app/Shell/QVEditorDocument.h"

#include "app/Document/QVDocument.h"
#include "app/Document/QVDocumentList.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVDocumentWindowJoin.h"
#include "app/Shell/QVShellAlert.h"
#include "app/Window/QVCoordinates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QCloseEvent>
#include <QTextDocument>

QVEditorDocument::QVEditorDocument(std::shared_ptr<QVDocument> document) : m_document(std::move(document)) {}

// Takes the document out of the shared list even when close() was never called.
QVEditorDocument::~QVEditorDocument()
{
    m_closing = true;
    QVDocumentList::sharedDocumentList().removeDocument(m_document.get());
}

// Null in three cases: the document has no primary controller, that controller is not a join, or
// the join's own controller has been deleted. Nothing is cached, so callers must test the result
// each time.
QVDocumentWindowController* QVEditorDocument::windowController() const
{
    const auto join = std::dynamic_pointer_cast<QVDocumentWindowJoin>(m_document->primaryWindowController());
    return join ? join->controller() : nullptr;
}

platform::URL QVEditorDocument::fileURL() const
{
    return m_document->fileURL();
}

QString QVEditorDocument::fileType() const
{
    return m_document->fileType();
}

bool QVEditorDocument::isDocumentEdited() const
{
    // The window marks typing; the document's count follows saves and reverts.
    const QVDocumentWindowController* controller = windowController();
    return m_document->isDocumentEdited() || (controller && controller->isDocumentEdited());
}

bool QVEditorDocument::hasGeneratedContent() const
{
    return m_document->hasGeneratedContent();
}

void QVEditorDocument::setHasGeneratedContent(bool generated)
{
    m_document->setHasGeneratedContent(generated);
}

QString QVEditorDocument::XMLText() const
{
    return m_document->XMLText();
}

QWidget* QVEditorDocument::window() const
{
    QVDocumentWindowController* controller = windowController();
    return controller ? controller->window() : nullptr;
}

// A second call returns early while a controller exists, so the event filter and the relay are set
// up once for a window.
void QVEditorDocument::makeWindowControllers()
{
    if (windowController())
        return;
    m_document->makeWindowControllers();
    QVDocumentWindowController* controller = windowController();
    if (!controller)
        return;
    QWidget* window = controller->window();
    window->installEventFilter(this);
    // The text's own changes, not the view document's: a large text reaches that in slices.
    m_textChanges = std::make_unique<TextChangeRelay>(controller->textView(), [this] {
        if (QVDocumentController* shell = QVDocumentController::sharedDocumentController())
            shell->documentTextDidChange(this);
    });
}

QVEditorDocument::TextChangeRelay::TextChangeRelay(QVTextView* view, std::function<void()> changed)
    : m_view(view), m_changed(std::move(changed))
{
    m_view->textStorage().addObserver(this);
}

// The view can be deleted before the relay, for instance with its window. The QPointer is then
// null and there is no storage left to unregister from.
QVEditorDocument::TextChangeRelay::~TextChangeRelay()
{
    if (m_view)
        m_view->textStorage().removeObserver(this);
}

void QVEditorDocument::TextChangeRelay::textStorageDidReplaceCharacters(platform::TextStorage&,
                                                                        const platform::TextStorageReplacement&)
{
    m_changed();
}

void QVEditorDocument::showWindows()
{
    if (!windowController())
        makeWindowControllers();
    if (auto primary = m_document->primaryWindowController())
        primary->makeKeyWindow();
}

// Removes Qt's "[*]" modified marker, which setWindowTitle appends, so that callers and alerts see
// the plain title. Without a window the document's display name is used.
QString QVEditorDocument::windowTitle() const
{
    const QWidget* w = window();
    return w ? QString(w->windowTitle()).remove(QStringLiteral("[*]")) : m_document->displayName();
}

// Accepts text only while there is no window controller. A false result tells the caller that the
// text was not taken.
bool QVEditorDocument::setTextBeforeWindows(const QString& text)
{
    if (windowController())
        return false;
    m_document->setFileContents(text);
    return true;
}

void QVEditorDocument::markEdited()
{
    m_document->updateChangeCount(QVDocument::ChangeDone);
}

// The name goes to the document, the controller and the window. The marker at the end is where Qt
// shows the modified sign, and without it the window could not show that it has changes.
void QVEditorDocument::setWindowTitle(const QString& title)
{
    m_document->setDisplayName(title);
    if (QVDocumentWindowController* controller = windowController()) {
        controller->setDisplayName(title);
        controller->window()->setWindowTitle(title + QStringLiteral("[*]"));
    }
}

platform::Rect QVEditorDocument::windowFrame() const
{
    const QWidget* w = window();
    return w ? QVCoordinates::frameOfWindow(w) : platform::Rect{};
}

void QVEditorDocument::setWindowFrame(const platform::Rect& frame, bool display)
{
    (void)display;
    // A zero frame counts as none stored and leaves the window where it is.
    if (QWidget* w = window(); w && !frame.isZero())
        QVCoordinates::setFrameOfWindow(w, frame);
}

// These values go to the document only. The join copies the wrap settings out of the document when
// it is constructed, so a new window picks them up if this runs before makeWindowControllers.
void QVEditorDocument::applyDocumentSettings(const QVPreferences::DocumentState& state)
{
    m_document->setIndentSize(state.indentSize);
    m_document->setUseSoftTabs(state.useSoftTabs);
    m_document->setLineWrap(state.lineWrap);
    m_document->setWordWrap(state.wordWrap);
}

// Controller settings are skipped when there is no window, but the document's are still applied.
// Zero rectangles and an empty selection mean that nothing was stored, so the current values stay.
// The preview's frame is set before its visibility, so that a preview shown here already has its
// preferred frame.
void QVEditorDocument::applyWindowState(const QVPreferences::DocumentState& state, bool display)
{
    setWindowFrame(state.frame, display);
    if (QVDocumentWindowController* controller = windowController()) {
        controller->setTreeWidth(state.treeWidth);
        controller->setTreeIsVisible(state.treeIsVisible);
        controller->setMapWidth(state.mapWidth);
        controller->setMapIsVisible(state.mapIsVisible);
        controller->setMessagesHeight(state.messagesHeight);
        controller->setMessagesAreVisible(state.messagesAreVisible);
        controller->setCursorReferenceType(state.cursorReferenceType);
        controller->setSearchFilterMask(state.searchFilterMask);
        controller->setSearchUsesRegex(state.searchUsesRegex);
    }
    if (!state.webPreviewFrame.isZero())
        m_document->setPreferredWebPreviewFrame(state.webPreviewFrame);
    m_document->setWebPreviewIsVisible(state.webPreviewIsVisible);
    if (!state.selectedRanges.empty())
        m_document->setSelectedRanges(state.selectedRanges);
    if (!state.visibleRect.isZero())
        m_document->setVisibleRect(state.visibleRect);
}

void QVEditorDocument::setWebPreviewIsVisible(bool visible)
{
    m_document->setWebPreviewIsVisible(visible);
}

// False means that the close must not go on. An alert appears only if the save reported an error;
// a save that fails with a null error returns false silently.
bool QVEditorDocument::saveForClose()
{
    platform::Error error;
    if (!m_document->saveDocument(&error)) {
        if (!error.isNull())
            QVShellAlert::inform(QStringLiteral("The document \u201c%1\u201d could not be saved.").arg(windowTitle()),
                                 error.localizedDescription());
        return false;
    }
    // isDocumentEdited also looks at the window's own mark, so that mark has to be cleared here or
    // the saved document would still count as edited.
    if (QVDocumentWindowController* controller = windowController())
        controller->setDocumentEdited(false);
    return true;
}

void QVEditorDocument::close()
{
    // Set before any window closes, because eventFilter would otherwise ask the save question
    // again for the close made here.
    m_closing = true;
    // The web preview and the document window; the document forgets each controller.
    const auto controllers = m_document->windowControllers();
    for (const auto& controller : controllers) {
        controller->close();
        m_document->removeWindowController(controller.get());
    }
    QVDocumentList::sharedDocumentList().removeDocument(m_document.get());
}

bool QVEditorDocument::eventFilter(QObject* watched, QEvent* event)
{
    // Only a close of the document's own window, not started by this class, goes on to the
    // question.
    if (event->type() != QEvent::Close || m_closing || watched != window())
        return QObject::eventFilter(watched, event);
    QVDocumentController* shell = QVDocumentController::sharedDocumentController();
    if (!shell)
        return QObject::eventFilter(watched, event);
    // shared_from_this needs the object to be owned by a shared_ptr, as the factory below makes
    // it.
    const auto self = shared_from_this();  // the list lets go of it while it closes
    if (shell->documentList().closeDocumentAskingToSave(self))
        return QObject::eventFilter(watched, event);  // the window closes as it would have
    // The close was refused: the event is ignored and true keeps it from reaching the window,
    // which stays open.
    event->ignore();
    return true;
}

std::shared_ptr<QVShellDocument> QVEditorDocumentFactory::makeDocumentWithContentsOfURL(const platform::URL& url,
                                                                                        const QString& type,
                                                                                        platform::Error* error)
{
    auto document = std::make_shared<QVDocument>();
    // The document joins the shared list only after a successful read, so a failed one leaves no
    // entry behind.
    if (!document->initWithContentsOfURLOfTypeError(url, type, error))
        return nullptr;
    QVDocumentList::sharedDocumentList().addDocument(document);
    return std::make_shared<QVEditorDocument>(document);
}

std::shared_ptr<QVShellDocument>
QVEditorDocumentFactory::makeUntitledDocument(const QString& type, const QString& displayName, platform::Error* error)
{
    (void)displayName;
    (void)error;
    return std::make_shared<QVEditorDocument>(QVDocumentList::sharedDocumentList().makeUntitledDocumentOfType(type));
}
