// QVDocumentWindowController: the window's own menu commands and their validation.
//
//   - The select and go-to commands of the text view are taken by the window too, and handed
//     to the view: they then work while the focus is in the outline or the messages table.
//   - Go to line and go to character: a menu item shows a small panel; Return in its field
//     closes it and goes there.
//   - Next and previous error step through the messages shown; entries without a line are
//     passed over; running off either end beeps and leaves no entry selected, so the next step
//     in the same direction starts again at the first (or last) entry.
//   - The full-markup switch; selections and scroll positions restored from a document's
//     state; the copy command of the outline and the messages table.
//
// Main thread only.
#include "app/Window/QVDocumentWindowController.h"

#include "QVXML/QVXMLConstants.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentEditHook.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVTableClipboard.h"
#include "app/Window/QVTableView.h"
#include "app/Window/QVXPathQueryPanel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>

using platform::Range;

namespace {

// When a command of the window's validation table is enabled.
enum class Enabled {
    // Validation then answers true even when there is no text view; performWindowAction still
    // refuses the command in that case.
    Always,
    WithSelectedNode,  // the text view has a node at the caret
    OnAttributeOrNamespace,  // that node is an attribute or a namespace
};

// One row of the table below. The same row serves the lookup by name, the validation, the call on
// the view and the entry in the Go menu, so a new forwarded command needs a new row and nothing
// else here. The strings are literals and perform is a plain function pointer, so a row owns
// nothing.
struct ForwardedCommand {
    const char* command;
    const char* title;
    Enabled enabled;
    void (*perform)(QVTextView&);
};

// The last argument is pasted behind "view.", so it may be a call with arguments, as in
// selectCurrentNodeEscalate(true). The lambda must capture nothing: only then does it convert to
// the function pointer of the row and can the table be constexpr.
#define QV_FORWARD(name, title, enabled, call)                                                                         \
    {                                                                                                                  \
        name, title, Enabled::enabled, [](QVTextView& view) { view.call; }                                             \
    }

// The text view's operations the window takes as its own commands.
constexpr ForwardedCommand ForwardedCommands[] = {
    QV_FORWARD("qvSelectCurrentWord", "Select Word", Always, selectWord()),
    QV_FORWARD("qvSelectCurrentLine", "Select Line", Always, selectLine()),
    QV_FORWARD("qvSelectCurrentElementName", "Select Element Name", WithSelectedNode, selectCurrentElementName()),
    QV_FORWARD("qvSelectCurrentAttributeOrNamespaceName", "Select Attribute Name", OnAttributeOrNamespace,
               selectCurrentAttributeOrNamespaceName()),
    QV_FORWARD("qvSelectCurrentAttributeOrNamespaceValue", "Select Attribute Value", OnAttributeOrNamespace,
               selectCurrentAttributeOrNamespaceValue()),
    QV_FORWARD("qvSelectPreviousAttributeOrNamespaceValue", "Select Previous Attribute Value", OnAttributeOrNamespace,
               selectPreviousAttributeOrNamespaceValue()),
    QV_FORWARD("qvSelectNextAttributeOrNamespaceValue", "Select Next Attribute Value", OnAttributeOrNamespace,
               selectNextAttributeOrNamespaceValue()),
    QV_FORWARD("qvSelectPreviousValue", "Select Previous Value", Always, selectPreviousValue()),
    QV_FORWARD("qvSelectNextValue", "Select Next Value", Always, selectNextValue()),
    QV_FORWARD("qvSelectCurrentNode", "Select Node", WithSelectedNode, selectCurrentNodeEscalate(true)),
    QV_FORWARD("qvGotoStartOfCurrentNode", "Go to Start of Node", WithSelectedNode, gotoStartOfCurrentNode()),
    QV_FORWARD("qvGotoEndOfCurrentNode", "Go to End of Node", WithSelectedNode, gotoEndOfCurrentNode()),
    QV_FORWARD("qvGotoStartOfCurrentNodeExclusive", "Go to Before Node", WithSelectedNode,
               gotoStartOfCurrentNodeExclusive()),
    QV_FORWARD("qvGotoEndOfCurrentNodeExclusive", "Go to After Node", WithSelectedNode,
               gotoEndOfCurrentNodeExclusive()),
    QV_FORWARD("qvGotoParentNode", "Go to Parent Node", WithSelectedNode, gotoParentNode()),
    QV_FORWARD("qvGotoPreviousNode", "Go to Previous Node", WithSelectedNode, gotoPreviousNode()),
    QV_FORWARD("qvGotoNextNode", "Go to Next Node", WithSelectedNode, gotoNextNode()),
};

#undef QV_FORWARD

// Gives a pointer into the static table, so it never dangles and must not be deleted; null means
// the command is not a forwarded one. The match is exact, case included.
const ForwardedCommand* findForwarded(const QString& command)
{
    const auto* found = std::find_if(std::begin(ForwardedCommands), std::end(ForwardedCommands),
                                     [&](const ForwardedCommand& c) { return command == QLatin1String(c.command); });
    return found == std::end(ForwardedCommands) ? nullptr : found;
}

// The window's own commands of this file.
constexpr const char* WindowActions[] = {
    "qvGotoLine",         "qvGotoCharacter", "qvGotoNextParseError", "qvGotoPreviousParseError",
    "qvToggleFullMarkup", "qvSelectDTD",     "qvSelectRange",        "copy",
};

// The names tested here must stay in step with the chain in performWindowAction. A name added only
// to the list would be claimed by respondsToWindowAction and then refused when performed.
bool isWindowAction(const QString& command)
{
    return std::any_of(std::begin(WindowActions), std::end(WindowActions),
                       [&](const char* a) { return command == QLatin1String(a); });
}

// The field's integer value as the platform reads it: leading blanks, a sign, then digits; 0
// when no number starts the text.
qint64 integerValueOfField(const QString& text)
{
    // Reads the longest number at the start and ignores the rest: " 12abc" is trimmed to "12abc",
    // the scan stops at 2 and the result is 12. "abc" leaves nothing to convert and gives 0.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed.at(end).isDigit())
        ++end;
    // toLongLong gives 0 when it fails, so a lone sign or a number too large for 64 bits also ends
    // as 0.
    return trimmed.left(end).toLongLong();
}

// A tool window of one labelled field.
QWidget* makeGotoPanel(QWidget* window, const QString& name, const QString& title, const QString& label,
                       QLineEdit** field)
{
    // Qt::Tool makes this a window of its own although it has a parent; the parent still owns it
    // and deletes it. The field is handed back through the last parameter and belongs to the
    // panel, so callers must not delete it.
    auto* panel = new QWidget(window, Qt::Tool);
    panel->setObjectName(name);
    panel->setWindowTitle(title);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(label, panel));
    *field = new QLineEdit(panel);
    (*field)->setObjectName(name + QStringLiteral("Field"));
    row->addWidget(*field);
    return panel;
}

}  // namespace

// Lists the forwarded commands in table order. The commands in WindowActions are not among them.
QStringList QVDocumentWindowController::forwardedTextViewCommands()
{
    QStringList commands;
    for (const ForwardedCommand& c : ForwardedCommands)
        commands << QString::fromLatin1(c.command);
    return commands;
}

// --- Forwarded operations ---------------------------------------------------------------------

void QVDocumentWindowController::gotoCharacter(quint64 location)
{
    if (m_text)
        m_text->gotoCharacter(location);
}

// Takes lines counted from 1, as its callers here pass only values above 0. Like the other go-to
// methods, it does nothing without a text view.
void QVDocumentWindowController::gotoLine(quint64 line)
{
    if (m_text)
        m_text->gotoLine(line);
}

void QVDocumentWindowController::gotoLineColumn(quint64 line, quint64 column)
{
    if (m_text)
        m_text->gotoLineColumn(line, column);
}

void QVDocumentWindowController::gotoRange(Range range)
{
    if (m_text)
        m_text->gotoRange(range);
}

// --- The go-to panels ---------------------------------------------------------------------------

QWidget* QVDocumentWindowController::gotoCharacterWindow()
{
    // Built on first use and then kept, so the field holds its last text the next time the panel
    // is shown. The panel and the field pointer are set together by makeGotoPanel; one is never
    // set here without the other.
    if (!m_gotoCharacterWindow) {
        m_gotoCharacterWindow =
            makeGotoPanel(window(), QStringLiteral("_gotoCharacterWindow"), QStringLiteral("Go to Character"),
                          QStringLiteral("Character:"), &m_gotoCharacterField);
        // The field is passed as the sender, which is how qvGotoCharacter tells Return in the
        // field from a menu item.
        connect(m_gotoCharacterField, &QLineEdit::returnPressed, this,
                [this] { qvGotoCharacter(m_gotoCharacterField); });
    }
    return m_gotoCharacterWindow;
}

QLineEdit* QVDocumentWindowController::gotoCharacterField()
{
    // Called for its effect: it builds the panel if need be, and only then is the field pointer
    // set.
    gotoCharacterWindow();
    return m_gotoCharacterField;
}

QWidget* QVDocumentWindowController::gotoLineWindow()
{
    if (!m_gotoLineWindow) {
        m_gotoLineWindow = makeGotoPanel(window(), QStringLiteral("_gotoLineWindow"), QStringLiteral("Go to Line"),
                                         QStringLiteral("Line:"), &m_gotoLineField);
        connect(m_gotoLineField, &QLineEdit::returnPressed, this, [this] { qvGotoLine(m_gotoLineField); });
    }
    return m_gotoLineWindow;
}

QLineEdit* QVDocumentWindowController::gotoLineField()
{
    gotoLineWindow();
    return m_gotoLineField;
}

// Runs in two rounds told apart by the sender. A QAction shows the panel and returns; the field,
// on Return, closes it and goes to the place. Any other sender is ignored.
void QVDocumentWindowController::qvGotoCharacter(QObject* sender)
{
    if (qobject_cast<QAction*>(sender)) {
        showUtilityPanelRelativeTo(gotoCharacterWindow(), window());
        m_gotoCharacterField->setFocus();
        return;
    }
    // The null test matters: before the panel is built the field pointer is null, and a null
    // sender would compare equal to it and reach the lines below.
    if (!m_gotoCharacterField || sender != m_gotoCharacterField)
        return;
    // Closing hides the panel without deleting it, since makeGotoPanel sets no delete-on-close, so
    // the field can still be read afterwards.
    m_gotoCharacterWindow->close();
    const QString text = m_gotoCharacterField->text();
    const Range range = platform::rangeFromString(text);
    // The field takes a range or a single number. A range whose two parts are both 0 counts as no
    // range, and the text is read again as one number; text without any number therefore ends as
    // character 0.
    if (range.location == 0 && range.length == 0) {
        // A negative number goes nowhere rather than wrapping round to a huge location.
        const qint64 location = integerValueOfField(text);
        gotoCharacter(location < 0 ? platform::NotFound : quint64(location));
    } else {
        gotoRange(range);
    }
}

// Works in the same two rounds as qvGotoCharacter, but takes a line number only, never a range.
void QVDocumentWindowController::qvGotoLine(QObject* sender)
{
    if (qobject_cast<QAction*>(sender)) {
        showUtilityPanelRelativeTo(gotoLineWindow(), window());
        m_gotoLineField->setFocus();
        return;
    }
    if (!m_gotoLineField || sender != m_gotoLineField)
        return;
    m_gotoLineWindow->close();
    const qint64 line = integerValueOfField(m_gotoLineField->text());
    // Text without a number reads as 0, so it closes the panel and leaves the caret where it was,
    // as do 0 itself and negative numbers.
    if (line > 0)
        gotoLine(quint64(line));
}

// --- Selections -----------------------------------------------------------------------------------

void QVDocumentWindowController::qvSelectRange(QObject* sender)
{
    // The range travels as text in the sender's title: the text of a QAction, or the "text"
    // property of another object. The title must therefore stay in the form rangeFromString reads.
    QString title;
    if (auto* action = qobject_cast<QAction*>(sender))
        title = action->text();
    else if (sender)
        title = sender->property("text").toString();
    const Range range = platform::rangeFromString(title);
    if (range.isNotFound() || !m_text)
        return;
    // A range beyond the text is dropped by setSelectedRange; the next line then just brings the
    // existing caret into view.
    setSelectedRange(range);
    m_text->ensureCursorVisible();
}

// The declaration can be selected only once there is a parsed document; until then the command
// does nothing.
void QVDocumentWindowController::qvSelectDTD()
{
    if (!m_text || !m_xml || !m_xml->document())
        return;
    m_text->selectDocumentTypeDeclaration();
}

void QVDocumentWindowController::setSelectedRange(Range range)
{
    if (!m_text)
        return;
    // The end of the text is a valid place for an empty range. With a length of 100, {100, 0} is
    // accepted, while {90, 20} is refused because 20 is more than the 10 characters left. The
    // first comparison must come first: it keeps length - location from going below zero.
    const quint64 length = m_text->textStorage().length();
    // Compared without adding, so that a huge location cannot wrap round.
    if (range.location > length || range.length > length - range.location)
        return;
    m_text->setSelectedRange(range);
}

void QVDocumentWindowController::setSelectedRanges(const std::vector<Range>& ranges)
{
    if (!m_text || ranges.empty())
        return;
    // All or nothing: every range is checked before the view is touched, so one range beyond the
    // text leaves the whole selection as it was.
    const quint64 length = m_text->textStorage().length();
    for (const Range& range : ranges)
        if (range.location > length || range.length > length - range.location)
            return;
    m_text->setSelectedRanges(ranges);
}

// A zero rectangle counts as no stored position and leaves the view alone. The selection is the
// same after the call as before it.
void QVDocumentWindowController::setVisibleRect(const platform::Rect& rect)
{
    if (!m_text || rect.isZero())
        return;
    if (rect.y > 0) {
        // The whole text must be in the view before a place far down can be scrolled to.
        const std::vector<Range> selection = m_text->selectedRanges();
        // Loading has to finish before the length is read, or the caret would go to the end of a
        // partly loaded text. The selection was saved above because moving the caret replaces it.
        m_text->finishLoadingText();
        m_text->setSelectedRange(Range{m_text->textStorage().length(), 0});
        m_text->setSelectedRanges(selection);
    }
    // The vertical scroll bar counts lines; the stored y is lines times the line spacing.
    const int lineSpacing = std::max(1, m_text->fontMetrics().lineSpacing());
    m_text->verticalScrollBar()->setValue(int(rect.y / lineSpacing + 0.5));
    m_text->horizontalScrollBar()->setValue(int(rect.x));
}

// --- Messages ----------------------------------------------------------------------------------------

void QVDocumentWindowController::gotoNextParseError(bool forwards)
{
    // m_nextError is the index of the entry last gone to, or -1 for none. Take three entries of
    // which only entry 1 has a line. Forwards from -1, entry 0 is passed over and entry 1 is gone
    // to; the next step passes over entry 2, reaches 3, beeps and sets -1. Backwards from -1, the
    // walk starts at entry 2 and also arrives at entry 1.
    const platform::Error record = m_errors;
    if (record.isNull())
        return;
    const bool hasList = record.userInfo.contains(QVValidationErrorKeyErrors);
    const QVariantList entries = record.userInfo.value(QVValidationErrorKeyErrors).toList();
    const qint64 count = qint64(entries.size());
    const qint64 start = m_nextError;
    qint64 index = start;
    for (;;) {
        // Forwards, -1 leads to entry 0 without a special case. Backwards, -1 has to be turned
        // into the last entry; from entry 0 the step gives -1, which stands for the record itself.
        if (forwards)
            index = index + 1;
        else
            index = index < 0 ? count - 1 : index - 1;
        // Reached backwards from -1, when the list is empty or no entry in it has a line. Without
        // this test the loop would not end, since each pass would begin again at the last entry.
        if (index == start) {
            // Round the whole list without an entry to go to.
            qvBeep();
            return;
        }
        if (index < 0) {
            // Before the first entry stands the record itself.
            const quint64 line = record.userInfo.value(QVValidationErrorKeyLine).toULongLong();
            if (line > 0) {
                // No entry is selected while the record's own line is shown, so a step forwards
                // from here tries entry 0 and a step backwards the last entry.
                setNextError(-1);
                gotoLine(line);
                return;
            }
            // The next step backwards starts again at the last entry.
            qvBeep();
            setNextError(-1);
            return;
        }
        // Keeps entries.at() within its bounds. Besides running off the end, this covers a record
        // without a list and an m_nextError that is larger than the present list allows.
        if (!hasList || index >= count) {
            qvBeep();
            setNextError(-1);
            return;
        }
        const platform::Error entry = entries.at(index).value<platform::Error>();
        // An entry whose line is missing, zero or negative is passed over by letting the loop run
        // on from the new index.
        if (entry.userInfo.value(QVValidationErrorKeyLine).toLongLong() > 0) {
            // The entry is recorded before it is gone to, so the next step continues from it even
            // when it belongs to another file.
            setNextError(index);
            gotoSingleError(entry);
            return;
        }
    }
}

void QVDocumentWindowController::gotoSingleError(const platform::Error& error)
{
    // An entry of another file (an external DTD or schema) is the document controller's: it
    // opens that file. Entries of this text are gone to here.
    const QVariant url = error.userInfo.value(QVValidationErrorKeyURL);
    // Only a value that really holds a platform::URL is used. A missing one, or one of another
    // type, becomes a null URL, and the entry is then taken to belong to this text.
    const platform::URL entryURL =
        url.userType() == qMetaTypeId<platform::URL>() ? url.value<platform::URL>() : platform::URL();
    // The document's own URL comes first; m_documentURL serves only while there is no document.
    const platform::URL ownURL = m_document ? m_document->fileURL() : m_documentURL;
    // The URLs are compared as text, so two spellings of one file count as two files.
    if (!entryURL.isNull() && entryURL.absoluteString() != ownURL.absoluteString()) {
        if (QVDocumentController* controller = QVDocumentController::sharedDocumentController())
            controller->gotoError(error);
        // Returns even if there is no controller: a line number of another file must not be
        // applied to this text.
        return;
    }
    const qint64 line = error.userInfo.value(QVValidationErrorKeyLine).toLongLong();
    const qint64 column = error.userInfo.value(QVValidationErrorKeyColumn).toLongLong();
    gotoLineColumn(quint64(std::max<qint64>(line, 1)), quint64(std::max<qint64>(column, 0)));
    const QString message = error.userInfo.value(platform::LocalizedDescriptionKey).toString();
    if (!message.isEmpty())
        displayTemporaryMessage(message);
}

// --- Markup ------------------------------------------------------------------------------------------

bool QVDocumentWindowController::fullMarkupEnabled() const
{
    return m_markup && m_markup->fullMarkupEnabled();
}

void QVDocumentWindowController::qvToggleFullMarkup()
{
    if (!m_markup)
        return;
    const bool enabled = !m_markup->fullMarkupEnabled();
    m_markup->setFullMarkupEnabled(enabled);
    // Sent after the switch has changed, so that a receiver asking fullMarkupEnabled() gets the
    // new value, and before new markup is scheduled.
    emit didChangeValueForKey(QStringLiteral("fullMarkupEnabled"));
    // Results made while it was off were dropped: the tree would not match the text.
    if (enabled)
        m_markup->scheduleDocumentMarkup();
}

void QVDocumentWindowController::removeAllMarkup()
{
    if (!m_text)
        return;
    // m_textChange is raised for the time the attributes are set and must be lowered again on
    // every way out. As it is a counter and not a flag, a change already under way around this
    // call stays marked afterwards.
    ++m_textChange;
    const auto constants = QVXMLConstants::sharedConstants();
    platform::TextAttributes attributes{
        {platform::ForegroundColourAttributeName, QVariant::fromValue(constants->colour(QVSchemeColour::ValidXML))}};
    // Without an editor font in the constants, only the colour is given.
    if (constants->editorFont)
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*constants->editorFont));
    m_text->textStorage().setAttributes(attributes, Range{0, m_text->textStorage().length()});
    --m_textChange;
    // The cache has to go with the attributes, or ranges would still pass for marked up although
    // their colours have just been reset.
    if (m_editHook)
        m_editHook->invalidateMarkedupRangesCache();
    // Asks for a repaint of the viewport, the widget on which the text is actually drawn.
    m_text->viewport()->update();
}

// --- Tables and preferences ------------------------------------------------------------------------

void QVDocumentWindowController::copySelectedTableRows()
{
    // Copies only when the outline or the messages table has the focus within this window. That
    // comparison is also what makes the static_cast valid: it must not be reached with a widget
    // that is not an item view.
    QWidget* focus = m_window ? m_window->focusWidget() : nullptr;
    if (focus && (focus == m_outline || focus == m_messagesTable))
        QVTableClipboard::copySelectedRows(*static_cast<QAbstractItemView*>(focus), true);
}

void QVDocumentWindowController::applyPreferenceColoursToViews()
{
    if (!m_text)
        return;
    // The same colour is set for both focus states, so the current line looks alike whether or not
    // the text view has the focus.
    const platform::Colour highlight = QVXMLConstants::lineHighlightColour();
    m_text->setLineHighlightColourWhenFirstResponder(highlight);
    m_text->setLineHighlightColourWhenNotFirstResponder(highlight);
    // The query panel may not exist, in which case only the text view is updated.
    if (!m_xpathQueryWindow)
        return;
    const QColor background = QVXMLConstants::backgroundColour().toQColor();
    const QColor valid = QVXMLConstants::sharedConstants()->colour(QVSchemeColour::ValidXML).toQColor();
    // The palette is fetched, changed and set again, so that colour roles not named here keep
    // their values.
    QPalette combo = m_xpathQueryWindow->comboBox()->palette();
    combo.setColor(QPalette::Base, background);
    combo.setColor(QPalette::Text, valid);
    m_xpathQueryWindow->comboBox()->setPalette(combo);
    // Only the background is changed for the results; their text colour is left as it is.
    QPalette results = m_xpathQueryWindow->resultsTextView()->palette();
    results.setColor(QPalette::Base, background);
    m_xpathQueryWindow->resultsTextView()->setPalette(results);
}

// --- Commands ------------------------------------------------------------------------------------

bool QVDocumentWindowController::respondsToWindowAction(const QString& command) const
{
    // Covers the forwarded commands and those of WindowActions. The commands qvReload and
    // qvCancelSearch are in neither, although validateWindowAction answers for them.
    return findForwarded(command) || isWindowAction(command);
}

// Has three answers: true, false, or no value when this method does not decide, as for qvGotoLine.
// Callers must keep no value apart from false. Forwarded commands are settled first, from their
// row in the table.
std::optional<bool> QVDocumentWindowController::validateWindowAction(const QString& command, QAction* item) const
{
    if (const ForwardedCommand* c = findForwarded(command)) {
        switch (c->enabled) {
        case Enabled::Always: return true;
        case Enabled::WithSelectedNode: return m_text && m_text->selectedNode();
        case Enabled::OnAttributeOrNamespace:
            return m_text && (m_text->selectedNodeIsAttribute() || m_text->selectedNodeIsNamespace());
        }
    }
    // Reloading needs a file to read from, so a text without a URL leaves the command disabled.
    if (command == QLatin1String("qvReload"))
        return !(m_document ? m_document->fileURL() : m_documentURL).isNull();
    if (command == QLatin1String("qvCancelSearch"))
        return searchFieldIsFirstResponder();
    if (command == QLatin1String("qvGotoNextParseError") || command == QLatin1String("qvGotoPreviousParseError"))
        return !m_errors.isNull();
    // Validation is also where the tick is brought up to date, so it follows the switch however
    // that was changed. Whether the item is enabled is left undecided here.
    if (command == QLatin1String("qvToggleFullMarkup") && item) {
        item->setCheckable(true);
        item->setChecked(fullMarkupEnabled());
    }
    return std::nullopt;
}

bool QVDocumentWindowController::performWindowAction(const QString& command, QObject* sender)
{
    // Nothing is performed without a text view, not even the commands that only show a panel.
    // False tells the caller that the command was not taken.
    if (!m_text)
        return false;
    if (const ForwardedCommand* c = findForwarded(command)) {
        c->perform(*m_text);
        return true;
    }
    if (command == QLatin1String("qvGotoLine"))
        qvGotoLine(sender);
    else if (command == QLatin1String("qvGotoCharacter"))
        qvGotoCharacter(sender);
    else if (command == QLatin1String("qvGotoNextParseError"))
        gotoNextParseError(true);
    else if (command == QLatin1String("qvGotoPreviousParseError"))
        gotoNextParseError(false);
    else if (command == QLatin1String("qvToggleFullMarkup"))
        qvToggleFullMarkup();
    else if (command == QLatin1String("qvSelectDTD"))
        qvSelectDTD();
    else if (command == QLatin1String("qvSelectRange"))
        qvSelectRange(sender);
    else if (command == QLatin1String("copy"))
        copySelectedTableRows();
    else
        return false;
    // True means that the command was recognised, not that it had an effect: qvGotoNextParseError
    // returns true here even if it only beeped.
    return true;
}

// Needs m_window to be set, as it is used without a test. The forwarded commands come from the
// table, so their order in the menu is the order of its rows.
void QVDocumentWindowController::buildGoMenu()
{
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    // Takes the command's action from the shared router instead of making a new one. The title is
    // set only while the action's text is still the bare command name, so a title given elsewhere
    // is kept.
    const auto item = [&router](const char* command, const char* title) {
        QAction* action = router.actionForCommand(QString::fromLatin1(command));
        if (action->text() == QLatin1String(command))
            action->setText(QString::fromLatin1(title));
        return action;
    };
    QMenu* go = m_window->menuBar()->addMenu(QStringLiteral("Go"));
    go->addAction(item("qvGotoLine", "Go to Line..."));
    go->addAction(item("qvGotoCharacter", "Go to Character..."));
    go->addSeparator();
    go->addAction(item("qvGotoNextParseError", "Next Message"));
    go->addAction(item("qvGotoPreviousParseError", "Previous Message"));
    go->addSeparator();
    QMenu* select = go->addMenu(QStringLiteral("Select"));
    for (const ForwardedCommand& c : ForwardedCommands) {
        // The prefix of the name decides the menu: qvSelectNextValue goes into the Select submenu,
        // qvGotoParentNode into Go itself. A new row whose name starts with qvSelect lands in the
        // submenu by itself.
        QAction* action = item(c.command, c.title);
        (QLatin1String(c.command).startsWith(QLatin1String("qvSelect")) ? select : go)->addAction(action);
    }
    // Added by hand, since this command belongs to WindowActions and has no row in the table.
    select->addAction(item("qvSelectDTD", "Select DTD"));
    go->addSeparator();
    QAction* fullMarkup = item("qvToggleFullMarkup", "Full Markup");
    // Only makes room for the tick; its state is set by validateWindowAction.
    fullMarkup->setCheckable(true);
    go->addAction(fullMarkup);
    // The submenu is a QMenu of its own and is therefore handed to the router separately.
    router.watchMenu(go);
    router.watchMenu(select);
}
