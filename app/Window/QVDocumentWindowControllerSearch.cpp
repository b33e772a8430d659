// Document search: the toolbar's field and its menu, the messages, the search steps and the
// node-kind filter.
//
// A search is new after a reset (which records the selection's start) or whenever the string
// changes; it continues while the same string is searched and the selection still is the last
// match. m_previousSearchRange's location set means "continuing"; m_previousMatchRange is the
// last match since the reset (NotFound for none).
#include "app/Edit/QVMarkupMirror.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentEditHook.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVFindBuffer.h"
#include "app/Window/QVTextSearch.h"

#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLNode.h"
#include "platform/text/TextBuffer.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using platform::NotFound;
using platform::Range;

namespace {

// The commands the window takes for the search and the XPath panel.
const char* const SearchCommands[] = {
    "qvSearch",           "qvCancelSearch",        "qvSetRegexSearch", "qvSetSearchAttributes",
    "qvSetSearchElements", "qvSetSearchText",       "qvSetSearchOther", "qvShowHideXPathQuery",
    "qvXPathQuery",       "qvSelectFirstXPathQueryResult", "qvSelectAllXPathQueryResults",
};

const QColor InvalidPatternColour(255, 128, 0);  // orange
const QColor ValidPatternColour(Qt::black);

// The categories in the order the messages name them.
struct Category {
    qint32 bit;
    const char* name;
};
constexpr Category Categories[] = {
    {QVSearchFilter::Elements, "Elements"},
    {QVSearchFilter::Attributes, "Attributes"},
    {QVSearchFilter::Text, "Text"},
    {QVSearchFilter::Other, "Other"},
};

// "A", "A & B", "A, B & C".
QString joinedCategories(const QStringList& names)
{
    // No name gives an empty string and one name gives itself, so the line below has at least two
    // and can set the last one apart.
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" & ") + names.last();
}

}  // namespace

// --- The field, its menu and label ------------------------------------------------------------

void QVDocumentWindowController::buildSearchViews()
{
    m_searchPopupMenu = new QMenu(m_window.get());
    m_searchPopupMenu->setObjectName(QStringLiteral("_searchPopupMenu"));
    auto addItem = [this](const QString& title, const char* name) {
        QAction* item = m_searchPopupMenu->addAction(title);
        item->setObjectName(QString::fromLatin1(name));
        // The check marks hold state and do not just show it: searchUsesRegex() reads the regex
        // item directly.
        item->setCheckable(true);
        return item;
    };
    m_searchRegex = addItem(QStringLiteral("Regular Expression"), "_searchRegex");
    m_searchPopupMenu->addSeparator();
    m_searchElements = addItem(QStringLiteral("Elements"), "_searchElements");
    m_searchAttributes = addItem(QStringLiteral("Attributes"), "_searchAttributes");
    m_searchText = addItem(QStringLiteral("Text"), "_searchText");
    m_searchOther = addItem(QStringLiteral("Other"), "_searchOther");
    // Qt has turned a picked item over already: the new state goes straight to the filter.
    connect(m_searchRegex, &QAction::triggered, this, [this] { updateSearchFilterMessage(true); });
    const std::pair<QAction*, qint32> categories[] = {{m_searchElements, QVSearchFilter::Elements},
                                                      {m_searchAttributes, QVSearchFilter::Attributes},
                                                      {m_searchText, QVSearchFilter::Text},
                                                      {m_searchOther, QVSearchFilter::Other}};
    // triggered comes from a user's pick and not from setChecked, so setSearchFilterMask can set
    // the check marks without coming back here and resetting the search. The bit is captured by
    // value because the handlers outlive the array.
    for (const auto& [item, bit] : categories)
        connect(item, &QAction::triggered, this, [this, bit = bit](bool on) {
            updateSearchFilterForToStateDisplayTemporaryMessage(bit, on ? 1 : 0, true);
        });

    // The field and the label are made without a parent. The layout hands them to item, the
    // toolbar takes item, and the window takes the toolbar, so they are freed along with it.
    m_searchField = new QVSearchField;
    m_searchField->setDelegate(this);
    m_searchField->setSearchMenuTemplate(m_searchPopupMenu);
    m_searchField->setMinimumWidth(220);
    connect(m_searchField, &QVSearchField::searchRequested, this, [this] { qvSearch(m_searchField); });
    m_searchToolbarItem = new QLabel;
    m_searchToolbarItem->setObjectName(QStringLiteral("_searchToolbarItem"));
    // Messages are shown letter for letter, with no markup read in them.
    m_searchToolbarItem->setTextFormat(Qt::PlainText);
    m_searchToolbarItem->setAlignment(Qt::AlignCenter);
    auto* item = new QWidget;
    auto* layout = new QVBoxLayout(item);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    layout->addWidget(m_searchField);
    layout->addWidget(m_searchToolbarItem);
    auto* toolbar = new QToolBar(QStringLiteral("Search"), m_window.get());
    toolbar->setObjectName(QStringLiteral("_searchToolbar"));
    toolbar->setMovable(false);
    // The spacer takes the free width and so pushes the search group to the far end of the bar.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    toolbar->addWidget(item);
    m_window->addToolBar(Qt::TopToolBarArea, toolbar);

    QMenu* find = m_window->menuBar()->addMenu(QStringLiteral("Find"));
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    const std::pair<const char*, const char*> findItems[] = {{"qvSearch", "Search"},
                                                             {"qvShowHideXPathQuery", "XPath Query"}};
    for (const auto& [command, title] : findItems) {
        QAction* action = router.actionForCommand(QString::fromLatin1(command));
        // An action whose text is still its command name has no title yet. One that was titled
        // elsewhere keeps its title.
        if (action->text() == QLatin1String(command))
            action->setText(QString::fromLatin1(title));
        find->addAction(action);
    }
    router.watchMenu(find);

    // The switches start from the preferences (a document's own state may set them later).
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    // The regex mark is set before the mask, because setSearchFilterMask ends by writing the
    // message, and that message takes its "Regex" from this mark. Without preferences the search
    // is plain and covers all kinds.
    m_searchRegex->setChecked(preferences && preferences->searchUsesRegex());
    setSearchFilterMask(preferences ? preferences->searchFilterMask() : QVSearchFilter::All);
    // The find buffer is read back whenever the application becomes active.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // This also resets the search, so after a return to the application the next one begins at
        // the selection and not at the last match.
        if (state == Qt::ApplicationActive)
            setSearchStringFromFindPasteboard();
    });
}

QAction* QVDocumentWindowController::searchMenuItem(const QString& role) const
{
    // The role is compared exactly, with its case. An unknown one gives null.
    const std::pair<const char*, QAction*> items[] = {{"regex", m_searchRegex},
                                                      {"elements", m_searchElements},
                                                      {"attributes", m_searchAttributes},
                                                      {"text", m_searchText},
                                                      {"other", m_searchOther}};
    for (const auto& [name, item] : items)
        if (role == QLatin1String(name))
            return item;
    return nullptr;
}

void QVDocumentWindowController::setSearchFilterMask(qint32 mask)
{
    // The filter takes the mask first and the marks are then read back from it, so the menu shows
    // what the filter holds. Unlike a change of a single category, this neither resets the search
    // nor shows a temporary message.
    m_searchFilter.setSearchFilterMask(mask);
    setStateForSearchMenuItem(m_searchFilter.searchFilterIsSetFor(QVSearchFilter::Elements), m_searchElements);
    setStateForSearchMenuItem(m_searchFilter.searchFilterIsSetFor(QVSearchFilter::Attributes), m_searchAttributes);
    setStateForSearchMenuItem(m_searchFilter.searchFilterIsSetFor(QVSearchFilter::Text), m_searchText);
    setStateForSearchMenuItem(m_searchFilter.searchFilterIsSetFor(QVSearchFilter::Other), m_searchOther);
    updateSearchFilterMessage(false);
}

bool QVDocumentWindowController::searchUsesRegex() const { return m_searchRegex && m_searchRegex->isChecked(); }

void QVDocumentWindowController::setSearchUsesRegex(bool regex)
{
    // Changing between plain and regex search does not reset anything: with the same string, the
    // next step goes on from the last match.
    setStateForSearchMenuItem(regex ? 1 : 0, m_searchRegex);
    updateSearchFilterMessage(false);
}

// State 1 checks the item and any other value unchecks it. The value is returned as given, so that
// a caller can pass it straight on to the filter.
int QVDocumentWindowController::setStateForSearchMenuItem(int state, QAction* item)
{
    // The items are the menu's own: the field shows the change at once.
    if (item)
        item->setChecked(state == 1);
    return state;
}

// Returns the new state, not the old one. Without an item the answer is 1 on every call.
int QVDocumentWindowController::toggleSearchMenuItem(QAction* item)
{
    return setStateForSearchMenuItem(item && item->isChecked() ? 0 : 1, item);
}

void QVDocumentWindowController::qvSetRegexSearch()
{
    toggleSearchMenuItem(m_searchRegex);
    updateSearchFilterMessage(true);
}

void QVDocumentWindowController::qvSetSearchAttributes()
{
    // A command does not pass through the menu action, so nothing has turned the mark over yet.
    // The toggle is an argument and so runs before the call, and the filter gets the new state.
    // The other three category commands work the same way.
    updateSearchFilterForToStateDisplayTemporaryMessage(QVSearchFilter::Attributes,
                                                        toggleSearchMenuItem(m_searchAttributes), true);
}

void QVDocumentWindowController::qvSetSearchElements()
{
    updateSearchFilterForToStateDisplayTemporaryMessage(QVSearchFilter::Elements, toggleSearchMenuItem(m_searchElements),
                                                        true);
}

void QVDocumentWindowController::qvSetSearchText()
{
    updateSearchFilterForToStateDisplayTemporaryMessage(QVSearchFilter::Text, toggleSearchMenuItem(m_searchText), true);
}

void QVDocumentWindowController::qvSetSearchOther()
{
    updateSearchFilterForToStateDisplayTemporaryMessage(QVSearchFilter::Other, toggleSearchMenuItem(m_searchOther),
                                                        true);
}

// The filter changes first, then the search starts over at the selection, since a match rejected
// under the old filter may be accepted under the new one. resetSearch(false) already refreshes the
// field and the label; the last call is there for the temporary message, when display asks for it.
void QVDocumentWindowController::updateSearchFilterForToStateDisplayTemporaryMessage(qint32 mask, int state,
                                                                                    bool display)
{
    m_searchFilter.setFilterTypeToState(mask, state);
    resetSearch(false);
    updateSearchFilterMessage(display);
}

// Writes two texts. The field's placeholder has the categories alone, and the message adds what
// kind of search it is: with regex on and Elements and Text chosen, they are "Elements & Text" and
// "Regex Search Elements & Text".
void QVDocumentWindowController::updateSearchFilterMessage(bool display)
{
    // During a filtered search the call is just stored. A later one overwrites it, and the last
    // one runs when the search returns.
    if (m_searchMessagesDeferred > 0) {
        m_deferredSearchMessage = [this, display] { updateSearchFilterMessage(display); };
        return;
    }
    const QString regex = searchUsesRegex() ? QStringLiteral("Regex ") : QString();
    QString placeholder;
    QString message;
    if (m_searchFilter.searchFilterIsSetFor(QVSearchFilter::All)) {
        placeholder = QStringLiteral("All");
        message = regex + QStringLiteral("Search All");
    } else {
        QStringList names;
        for (const Category& category : Categories)
            if (m_searchFilter.searchFilterIsSetFor(category.bit))
                names.append(QString::fromLatin1(category.name));
        // With no category chosen both texts ask for one, and "Regex" is left out.
        if (names.isEmpty()) {
            placeholder = message = QStringLiteral("Please select a search category.");
        } else {
            placeholder = joinedCategories(names);
            message = regex + QStringLiteral("Search ") + placeholder;
        }
    }
    if (m_searchField)
        m_searchField->setPlaceholderText(placeholder);
    if (m_searchToolbarItem)
        m_searchToolbarItem->setText(message);
    if (display)
        displayTemporaryMessage(message);
}

void QVDocumentWindowController::showSearchMessage(const QString& message)
{
    // Shares its slot with updateSearchFilterMessage, so whichever of the two was called last is
    // the one that is shown.
    if (m_searchMessagesDeferred > 0) {
        m_deferredSearchMessage = [this, message] { showSearchMessage(message); };
        return;
    }
    m_searchToolbarItem->setText(message);
    displayTemporaryMessage(message);
}

void QVDocumentWindowController::resetSearch(bool display)
{
    const quint64 length = m_text ? m_text->textStorage().length() : 0;
    // The location is cut to the text's length so that the subtraction below cannot wrap. With 100
    // characters and the selection at 40, the initial range is {40, 60}.
    const quint64 start = m_text ? std::min(m_text->selectedRange().location, length) : 0;
    m_initialSearchRange = {start, length - start};
    // The previous search string is kept. Clearing this range is enough to make search() start
    // from the initial range, even for the same string.
    m_previousSearchRange = {NotFound, 0};
    m_previousMatchRange = {NotFound, 0};
    // The find indicator is a flash that ends by itself.
    updateSearchFilterMessage(display);
}

// --- Focus and keys -----------------------------------------------------------------------------

bool QVDocumentWindowController::searchFieldIsFirstResponder() const
{
    // Asks the window for its focus widget instead of asking the field for hasFocus(), which is
    // false while the window is inactive.
    return m_window && m_searchField && m_window->focusWidget() == m_searchField;
}

void QVDocumentWindowController::makeSearchFieldFirstResponder()
{
    // Taking the focus matters to the search: searchFieldDidBecomeFirstResponder is where a moved
    // selection makes it start over.
    m_searchField->setFocus(Qt::OtherFocusReason);
    // An inactive window takes the focus without a focus event: tell ourselves.
    if (!m_searchField->hasFocus())
        searchFieldDidBecomeFirstResponder(m_searchField);
}

// Whole ranges are compared, so a selection that starts at the match but has another length counts
// as moved. After a reset there is no previous match, and entering the field resets again from the
// current selection.
void QVDocumentWindowController::searchFieldDidBecomeFirstResponder(QVSearchField*)
{
    // The caret still on the last match: the user goes on with that search.
    if (m_text->selectedRange() != m_previousMatchRange)
        resetSearch(true);
}

bool QVDocumentWindowController::searchFieldTryToPerformWith(const QString& command, QObject* sender)
{
    return performSearchCommand(command, sender);
}

void QVDocumentWindowController::setSearchStringFromFindPasteboard()
{
    // An empty buffer leaves the field's text alone, but the search is reset all the same.
    const QString string = QVFindBuffer::sharedFindBuffer().string();
    if (!string.isEmpty() && m_searchField)
        m_searchField->setText(string);
    m_previousMatchRange = {NotFound, 0};
    resetSearch(false);
}

bool QVDocumentWindowController::respondsToSearchCommand(const QString& command) const
{
    // performSearchCommand asks here first, so a new command needs an entry in the list and a
    // branch there. With the entry alone it would be reported as taken without doing anything.
    return std::any_of(std::begin(SearchCommands), std::end(SearchCommands),
                       [&](const char* c) { return command == QLatin1String(c); });
}

bool QVDocumentWindowController::performSearchCommand(const QString& command, QObject* sender)
{
    if (!respondsToSearchCommand(command) || !m_window)
        return false;
    if (command == QLatin1String("qvSearch"))
        qvSearch(sender);
    else if (command == QLatin1String("qvCancelSearch"))
        qvCancelSearch(sender);
    else if (command == QLatin1String("qvSetRegexSearch"))
        qvSetRegexSearch();
    else if (command == QLatin1String("qvSetSearchAttributes"))
        qvSetSearchAttributes();
    else if (command == QLatin1String("qvSetSearchElements"))
        qvSetSearchElements();
    else if (command == QLatin1String("qvSetSearchText"))
        qvSetSearchText();
    else if (command == QLatin1String("qvSetSearchOther"))
        qvSetSearchOther();
    else if (command == QLatin1String("qvShowHideXPathQuery"))
        qvShowHideXPathQuery();
    else if (command == QLatin1String("qvXPathQuery"))
        qvXPathQuery();
    else if (command == QLatin1String("qvSelectFirstXPathQueryResult"))
        qvSelectFirstXPathQueryResult();
    else if (command == QLatin1String("qvSelectAllXPathQueryResults"))
        qvSelectAllXPathQueryResults();
    // True says that the command was recognised, not that it had an effect: qvCancelSearch, for
    // one, does nothing when the field has no focus.
    return true;
}

// --- The search steps -----------------------------------------------------------------------------

void QVDocumentWindowController::qvSearch(QObject* sender)
{
    // What happens depends on the sender and the focus. A menu action moves the focus to the field
    // and stops, but searches if the field already has it; a key event chooses the direction
    // below; the field's own request goes straight to a forward search.
    if (!searchFieldIsFirstResponder()) {
        makeSearchFieldFirstResponder();
        // The menu command only takes the user to the field.
        if (qobject_cast<QAction*>(sender))
            return;
    }
    if (sender != m_searchField) {
        // From anywhere but the field, a selection that is no longer the last match starts a new
        // search at that selection.
        if (m_text->selectedRange() != m_previousMatchRange)
            resetSearch(true);
        if (auto* key = qobject_cast<QVSearchKeyEvent*>(sender)) {
            const QString characters = key->charactersIgnoringModifiers();
            // "S" goes backwards, "s" goes on to the forward search at the end, and any other key
            // stops here. A sender that is not a key event searches forwards.
            if (characters == QLatin1String("S")) {
                search(true);
                return;
            }
            if (characters != QLatin1String("s"))
                return;
        }
    }
    search(false);
}

void QVDocumentWindowController::search(bool backwards)
{
    // Off while qvCancelSearch moves the focus away, so a request the field sends on losing it
    // ends here.
    if (!m_searchEnabled)
        return;
    // Has to come before the start is read: taking the focus can reset the search and so change
    // the ranges used below.
    if (!searchFieldIsFirstResponder())
        makeSearchFieldFirstResponder();
    // In a continuing search the last match may be NotFound, when nothing has matched since the
    // reset. That value does not reach the search, as the steps below replace it.
    quint64 start = m_previousSearchRange.isNotFound() ? m_initialSearchRange.location : m_previousMatchRange.location;

    const QString string = m_searchField->text();
    const bool regex = searchUsesRegex();
    if (regex) {
        // An invalid pattern returns before the previous string, the ranges or the find buffer are
        // touched, so the search carries on from the same state once the pattern is corrected. An
        // empty pattern is not checked, as nothing is searched for it.
        if (!string.isEmpty() && !QVTextSearch::isValidRegularExpression(string)) {
            m_searchField->setTextColour(InvalidPatternColour);
            showSearchMessage(QStringLiteral("Invalid regular expression."));
            return;
        }
        updateSearchFilterMessage(true);
    }
    // Takes back the colour an earlier invalid pattern may have left.
    m_searchField->setTextColour(ValidPatternColour);
    // A changed string begins again where the last reset was, not at the last match. If "a" was
    // found and "ab" is typed, the place where "a" matched is looked at again and can be the match
    // for "ab" too.
    if (string != m_previousSearchString) {
        m_previousSearchRange = {NotFound, 0};
        start = m_initialSearchRange.location;
        m_previousSearchString = string;
    }
    const platform::TextBuffer& text = m_text->textStorage().string();
    const quint64 length = text.length();
    // Moves by one character and not by the match's length, so overlapping matches are found:
    // going forwards, "aa" in "aaa" matches at 0 and then at 1. If nothing has matched since the
    // reset, a forward step starts at the end and so wraps at once.
    if (!m_previousSearchRange.isNotFound()) {
        // Step off the previous match; with none since the reset, start from the end.
        if (m_previousMatchRange.isNotFound())
            start = length;
        else if (backwards)
            start = m_previousMatchRange.location > 0 ? m_previousMatchRange.location - 1 : 0;
        else
            start = std::min(m_previousMatchRange.location + 1, length);
    }
    // The text may have become shorter since the initial range was recorded.
    start = std::min(start, length);

    // An empty string searches nothing and just shows the filter's text, but it still goes to the
    // find buffer below.
    if (string.isEmpty()) {
        updateSearchFilterMessage(true);
    } else {
        // Searches from here ignore case and wrap around; the direction and the use of regex vary.
        const Range match = searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFromUsingFilter(
            string, text, backwards, true, regex, true, start, m_searchFilter);
        if (!match.isNotFound()) {
            // Any location but NotFound marks the search as continuing. The match is stored
            // exactly as it is then selected, so a later comparison with the selection tells
            // whether the caret has moved.
            m_previousSearchRange = {start, 0};
            m_previousMatchRange = match;
            showFoundRange(match);
        } else {
            // A failed search also counts as continuing. Selecting the last match again brings the
            // user back to it, and the focus and key checks then still see an unmoved selection.
            m_previousSearchRange = m_initialSearchRange;
            if (!m_previousMatchRange.isNotFound())
                m_text->setSelectedRange(m_previousMatchRange);
            m_text->ensureCursorVisible();
            showSearchMessage(QStringLiteral("Not found."));
        }
    }
    QVFindBuffer::sharedFindBuffer().setString(string);
}

void QVDocumentWindowController::showFoundRange(Range range)
{
    // The match is drawn before anything else follows the caret: on a large flat document the
    // outline row and the path of a far node cost more than drawing the match.
    ++m_textSelectionChange;
    // The selection signal reaches textViewDidChangeSelection at once, with the counter raised.
    // followFoundRangeLater calls the same method again once it has been lowered.
    m_text->setSelectedRange(range);
    m_text->ensureCursorVisible();
    // Coloured in the first drawing (colours otherwise follow a scroll one turn later).
    if (m_editHook)
        m_editHook->markupRestoreSelection(true, true);
    // repaint() draws at once, where update() would wait for the event loop.
    m_text->viewport()->repaint();
    --m_textSelectionChange;
    // The find indicator: the match flashes over the selection.
    m_text->flashRange(range);
    followFoundRangeLater();
}

void QVDocumentWindowController::followFoundRangeLater()
{
    // Tests and sets the flag in one step. Several matches shown before the event loop turns share
    // one timer, and its single call sees the last selection.
    if (std::exchange(m_foundRangeFollowersPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so that a match shown while the followers run can ask for
        // another turn.
        m_foundRangeFollowersPending = false;
        textViewDidChangeSelection();
    });
}

QVXMLRef<QVXMLNode> QVDocumentWindowController::nodeForSearchMatchAt(quint64 location) const
{
    // The view holds node tags only where text has been shown; elsewhere the result's own
    // tagged text answers, where the live text still holds the result's characters (the
    // character after the match's first one decides too: a tag claims the one before it).
    const quint64 length = m_text->textStorage().length();
    if (QVMarkupMirror* mirror = m_editHook ? m_editHook->markupMirror() : nullptr; mirror && mirror->text()) {
        // Two characters, or fewer at the end of the text: with a length of 100, location 98 gives
        // 2, 99 gives 1 and 100 gives 0. The inner min keeps the subtraction from wrapping when
        // the location lies past the end.
        const Range needed{location, std::min<quint64>(2, length - std::min(location, length))};
        const std::vector<QVMarkupMirror::Piece> pieces = mirror->piecesForRange(needed);
        // A single piece equal to the whole range means that both characters stand together in the
        // result as they do in the view. The node is read at the piece's own resultLocation, which
        // can differ from location once text before it has been edited.
        if (pieces.size() == 1 && pieces.front().current == needed)
            return QVAttributedStringExtensions::nodeForCharacterAt(*mirror->text(), pieces.front().resultLocation);
    }
    // Changed since the result: the edit engine tagged it in the view.
    return m_text->nodeForCharacterAt(location);
}

void QVDocumentWindowController::qvCancelSearch(QObject*)
{
    // Without the focus in the field there is nothing to leave, and the focus is not taken from
    // another view.
    if (!searchFieldIsFirstResponder())
        return;
    // Leaving the field must not start a search.
    m_searchEnabled = false;
    m_text->setFocus(Qt::OtherFocusReason);
    m_searchEnabled = true;
}

// Searches once in the given direction. If that fails and wrap is set, it calls itself from the
// far end with wrap off, so it goes no deeper than that one call. A match of length 0 counts as
// none, so a pattern such as x* does not stop at a place where it matches no characters.
Range QVDocumentWindowController::searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFrom(
    const QString& string, const platform::TextBuffer& text, bool backwards, bool caseInsensitive, bool regex,
    bool wrap, quint64 searchFrom)
{
    const Range match = regex
        ? QVTextSearch::rangeOfRegularExpression(string, text, searchFrom, backwards, caseInsensitive)
        : QVTextSearch::rangeOfString(string, text, searchFrom, backwards, caseInsensitive);
    if (!match.isNotFound() && match.length > 0) {
        updateSearchFilterMessage(true);
        return match;
    }
    if (!wrap)
        return {NotFound, 0};
    // Backwards starts again at the end of the text, forwards at 0. The message comes after the
    // inner call, whose own message for a match would otherwise replace it. It is also given when
    // the second try finds nothing; search() then follows it with "Not found."
    const Range wrapped = searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFrom(
        string, text, backwards, caseInsensitive, regex, false, backwards ? text.length() : 0);
    showSearchMessage(QStringLiteral("Search wrapped."));
    return wrapped;
}

// Goes from match to match, wrapping if asked, until one lies in a node that the filter takes. The
// matching itself knows nothing of nodes: nodeForSearchMatchAt looks up the node for the match's
// location, and a rejected match just moves the starting point on.
Range QVDocumentWindowController::searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFromUsingFilter(
    const QString& string, const platform::TextBuffer& text, bool backwards, bool caseInsensitive, bool regex,
    bool wrap, quint64 searchFrom, const QVSearchFilter& filter)
{
    const quint64 length = text.length();
    const quint64 origin = searchFrom;
    // Nothing is drawn before the search returns: only the last message can be seen.
    ++m_searchMessagesDeferred;
    // Runs on every way out of the method. The counter has to be back at 0 before the stored
    // message is called, or the message would be deferred again, and the slot is emptied first so
    // that it runs once.
    const auto flush = qScopeGuard([this] {
        if (--m_searchMessagesDeferred == 0 && m_deferredSearchMessage)
            std::exchange(m_deferredSearchMessage, nullptr)();
    });
    Range match = searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFrom(string, text, backwards,
                                                                                     caseInsensitive, regex, wrap, origin);
    // A filter of every kind takes any match, also before the first markup has tagged the text.
    if (filter.searchFilterIsSetFor(QVSearchFilter::All))
        return match;
    quint64 firstRejected = NotFound;
    bool passedOrigin = false;
    while (!match.isNotFound()) {
        if (filter.matchesNode(nodeForSearchMatchAt(match.location).get()))
            return match;
        // The same rejected match again: the whole text has been seen.
        if (match.location == firstRejected)
            return {NotFound, 0};
        if (firstRejected == NotFound)
            firstRejected = match.location;
        // One character past the rejected match in the search's direction, held at 0 or at the end
        // of the text.
        const quint64 next = backwards ? (match.location > 0 ? match.location - 1 : 0)
                                       : std::min(match.location + 1, length);
        // Detects that the walk has wrapped and come back to its start. Forwards from 10 with
        // rejected matches at 20 and 9: after 20, next is 21 and the origin is not passed; the
        // wrap gives 9, next is 10, which passes the origin and reaches it, so the search ends
        // with nothing found.
        passedOrigin = passedOrigin || (backwards ? next >= origin : next <= origin);
        if (passedOrigin && (backwards ? next <= origin : next >= origin))
            return {NotFound, 0};
        // wrap stays as it was given, so the walk can go on past the end of the text to the
        // matches on the other side of the origin.
        match = searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFrom(string, text, backwards,
                                                                                   caseInsensitive, regex, wrap, next);
    }
    return {NotFound, 0};
}
