/*
 * Builds a document window on first request, sets it up from the preferences and the given text,
 * and connects it to the edit hook, the markup exchange and the command router. window() runs
 * buildWindow and then windowDidLoad; methods that touch the views need both to have run. The
 * counter m_textChange is raised around the controller's own text changes, and the colouring
 * handlers do nothing unless it is zero. A process-wide list of controllers, last active first,
 * gives the current window and the one a new window is cascaded from. Closing and destruction both
 * stop the observers and shut the markup down.
 */
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVDocumentEditHook.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/QVXMLConstants.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/QVPreferences.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVCoordinates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVGutterView.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVTableView.h"
#include "app/Window/QVTemporaryMessage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace {

// Document windows, the active one (or, before any was active, the newest) first.
std::vector<QPointer<QVDocumentWindowController>>& windowOrder()
{
    static auto* order = new std::vector<QPointer<QVDocumentWindowController>>;  // outlives exit
    return *order;
}

// Dead entries and an earlier entry of this controller go first, so a controller is listed at most
// once and closed windows do not pile up.
void moveToFront(QVDocumentWindowController* controller)
{
    auto& order = windowOrder();
    std::erase_if(order, [controller](const auto& c) { return c.isNull() || c == controller; });
    order.insert(order.begin(), controller);
}

QString frameKey(const QString& name)
{
    return QStringLiteral("QVWindowFrame ") + name;
}

// The commands the window takes itself, with their menu titles.
struct WindowCommand {
    const char* command;
    const char* title;
};

// performCommand needs a branch for each name here, since respondsToCommand accepts whatever the
// table holds. The titles are only starting texts: validateCommand rewrites those of the toggles
// to match what is shown.
constexpr WindowCommand WindowCommands[] = {
    {"qvToggleTree", "Show Outline"},
    {"qvToggleMessages", "Show Messages"},
    {"qvToggleWebPreview", "Show Web Preview"},
    {"qvPerformVerticalZoom", "Zoom Vertically"},
    {"qvMarkupDocument", "Colour Document Now"},
    {"performClose", "Close"},
};

}  // namespace

QVDocumentWindowController::QVDocumentWindowController(QObject* parent, bool asynchronousMarkup)
    : QObject(parent), m_asynchronousMarkup(asynchronousMarkup), m_emptyDocument(QVXMLMakeNode<QVXMLDocument>())
{}

// Repeats much of handleWindowWillClose, because a controller can be destroyed without its window
// having been closed. After a normal close shutdown is therefore called a second time and has to
// bear it. The null checks cover a controller whose window was never built.
QVDocumentWindowController::~QVDocumentWindowController()
{
    std::erase_if(windowOrder(), [this](const auto& c) { return c.isNull() || c == this; });
    m_observers.removeAll();
    stopObservingPreferences();
    if (m_markup)
        m_markup->shutdown();
    if (m_text)
        m_text->textStorage().removeObserver(this);
}

// buildWindow sets m_window before anything else, so a call of window() during the rest of the
// set-up returns the window instead of starting the set-up again.
QVDocumentWindow* QVDocumentWindowController::window()
{
    if (!m_window) {
        buildWindow();
        windowDidLoad();
    }
    return m_window.get();
}

void QVDocumentWindowController::showWindow()
{
    window()->show();
    m_window->raise();
    m_window->activateWindow();
}

// The list runs from the last active window backwards, so the first live controller with a loaded
// window is the answer; null when there is none.
QVDocumentWindowController* QVDocumentWindowController::currentDocumentWindowController()
{
    for (const auto& controller : windowOrder())
        if (controller && controller->isWindowLoaded())
            return controller;
    return nullptr;
}

// A missing entry, or one that is not a string, gives a default rectangle, which placeWindow
// recognises with isZero.
platform::Rect QVDocumentWindowController::frameUsingName(const QString& name)
{
    const QVariant stored = QVPreferences::sharedPreferences()->defaults().objectForKey(frameKey(name));
    return stored.metaType().id() == QMetaType::QString ? platform::rectFromString(stored.toString())
                                                        : platform::Rect{};
}

void QVDocumentWindowController::saveFrameUsingName(const QString& name, const platform::Rect& frame)
{
    QVPreferences::sharedPreferences()->defaults().setObjectForKey(platform::stringFromRect(frame), frameKey(name));
}

// --- Set-up ---------------------------------------------------------------------------------

void QVDocumentWindowController::windowDidLoad()
{
    // The order of the set-up matters. The text is loaded and the undo stack emptied before the
    // edit hook exists, so the first text never reaches the edit engine. The markup exchange comes
    // last because, without a thread, the first markup is asked for as soon as it is made.
    applyColoursAndFonts();
    buildResultViews();
    installTableCopyKeys();
    const auto wrap = QVPreferences::sharedPreferences()->lineBreakMode();
    m_text->setWordWrapMode(wrap == QVSPreferences::LineBreakByWordWrapping ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                                            : QTextOption::WrapAnywhere);
    m_text->setHighlightCurrentLine(true);
    m_text->setLineHighlightColourWhenFirstResponder(QVXMLConstants::lineHighlightColour());
    m_text->setLineHighlightColourWhenNotFirstResponder(QVXMLConstants::lineHighlightColour());
    m_text->setQVDocumentWindowController(this);
    setErrors(platform::Error());

    // Placed before it joins the window order: placeWindow takes the front of that order as the
    // window to cascade from, which after moveToFront would be this one.
    placeWindow();
    moveToFront(this);
    m_window->setFocusProxy(m_text);
    m_text->setFocus();

    // The layout every new window starts with; a document's stored state may override it.
    setTreeWidth(QVPreferences::documentTreeWidth());
    setTreeIsVisible(QVPreferences::showDocumentTree());
    setMapWidth(QVPreferences::documentMapWidth());
    setMapIsVisible(QVPreferences::showDocumentMap());
    setMessagesHeight(QVPreferences::documentMessagesHeight());
    setMessagesAreVisible(QVPreferences::showDocumentMessages());
    setCursorReferenceType(QVPreferences::documentCursorReferenceType());

    // Noted before loadInitialText, which resets m_fileContents; afterwards a given text could not
    // be told from the untitled one. The test is for null, so an empty file still counts as given.
    const bool textGiven = !m_fileContents.isNull();
    buildIndentPopup();
    loadInitialText();
    applyInitialIndentSettings(textGiven);
    // The set-up is no edit.
    if (platform::UndoManager* undo = m_text->textViewUndoManager())
        undo->removeAllActions();
    setDocumentEdited(false);

    // Resources the document uses, and its own file (…Reload.cpp).
    observeResourcesAndFile();

    updateDocumentHeader();
    m_temporaryMessage = new QVTemporaryMessage(
        m_documentHeaderDocumentPath, [this] { updateDocumentHeader(); }, this);

    // The caret's line, column and node follow every move.
    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this, [this] { textViewDidChangeSelection(); });
    connect(m_window.get(), &QVDocumentWindow::windowDidBecomeKey, this, [this] { windowDidBecomeKey(); });
    // Wrapped messages take new heights when the window's width changes.
    connect(m_window.get(), &QVDocumentWindow::windowDidResize, this, [this] {
        if (messagesAreVisible())
            scheduleMessagesRowHeights();
    });
    connect(m_window.get(), &QVDocumentWindow::windowWillClose, this, [this] { handleWindowWillClose(); });
    QVCommandRouter::sharedRouter().registerTargetForWidget(m_window.get(), this);
    QVCommandRouter::sharedRouter().setKeyWindow(m_window.get());

    // Every user edit goes to the edit engine; colours follow what is shown.
    m_editHook = std::make_unique<QVDocumentEditHook>(*this);
    // The connection is queued, so the slot runs from the event loop after the repaint, and the
    // counter is tested then, not when the signal was sent. Colouring may itself cause a repaint;
    // the round ends because the hook's cache leaves nothing to copy the next time.
    connect(m_text, &QPlainTextEdit::updateRequest, this, [this] {
        if (m_editHook && m_textChange == 0)
            m_editHook->markupRestoreSelection(true, true);
    }, Qt::QueuedConnection);
    // The caret's characters first, so that the edit engine finds their nodes (queued: never
    // in the middle of an edit).
    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_editHook && m_textChange == 0)
            m_editHook->markupAroundCaret();
    }, Qt::QueuedConnection);

    observePreferences();

    // The first markup follows when the thread checks in (at once without a thread).
    m_markup = std::make_unique<QVMarkupExchange>(this, m_asynchronousMarkup);
    if (!m_asynchronousMarkup)
        m_markup->markupDocument();
}

void QVDocumentWindowController::applyColoursAndFonts()
{
    const auto constants = QVXMLConstants::sharedConstants();
    const QColor background = constants->colour(QVSchemeColour::Background).toQColor();
    const QColor valid = constants->colour(QVSchemeColour::ValidXML).toQColor();
    QFont editorFont = constants->editorFont ? constants->editorFont->toQFont() : QFont();
    // Latin text is laid out without kerning or ligatures (scripts that need shaping still get
    // it): laying out the lines a caret jump brings into view costs a third less.
    editorFont.setStyleStrategy(QFont::StyleStrategy(editorFont.styleStrategy() | QFont::PreferNoShaping));

    QPalette text = m_text->palette();
    text.setColor(QPalette::Base, background);
    text.setColor(QPalette::Text, valid);
    m_text->setPalette(text);
    m_text->setFont(editorFont);
    m_text->setBackgroundVisible(false);

    m_lineNumbers->setColours(constants->colour(QVSchemeColour::Gutter), constants->colour(QVSchemeColour::GutterText));
    m_lineNumbers->setGutterFont(editorFont);

    const bool alternate = QVXMLConstants::tablesShouldUseAlternatingRowBackgroundColors();
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_outline), static_cast<QAbstractItemView*>(m_messagesTable)}) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Text, valid);
        view->setPalette(palette);
        view->setAlternatingRowColors(alternate);
    }
    if (constants->outlineFont)
        m_outline->setOutlineFont(constants->outlineFont->toQFont());
    // The grid lines have no palette role of their own, so a style sheet colours them.
    m_messagesTable->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: %1; }").arg(messagesTableGridColour().toQColor().name()));
    applyPreferenceColoursToViews();
}

// The preferred frame from the preferences wins over the frame saved at the last close, which wins
// over the default size near the top left of the screen. If another document window is open, only
// the size of that frame survives, as cascading chooses a new origin.
void QVDocumentWindowController::placeWindow()
{
    platform::Rect frame = frameUsingName(FrameName);
    if (frame.isZero()) {
        const platform::Rect visible = QVCoordinates::visibleFrameOfScreenOfWindow(nullptr);
        const double width = std::min(DefaultWidth, visible.width);
        const double height = std::min(DefaultHeight, visible.height - DefaultInset);
        // Frames are measured from the bottom left, so the top edge is y plus height. With a
        // visible area at 0, 0 that is 800 high, an inset of 20 and a height of 600, y is 800 - 20
        // - 600 = 180, and the top edge lies 20 below the visible top.
        frame = {visible.x + DefaultInset, visible.y + visible.height - DefaultInset - height, width, height};
    }
    const platform::Rect preferred = QVPreferences::documentFrame();
    if (!preferred.isZero())
        frame = preferred;
    QVCoordinates::setFrameOfWindow(m_window.get(), frame);
    QVDocumentWindowController* previous = currentDocumentWindowController();
    if (previous && previous != this)
        cascadeFromPreviousWindow(previous);
}

void QVDocumentWindowController::cascadeFromPreviousWindow(QVDocumentWindowController* previous)
{
    const platform::Rect before = QVCoordinates::frameOfWindow(previous->window());
    // The previous window's top-left corner, set off by the cascade offset.
    const double left = before.x + CascadeOffset;
    const double top = before.y + before.height - CascadeOffset;
    platform::Rect frame = QVCoordinates::frameOfWindow(m_window.get());
    frame.x = left;
    // Top edges are aligned, not bottom ones, since the two windows may differ in height. With a
    // previous window at y 300, 400 high, and an offset of 20, top is 680; a new window 500 high
    // then gets y 180.
    frame.y = top - frame.height;
    const platform::Rect visible = QVCoordinates::visibleFrameOfScreenOfWindow(previous->window());
    const double visibleTop = visible.y + visible.height;
    // At the bottom edge the cascade starts again at the top and keeps its x; at the right edge it
    // starts again at the top left. Touching an edge already counts as reaching it.
    if (frame.y <= visible.y)
        frame.y = visibleTop - frame.height;
    if (frame.x + frame.width >= visible.x + visible.width) {
        frame.x = visible.x;
        frame.y = visibleTop - frame.height;
    }
    QVCoordinates::setFrameOfWindow(m_window.get(), frame);
}

// The counter nests: setXMLText raises it for itself, and the outer step keeps it above zero for
// the caret move that follows.
void QVDocumentWindowController::loadInitialText()
{
    ++m_textChange;
    if (m_fileContents.isNull()) {
        // In the valid-XML font and colour, as a given text; the caret after the empty line.
        setXMLText(UntitledText);
        m_text->setSelectedRange(platform::Range{quint64(UntitledText.size()), 0});
    } else {
        setXMLText(m_fileContents);
        m_fileContents = QString();
    }
    --m_textChange;
}

// --- Text -----------------------------------------------------------------------------------

QString QVDocumentWindowController::XMLText() const
{
    return m_text->string();
}

std::optional<platform::TextBuffer> QVDocumentWindowController::markupTextSnapshot() const
{
    return m_text->textStorage().string();
}

// Tells the size of the text without taking a snapshot of it.
qint64 QVDocumentWindowController::markupTextLength() const
{
    return qint64(m_text->textStorage().length());
}

// Replaces the whole text, gives it the plain valid-XML colour (and the editor font, if one is
// set) and puts the caret at the start. The attributes follow setString because their range is the
// new text's length. A caller that wants the caret elsewhere must move it afterwards, as
// loadInitialText does. Raising m_textChange marks the change as the window's own, not a user
// edit.
void QVDocumentWindowController::setXMLText(const QString& text)
{
    ++m_textChange;
    const auto constants = QVXMLConstants::sharedConstants();
    m_text->setString(text);
    platform::TextAttributes attributes{
        {platform::ForegroundColourAttributeName, QVariant::fromValue(constants->colour(QVSchemeColour::ValidXML))}};
    if (constants->editorFont)
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*constants->editorFont));
    m_text->textStorage().setAttributes(attributes, platform::Range{0, m_text->textStorage().length()});
    m_text->setSelectedRange(platform::Range{0, 0});
    --m_textChange;
}

// The edited state has no field of its own: it is the window's modified flag. Before the window is
// built the document reads as unedited, and setDocumentEdited has no effect.
bool QVDocumentWindowController::isDocumentEdited() const
{
    return m_window && m_window->isWindowModified();
}

void QVDocumentWindowController::setDocumentEdited(bool edited)
{
    if (m_window)
        m_window->setWindowModified(edited);
}

platform::Colour QVDocumentWindowController::gutterTextHighlightColour() const
{
    return QVXMLConstants::colourIsWhite(QVXMLConstants::backgroundColour()) ? platform::Colour::black()
                                                                             : QVXMLConstants::gutterTextColour();
}

platform::Colour QVDocumentWindowController::messagesTableGridColour() const
{
    // The platform's standard grid colour on white.
    return QVXMLConstants::colourIsWhite(QVXMLConstants::backgroundColour()) ? platform::Colour::rgba(0.8, 0.8, 0.8)
                                                                             : QVXMLConstants::lineHighlightColour();
}

// --- Window events --------------------------------------------------------------------------

void QVDocumentWindowController::windowDidBecomeKey()
{
    moveToFront(this);
    QVCommandRouter::sharedRouter().setKeyWindow(m_window.get());
    QVCommandRouter::sharedRouter().refresh();
}

// Runs inside the close event, before Qt has closed the window, so the frame and the views can
// still be read. State is saved before anything is stopped. Leaving the window order keeps a
// closed window from being returned as the current one, and the signal goes out last, so that
// receivers find the teardown done.
void QVDocumentWindowController::handleWindowWillClose()
{
    saveStateOnClose();
    saveFrameUsingName(FrameName, QVCoordinates::frameOfWindow(m_window.get()));
    m_temporaryMessage->stop();
    m_observers.removeAll();
    stopObservingPreferences();
    if (m_markup)
        m_markup->shutdown();
    std::erase_if(windowOrder(), [this](const auto& c) { return c.isNull() || c == this; });
    emit windowWillClose();
}

// The first call stores the frame and stretches the window; the next restores the stored frame,
// dropping any move or resize made in between. A frame at 100, 200 sized 800 by 500, in a visible
// area that starts at y 40 and is 1000 high, becomes 100, 40 sized 800 by 1000.
void QVDocumentWindowController::qvPerformVerticalZoom()
{
    if (!m_isVerticallyZoomed) {
        m_previousFrame = QVCoordinates::frameOfWindow(m_window.get());
        const platform::Rect visible = QVCoordinates::visibleFrameOfScreenOfWindow(m_window.get());
        // The window's largest height is the visible area's.
        QVCoordinates::setFrameOfWindow(m_window.get(),
                                        {m_previousFrame.x, visible.y, m_previousFrame.width, visible.height});
    } else {
        QVCoordinates::setFrameOfWindow(m_window.get(), m_previousFrame);
    }
    m_isVerticallyZoomed = !m_isVerticallyZoomed;
}

// --- Commands -------------------------------------------------------------------------------

bool QVDocumentWindowController::respondsToCommand(const QString& command) const
{
    return std::any_of(std::begin(WindowCommands), std::end(WindowCommands),
                       [&](const WindowCommand& c) { return command == QLatin1String(c.command); })
        || respondsToSpecificationCommand(command) || respondsToSearchCommand(command)
        || respondsToFormatCommand(command) || respondsToWindowAction(command);
}

// validateWindowAction is asked first: a value settles the matter even when it is false, and only
// an empty optional leads on to the branches below. The toggles write their title into item, so it
// must not be null for them. A command not named here is enabled.
bool QVDocumentWindowController::validateCommand(const QString& command, QAction* item)
{
    if (const std::optional<bool> enabled = validateWindowAction(command, item))
        return *enabled;
    if (command == QLatin1String("qvToggleTree"))
        item->setText(treeIsVisible() ? QStringLiteral("Hide Outline") : QStringLiteral("Show Outline"));
    else if (command == QLatin1String("qvToggleMessages"))
        item->setText(messagesAreVisible() ? QStringLiteral("Hide Messages") : QStringLiteral("Show Messages"));
    else if (command == QLatin1String("qvToggleWebPreview")) {
        item->setText(webPreviewIsVisible() ? QStringLiteral("Hide Web Preview") : QStringLiteral("Show Web Preview"));
        // The title is brought up to date even while there is no document to preview and the
        // command is disabled.
        return document() != nullptr;
    }
    return true;
}

// A group that takes the command returns true, and the chain stops there, so the window's own
// names are tried last. A name nobody knows has no effect.
void QVDocumentWindowController::performCommand(const QString& command, QObject* sender)
{
    if (performSpecificationCommand(command) || performSearchCommand(command, sender) || performFormatCommand(command)
        || performWindowAction(command, sender))
        return;
    if (command == QLatin1String("qvToggleTree"))
        setTreeIsVisible(!treeIsVisible());
    else if (command == QLatin1String("qvToggleMessages"))
        setMessagesAreVisible(!messagesAreVisible());
    else if (command == QLatin1String("qvToggleWebPreview"))
        qvToggleWebPreview();
    else if (command == QLatin1String("qvPerformVerticalZoom"))
        qvPerformVerticalZoom();
    else if (command == QLatin1String("qvMarkupDocument"))
        markupDocumentSynchronously();
    else if (command == QLatin1String("performClose"))
        m_window->close();
}

void QVDocumentWindowController::buildWindow()
{
    m_window = std::make_unique<QVDocumentWindow>();
    // Qt shows the modified mark in place of [*]; a title without it could not show the edited
    // state.
    m_window->setWindowTitle(QStringLiteral("[*]"));
    // The splitters are made without a parent. Adding them to one another and to the window hands
    // them to Qt's ownership, so these plain pointers hold as long as m_window does.
    m_documentMessagesSplitView = new QSplitter(Qt::Vertical);
    m_documentMessagesSplitView->setObjectName(QStringLiteral("_documentMessagesSplitView"));
    m_documentMessagesSplitView->addWidget(buildDocumentPane());
    m_documentMessagesSplitView->addWidget(buildMessagesPane());
    // Height gained when the window grows goes to the document; the messages keep theirs.
    m_documentMessagesSplitView->setStretchFactor(0, 1);
    m_documentMessagesSplitView->setStretchFactor(1, 0);
    m_documentMessagesSplitView->setChildrenCollapsible(false);

    m_treeDocumentMapSplitView = new QSplitter(Qt::Horizontal);
    m_treeDocumentMapSplitView->setObjectName(QStringLiteral("_treeDocumentMapSplitView"));
    m_treeDocumentMapSplitView->addWidget(buildOutlinePane());
    m_treeDocumentMapSplitView->addWidget(m_documentMessagesSplitView);
    m_treeDocumentMapSplitView->setStretchFactor(0, 0);
    m_treeDocumentMapSplitView->setStretchFactor(1, 1);
    // The outline can be dragged shut, the document side cannot.
    m_treeDocumentMapSplitView->setCollapsible(0, true);
    m_treeDocumentMapSplitView->setCollapsible(1, false);
    m_window->setCentralWidget(m_treeDocumentMapSplitView);

    // The window's own menu: the commands it takes, through the router.
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    QMenu* file = m_window->menuBar()->addMenu(QStringLiteral("File"));
    QMenu* view = m_window->menuBar()->addMenu(QStringLiteral("View"));
    for (const WindowCommand& c : WindowCommands) {
        QAction* action = router.actionForCommand(QString::fromLatin1(c.command));
        // A text equal to the command's name means that no title was set yet. Any other text is
        // kept, such as the Hide Outline that validateCommand may have put there.
        if (action->text() == QLatin1String(c.command))
            action->setText(QString::fromLatin1(c.title));
        (QLatin1String(c.command) == QLatin1String("performClose") ? file : view)->addAction(action);
    }
    router.actionForCommand(QStringLiteral("performClose"))->setShortcut(QKeySequence::Close);
    router.watchMenu(file);
    router.watchMenu(view);
    buildEditMenus();
    buildSpecificationMenus();
    buildSearchViews();
    buildFormatMenu();
    buildGoMenu();
}
