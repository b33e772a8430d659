// QVTextView: the key handler and the typing aids.
//
// keyDown runs four steps. A step that consumes the key keeps it from the platform's own
// handling (interpretKeyEvent); the after-key step runs all the same.
//   1. Commands by key: Meta+S / Meta+G (search, when the window takes it), Return with its
//      modifiers, Ctrl+I (re-indent, the stand-in for Control-Tab), Alt+Tab, Shift+Alt+Tab,
//      Meta(+Alt)+"\" and Meta(+Alt)+"/" (value stops), Meta+Space (completion).
//   2. The typed character: "=", ")", "]", "}", quotes and ">" step over the same character
//      at the caret; "/" follows the slash rule (closing the open element after "<"); a
//      plain Tab / Shift+Tab go to the next / previous value stop; "<" opens the completion
//      pop-up when automatic completion is on.
//   3. After the key, for keys typed with no modifier but Shift: pairs for "(", "[", "{"
//      and "<", flashes of the matching bracket, the quote rule, the closing tag on ">",
//      entity completions after "&" and "%".
//   4. The caret moves past a ">" that a typed "/" left it before.
// Every change goes through the view's one path (changeTextInRange…); undo groups are broken
// where a step says so, so that a written closing tag is an undo step of its own.
//
// Modifier flags are read from the event through QVKeyMapping. Caps Lock is not among them:
// Qt does not report it with key events, so "exactly Control" cannot tell it apart.
#include "app/Editor/QVHighlight.h"
#include "app/Editor/QVTextView.h"

#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLElement.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/QVPreferences.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVKeyMapping.h"
#include "app/Window/QVSearchField.h"

#include <QKeyEvent>
#include <QTimer>

using platform::NotFound;
using platform::Range;

namespace {

// Enter on the numeric pad must still count as a plain Return, so performCommandKey masks this
// flag out for that test. The other tests compare the flags exactly, and with the flag set they
// fail; afterKey is skipped as well.
constexpr quint64 NumericPadKeyMask = 0x200000;
constexpr quint64 ShiftKeyMask = QVKeyMapping::ShiftKeyMask;
constexpr quint64 ControlKeyMask = QVKeyMapping::ControlKeyMask;
constexpr quint64 OptionKeyMask = QVKeyMapping::AlternateKeyMask;
// Marks the extra selections that are flashes (other layers keep theirs).
constexpr int FlashProperty = QTextFormat::UserProperty + 46;
constexpr int FlashMilliseconds = 100;

quint64 modifierFlags(const QKeyEvent* event)
{
    quint64 flags = QVKeyMapping::maskForModifiers(event->modifiers());
    if (event->modifiers() & Qt::KeypadModifier)
        flags |= NumericPadKeyMask;
    return flags;
}

bool isReturnKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// One instance lives on keyDown's stack for a single key press. handleTypedCharacter fills it in
// and afterKey reads it, so nothing carries over to the next key.
struct QVTextView::KeyState {
    bool autoClosed = false;  // A of the slash rule
    // Only a positive sum moves the caret. The slash rule may start it at -1 to cancel the +1 that
    // afterKey adds in front of a ">".
    qint64 adjustment = 0;  // D: the caret's move after the key
    bool steppedOver = false;  // the typed character was stepped over, not inserted
};

// Past the end this gives a null QChar, which equals no bracket or quote and is neither a space
// nor a letter. Callers can therefore look at the character after the caret without a bounds
// check.
QChar QVTextView::characterAt(quint64 location) const
{
    return location < m_textStorage->length() ? m_textStorage->string().at(qsizetype(location)) : QChar();
}

void QVTextView::keyDown(QKeyEvent* event)
{
    const quint64 flags = modifierFlags(event);
    const QString text = event->text();
    // A key that yields no text or several characters leaves this null, and then the after-key
    // step does not run.
    const QChar typed = text.size() == 1 ? text.at(0) : QChar();
    KeyState state;
    bool consumed = performCommandKey(event, flags);
    if (!consumed)
        consumed = handleTypedCharacter(event, flags, state);
    if (consumed)
        event->accept();
    else
        interpretKeyEvent(event);
    // Read again here because both the typed-character step and interpretKeyEvent may have moved
    // the caret. From now on it stands behind the typed character, whether that was inserted or
    // stepped over.
    const quint64 caret = selectedRange().location;
    // Shift is let through since brackets and quotes often need it. The test ignores whether the
    // key was consumed: stepping over a ")" still flashes its partner.
    if (!typed.isNull() && (flags & ~ShiftKeyMask) == 0 && caret != NotFound)
        afterKey(typed, flags, state);
    // The move is counted from the caret as it was before afterKey. In "<br|>" a typed "/" gives
    // "<br/|>", the adjustment becomes 1, and the caret ends behind the ">".
    if (state.adjustment > 0 && caret != NotFound)
        setSelectedRange(Range{std::min(caret + quint64(state.adjustment), m_textStorage->length()), 0});
}

bool QVTextView::performCommandKey(QKeyEvent* event, quint64 flags)
{
    const int key = event->key();
    const bool control = flags & ControlKeyMask;
    const bool option = flags & OptionKeyMask;
    // Without the keypad flag, so that Enter on the numeric pad is not mistaken for a Return with
    // a modifier.
    const quint64 exact = flags & ~NumericPadKeyMask;
    if ((key == Qt::Key_S || key == Qt::Key_G) && control) {
        // The key goes with the command, as from the search field: its letter decides the
        // direction (Shift+S searches backwards).
        QVSearchKeyEvent sender(key == Qt::Key_G ? QStringLiteral("g")
                                : (flags & ShiftKeyMask) ? QStringLiteral("S")
                                                         : QStringLiteral("s"));
        // The window's answer is the result: if there is no controller or it declines, the key is
        // not consumed and goes on to the typed-character step.
        return m_documentWindowController
            && m_documentWindowController->tryToPerformWith(
                key == Qt::Key_S ? QStringLiteral("qvSearch") : QStringLiteral("qvCancelSearch"), &sender);
    }
    // Return is consumed whatever its modifiers, so the platform never inserts a line break of its
    // own. Control is tested before Option and wins when both are held.
    if (isReturnKey(key)) {
        if (control)
            qvInsertNewlineAtEndOfCurrentLine();
        else if (option)
            qvInsertDoubleNewline();
        else if (exact != 0)
            ;  // Shift-Return, Command-Return: nothing
        else if (cursorIsBetweenOpeningAndClosingTagsOfAnEmptyElement())
            qvInsertDoubleNewline();
        else
            insertNewline();
        return true;
    }
    // The shortcuts are asked for on each key press and compared as whole key combinations, so one
    // extra modifier is enough to miss.
    if (QVKeyMapping::substituteShortcutsForCommand(QStringLiteral("qvIndent"))
            .contains(QKeySequence(event->keyCombination()))) {
        indentCurrentSelection();
        return true;
    }
    if (key == Qt::Key_Tab && flags == OptionKeyMask) {
        selectNextAttributeOrNamespaceValue();
        return true;
    }
    // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift; the Shift flag is still set
    // and has to be part of the comparison.
    if (key == Qt::Key_Backtab && flags == (ShiftKeyMask | OptionKeyMask)) {
        selectPreviousAttributeOrNamespaceValue();
        return true;
    }
    if (key == Qt::Key_Backslash && (flags == (ControlKeyMask | OptionKeyMask) || flags == ControlKeyMask)) {
        if (option)
            selectPreviousAttributeOrNamespaceValue();
        else
            selectPreviousValue();
        return true;
    }
    if (key == Qt::Key_Slash && (flags == (ControlKeyMask | OptionKeyMask) || flags == ControlKeyMask)) {
        if (option)
            selectNextAttributeOrNamespaceValue();
        else
            selectNextValue();
        return true;
    }
    // Unlike the tests above, this one accepts further modifiers next to Control. The key is
    // consumed even if no completion opens.
    if (key == Qt::Key_Space && control) {
        complete();
        return true;
    }
    return false;
}

// Returns true when the key's work is done here and the platform must not insert the character. A
// false result can still leave a note in the state for afterKey, as the slash rule does.
bool QVTextView::handleTypedCharacter(QKeyEvent* event, quint64 flags, KeyState& state)
{
    if (event->key() == Qt::Key_Tab && flags == 0) {
        selectNextValue();
        return true;
    }
    if (event->key() == Qt::Key_Backtab && flags == ShiftKeyMask) {
        selectPreviousValue();
        return true;
    }
    const QString text = event->text();
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    const Range selection = selectedRange();
    if (selection.isNotFound())
        return false;
    // A selection is replaced by what is typed: only a caret steps over.
    const auto stepOver = [&](quint64 caret) {
        // Both conditions matter: with a selection the character has to replace it, and with a
        // different character at the caret it has to be inserted.
        if (selection.length != 0 || characterAt(caret) != c)
            return false;
        setSelectedRange(Range{caret + 1, 0});
        state.steppedOver = true;
        return true;
    };
    switch (c.unicode()) {
    case u'=':
    case u')':
    case u']':
    case u'}':
    case u'\'':
    case u'"':
    case u'>': return stepOver(selection.location);
    case u'/': {
        const quint64 caret = selection.location;
        // At caret 1 the "<" is the first character of the text, so no element can be open before
        // it.
        if (caret >= 2 && characterAt(caret - 1) == u'<') {
            state.autoClosed = autoCloseNodeAt(caret);
            // With nothing to close, "<|>" becomes "</|>" once the platform inserts the slash.
            // afterKey then sees the ">" and adds 1; starting from -1 the sum is 0, and the caret
            // stays where the name is to be typed.
            if (!state.autoClosed && characterAt(caret) == u'>')
                state.adjustment = -1;
        }
        // The caret is read anew because autoCloseNodeAt may have moved it. In "<br|/>" the slash
        // is stepped over here and afterKey moves past the ">", so one key passes both characters.
        if (stepOver(selectedRange().location))
            return true;
        // A written closing tag already contains the slash; returning false would let the platform
        // insert a second one.
        return state.autoClosed;
    }
    case u'<':
        if (!QVPreferences::sharedPreferences()->autoInitiateAutoCompletion())
            return false;
        // complete() may find nothing to offer, so the result is checked. Without a pop-up the "<"
        // goes to the platform as usual, and afterKey then pairs it.
        complete();
        if (!isCompleting())
            return false;
        // The key is consumed in this case, so the "<" reaches the completion as its filter and
        // not through interpretKeyEvent.
        applyCompletionFilter(QStringLiteral("<"));
        m_autoCancelCompletionsWindow = true;
        return true;
    default: return false;
    }
}

// Expects the caret directly behind the typed character, which makes caret - 1 the place of that
// character in the cases below.
void QVTextView::afterKey(QChar typed, quint64, KeyState& state)
{
    const quint64 caret = selectedRange().location;  // L
    // At caret 0 the unsigned caret - 1 would wrap round to a huge location. Space, "&" and "%"
    // may pass because their cases do not use it.
    if (caret == 0 && typed != u' ' && typed != u'&' && typed != u'%')
        return;
    switch (typed.unicode()) {
    case u'(':
        flashMatchingClosingParenthesisForOpeningParenthesisAtAutoInsertClosingParenthesis(caret - 1, true);
        break;
    case u'[':
        flashMatchingClosingSquareBracketForOpeningSquareBracketAtAutoInsertClosingSquareBracket(caret - 1, true);
        break;
    case u'{':
        flashMatchingClosingCurlyBracketForOpeningCurlyBracketAtAutoInsertClosingCurlyBracket(caret - 1, true);
        break;
    case u')': flashMatchingOpeningParenthesisForClosingParenthesisAt(caret - 1); break;
    case u']': flashMatchingOpeningSquareBracketForClosingSquareBracketAt(caret - 1); break;
    case u'}': flashMatchingOpeningCurlyBracketForClosingCurlyBracketAt(caret - 1); break;
    case u'\'':
    case u'"':
        // A quote that was stepped over closes a pair that is already there; running the rule for
        // it could write another quote. quoteRule leaves the caret at the same location, so caret
        // - 1 is still the typed quote for the flash.
        if (!state.steppedOver)
            quoteRule(typed, caret);
        if (typed == u'\'')
            flashMatchingSingleQuoteForSingleQuoteAt(caret - 1);
        else
            flashMatchingDoubleQuoteForDoubleQuoteAt(caret - 1);
        break;
    case u'<':
        // While the pop-up is open, no ">" is written and nothing flashes for the "<".
        if (!isCompleting())
            flashMatchingClosingBracketForOpeningBracketAtAutoInsertClosingBracket(caret - 1, true);
        break;
    case u'/':
        if (characterAt(caret) != u'>')
            break;
        // Moves the caret behind the ">" in keyDown, unless the slash rule has put -1 here before.
        ++state.adjustment;
        // autoCloseNodeAt does its own flashing, so only the other slashes flash here: the whole
        // node if it ends with the ">" at the caret, else the opening bracket. For the latter,
        // caret - 1 is the slash; the backward search counts its start as the closing bracket
        // without reading it.
        if (!state.autoClosed) {
            const QVXMLRef<QVXMLNode> node = nodeAt(caret);
            if (node && !node->range().isNotFound() && node->range().end() == caret + 1)
                flashRange(node->range());
            else
                flashMatchingOpeningBracketForClosingBracketAt(caret - 1);
        }
        break;
    case u'>': closingTagRule(caret); break;
    case u' ':
        if (isCompleting())
            m_autoCancelCompletionsWindow = true;
        break;
    case u'%': {
        const QVXMLRef<QVXMLNode> node = nodeAtCursor();
        // Parameter entities are referenced only inside a DTD, so "%" completes there and "&"
        // everywhere else, including places where no node is found.
        if (node && node->isDTDNode())
            completeEntityReference(false);
        break;
    }
    case u'&': {
        const QVXMLRef<QVXMLNode> node = nodeAtCursor();
        if (!node || !node->isDTDNode())
            completeEntityReference(true);
        break;
    }
    default: break;
    }
}

// Turns a typed opening quote into a pair. The caret is behind the typed quote, so caret - 2 is
// the character in front of it: after "b=" the quote opens a value and gets a partner, after a
// letter it is left alone.
void QVTextView::quoteRule(QChar quote, quint64 caret)
{
    if (caret < 2)
        return;
    const QChar before = characterAt(caret - 2);
    const bool opens = before.isSpace() || before == u'=' || before == u'>';
    const quint64 length = m_textStorage->length();
    // A letter or digit right behind the caret means that existing text is being quoted, and a
    // second quote there would come too early.
    if (!opens || (caret < length && characterAt(caret).isLetterOrNumber()))
        return;
    // At the very end the typed quote is itself replaced by two, instead of inserting at the
    // text's length. The text comes out the same: a quote at 2 with the caret at 3 gives quotes at
    // 2 and 3.
    if (caret < length)
        changeTextInRangeReplacementString(Range{caret, 0}, QString(quote));
    else
        changeTextInRangeReplacementString(Range{caret - 1, 1}, QString(2, quote));
    setSelectedRange(Range{caret, 0});  // between the quotes, also when refused
}

// Runs for an inserted ">" and for one stepped over. The caret must be at least 1, which afterKey
// has checked.
void QVTextView::closingTagRule(quint64 caret)
{
    const quint64 bracket = caret - 1;
    const QVXMLRef<QVXMLNode> node = nodeAt(bracket);
    const QVXMLElement* element = node ? node->asElement() : nullptr;
    // The tag is written only if this very ">" ends the opening tag and the element has no closing
    // tag yet. A ">" typed in content, or stepped over in an element that is already closed, adds
    // nothing.
    if (element && !element->isSelfClosing() && !element->openingTagRange().isNotFound()
        && element->openingTagRange().end() == caret && element->closingTagRange().isNotFound()) {
        const QString tag = QStringLiteral("</") + element->name() + QLatin1Char('>');
        // Taken before the text changes and used for the flash afterwards. For "<a>" it is 0 to 3;
        // the written "</a>" adds 4, so the flash covers 0 to 7.
        const Range opening = element->openingTagRange();
        // Broken before and after the insertion: the first keeps the tag apart from the typed ">",
        // the second from whatever is typed next.
        breakUndoCoalescing();
        const Range selection = selectedRange();
        if (changeTextInRangeReplacementString(selection, tag)) {
            setSelectedRange(selection);  // the caret stays between the tags
            breakUndoCoalescing();
        }
        flashRange(Range{opening.location, opening.length + quint64(tag.size())});
        return;
    }
    if (node && !node->range().isNotFound() && node->range().end() == caret)
        flashRange(node->range());
    else
        flashMatchingOpeningBracketForClosingBracketAt(bracket);
}

// --- Brackets --------------------------------------------------------------------------------

void QVTextView::flashMatchingClosingBracketForOpeningBracketAtAutoInsertClosingBracket(quint64 location,
                                                                                        bool autoInsert)
{
    const platform::TextBuffer& text = m_textStorage->string();
    if (location >= text.length())
        return;
    // The nearest bracket of either kind decides. If it is a ">", this "<" is already closed; if
    // it is another "<", or there is none, the closing one is missing. In "<<a>" a search from 0
    // meets the "<" at 1 and writes a ">" between them.
    const qsizetype next = text.indexOfAny(u"<>", qsizetype(location) + 1, text.size());
    const quint64 match = next >= 0 && text.at(next) == u'>' ? quint64(next) : NotFound;
    if (autoInsert && match == NotFound) {
        // An open completion has its replacement range lengthened by one, so that it takes in the
        // new ">".
        if (changeTextInRangeReplacementString(Range{location + 1, 0}, QStringLiteral(">")) && isCompleting()
            && !m_completionReplacementRange.isNotFound())
            ++m_completionReplacementRange.length;
        setSelectedRange(Range{location + 1, 0});
        breakUndoCoalescing();
        flashCharacterAt(location);
        flashCharacterAt(location + 1);
        return;
    }
    flashCharacterAt(location);
    if (match != NotFound)
        flashCharacterAt(match);
}

void QVTextView::flashMatchingOpeningBracketForClosingBracketAt(quint64 location)
{
    flashMatchingBeforeAt(u'<', u'>', location);
}

void QVTextView::flashMatchingClosingParenthesisForOpeningParenthesisAtAutoInsertClosingParenthesis(quint64 location,
                                                                                                    bool autoInsert)
{
    flashMatchingAfterAtAutoInsertClosingCharacter(u'(', u')', location, autoInsert);
}

void QVTextView::flashMatchingOpeningParenthesisForClosingParenthesisAt(quint64 location)
{
    flashMatchingBeforeAt(u'(', u')', location);
}

void QVTextView::flashMatchingClosingSquareBracketForOpeningSquareBracketAtAutoInsertClosingSquareBracket(
    quint64 location, bool autoInsert)
{
    flashMatchingAfterAtAutoInsertClosingCharacter(u'[', u']', location, autoInsert);
}

void QVTextView::flashMatchingOpeningSquareBracketForClosingSquareBracketAt(quint64 location)
{
    flashMatchingBeforeAt(u'[', u']', location);
}

void QVTextView::flashMatchingClosingCurlyBracketForOpeningCurlyBracketAtAutoInsertClosingCurlyBracket(quint64 location,
                                                                                                       bool autoInsert)
{
    flashMatchingAfterAtAutoInsertClosingCharacter(u'{', u'}', location, autoInsert);
}

void QVTextView::flashMatchingOpeningCurlyBracketForClosingCurlyBracketAt(quint64 location)
{
    flashMatchingBeforeAt(u'{', u'}', location);
}

void QVTextView::flashMatchingAfterAtAutoInsertClosingCharacter(QChar open, QChar close, quint64 location,
                                                                bool autoInsert)
{
    const quint64 length = m_textStorage->length();
    // Away from the end of the text, a letter or digit behind the bracket prevents the pair: "("
    // typed before "abc" only looks for an existing partner.
    if (autoInsert && (location + 2 >= length || !characterAt(location + 1).isLetterOrNumber()))
        flashMatchingAfterInsertingAt(open, close, location);
    else
        flashMatchingAfterAt(open, close, location);
}

void QVTextView::flashMatchingAfterInsertingAt(QChar, QChar close, quint64 location)
{
    changeTextInRangeReplacementString(Range{location + 1, 0}, QString(close));
    setSelectedRange(Range{location + 1, 0});  // between the pair, also when refused
    flashCharacterAt(location);
    flashCharacterAt(location + 1);
}

// Counts nesting from the opening bracket at the location, which must be there for the count to
// start at 1. In "(a(b))" from 0 the count runs 1, 2 at 2, 1 at 4 and 0 at 5, so 5 is the partner.
// If the text runs out first, it beeps.
void QVTextView::flashMatchingAfterAt(QChar open, QChar close, quint64 location)
{
    const platform::TextBuffer& text = m_textStorage->string();
    if (location >= text.length())
        return;
    const QChar pair[2] = {open, close};
    qint64 count = 0;
    for (qsizetype at = qsizetype(location); at >= 0 && at < text.size();
         at = text.indexOfAny(QStringView(pair, 2), at + 1, text.size())) {
        count += text.at(at) == open ? 1 : -1;
        if (count == 0) {
            flashCharacterAt(quint64(at));
            flashCharacterAt(location);
            return;
        }
    }
    qvBeep();
}

// The mirror of flashMatchingAfterAt: in "(a(b))" from 5 the count goes 1, 2 at 4, 1 at 2, 0 at 0.
// The character at the location is not read but taken as a closing bracket. The loop depends on
// lastIndexOfAny looking strictly before its bound, or it would find the same bracket again.
quint64 QVTextView::locationOfMatchingBeforeAt(QChar open, QChar close, quint64 location) const
{
    const platform::TextBuffer& text = m_textStorage->string();
    if (location >= text.length())
        return NotFound;
    const QChar pair[2] = {open, close};
    qint64 count = 1;  // the close bracket at `location`
    for (qsizetype at = text.lastIndexOfAny(QStringView(pair, 2), qsizetype(location)); at >= 0;
         at = text.lastIndexOfAny(QStringView(pair, 2), at)) {
        count += text.at(at) == close ? 1 : -1;
        if (count == 0)
            return quint64(at);
    }
    return NotFound;
}

void QVTextView::flashMatchingBeforeAt(QChar open, QChar close, quint64 location)
{
    const quint64 match = locationOfMatchingBeforeAt(open, close, location);
    if (match == NotFound) {
        qvBeep();
        return;
    }
    flashCharacterAt(match);
    flashCharacterAt(location);
}

// --- The timed highlight ---------------------------------------------------------------------

void QVTextView::flashCharacterAt(quint64 location)
{
    // Callers may pass a location behind the end, for instance after a refused insertion; it is
    // ignored.
    if (location == NotFound || location >= m_textStorage->length())
        return;
    flashRange(Range{location, 1});
}

void QVTextView::flashRange(Range range)
{
    const quint64 length = m_textStorage->length();
    if (range.isNotFound() || range.location > length)
        return;
    // Only the part on the screen flashes.
    const Range visible = visibleRange();
    const quint64 start = std::max(range.location, visible.location);
    // One character beyond the visible end is still allowed. With 100 to 200 visible in a longer
    // text, a range of 150 to 400 is cut to 150 to 201.
    const quint64 end = std::min({range.end(), visible.end() + 1, length});
    if (end <= start)
        return;
    const Range part{start, end - start};
    std::optional<platform::Colour> colour;
    // Only the first character's background is looked up and kept with the highlight; without one
    // the colour stays empty.
    const QVariant background = m_textStorage->attributeAtIndex(platform::BackgroundColourAttributeName, start);
    if (background.canConvert<platform::Colour>())
        colour = background.value<platform::Colour>();
    auto highlight = std::make_shared<QVHighlight>(part, colour);
    // Text cursors count positions in the view's document, while the ranges here are those of the
    // stored text, so the range has to be mapped first.
    const Range view = m_textStorage->positionMap().viewRangeForModelRange(part);
    // Qt moves a cursor along when its document is edited, so the highlight stays on its text if
    // typing goes on during the flash.
    highlight->cursor = QTextCursor(document());
    highlight->cursor.setPosition(int(view.location));
    highlight->cursor.setPosition(int(view.end()), QTextCursor::KeepAnchor);
    m_flashes.push_back(highlight);
    showFlashes();
    // The view is the timer's context object, so the callback is dropped if the view is destroyed
    // first. The captured pointer keeps the highlight alive until then and tells unflash which one
    // to remove.
    QTimer::singleShot(FlashMilliseconds, this, [this, highlight] { unflash(highlight); });
}

void QVTextView::unflash(const std::shared_ptr<QVHighlight>& highlight)
{
    // Compares pointers, not ranges: two flashes of the same place each last their own time.
    std::erase(m_flashes, highlight);
    showFlashes();
}

// setExtraSelections replaces the whole list, so the selections of other layers are collected
// first and the current flashes are added behind them. Old flashes are recognised by FlashProperty
// and left out, which is why each new one must carry it.
void QVTextView::showFlashes()
{
    QList<QTextEdit::ExtraSelection> selections;
    for (const QTextEdit::ExtraSelection& selection : extraSelections())
        if (!selection.format.hasProperty(FlashProperty))
            selections.append(selection);
    for (const auto& flash : m_flashes) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = flash->cursor;
        selection.format.setBackground(palette().highlight());
        selection.format.setForeground(palette().highlightedText());
        selection.format.setProperty(FlashProperty, true);
        selections.append(selection);
    }
    setExtraSelections(selections);
}

// Reads the ranges back from the cursors, not from the ranges first asked for, so they reflect
// clipping and later edits.
std::vector<Range> QVTextView::flashedRanges() const
{
    std::vector<Range> ranges;
    for (const auto& flash : m_flashes) {
        const int start = flash->cursor.selectionStart();
        ranges.push_back(m_textStorage->positionMap().modelRangeForViewRange(
            Range{quint64(start), quint64(flash->cursor.selectionEnd() - start)}));
    }
    return ranges;
}

// --- Closing elements and new lines ----------------------------------------------------------

bool QVTextView::autoCloseNodeAt(quint64 location)
{
    // Writes the closing tag for the element that elementForAutoCloseAt names. Inside CDATA a "</"
    // is plain text, so nothing is closed there.
    if (locationIsInCDATANodeAt(location))
        return false;
    const QVXMLRef<QVXMLElement> element =
        QVAttributedStringExtensions::elementForAutoCloseAt(*m_textStorage, location);
    if (!element)
        return false;
    const platform::TextBuffer& text = m_textStorage->string();
    // Looks for the brackets around the location so that those already present are kept. A "<"
    // before it or a ">" after it is left out of the written tag.
    const qsizetype before = text.lastIndexOfAny(u"<>", qsizetype(location));
    const bool opened = before >= 0 && text.at(before) == u'<';
    const qsizetype after = text.indexOfAny(u"<>", qsizetype(location), text.size());
    const bool closed = after >= 0 && text.at(after) == u'>';
    // Whatever stands between the brackets is replaced. To close a in "<a><|foo>", start is 4, end
    // is 7 and the tag is "/a", which gives "<a></a>". Without a ">" behind, the range is empty
    // and the tag is "/a>".
    const quint64 start = opened ? quint64(before) + 1 : location;
    const quint64 end = closed ? quint64(after) : location;
    const QString tag = QString(opened ? QString() : QStringLiteral("<")) + QLatin1Char('/') + element->name()
        + (closed ? QString() : QStringLiteral(">"));
    breakUndoCoalescing();
    // The tag takes on the look of the text it is written into; at the end of the text there is no
    // character to copy from, so the typing attributes serve.
    const platform::TextAttributes attributes =
        start < text.length() ? m_textStorage->attributesAtIndex(start) : m_typingAttributes;
    if (m_changePoint->changeTextInRangeReplacementString(Range{start, end - start}, tag, &attributes)) {
        setSelectedRange(Range{std::min(start + quint64(tag.size()), m_textStorage->length()), 0});
        indentLineAtLocation(start);
        // Looked up anew after the change and the indentation, since both can alter the element's
        // range.
        if (const QVXMLRef<QVXMLElement> closedElement = elementAt(start))
            flashRange(closedElement->range());
    }
    // True even if the change was refused: an element to close was found, and the caller then
    // drops the typed slash.
    return true;
}

namespace {

// The platform's own line break: the selection becomes an LF.
bool insertLineBreak(QVTextView& view)
{
    // Returns false if there is no selection or the change is refused, and the callers then leave
    // out their indentation.
    const Range selection = view.selectedRange();
    if (selection.isNotFound() || !view.changeTextInRangeReplacementString(selection, QStringLiteral("\n")))
        return false;
    view.setSelectedRange(Range{selection.location + 1, 0});
    return true;
}

}  // namespace

void QVTextView::insertNewline()
{
    breakUndoCoalescing();
    const quint64 caret = selectedRange().location;
    if (!insertLineBreak(*this))
        return;
    // The old caret still lies on the line that was left, so that line is indented first. This can
    // shift the text behind it, so the new line's location is read from the selection afterwards.
    indentLineAtLocation(caret);
    indentLineAtLocation(selectedRange().location);
}

void QVTextView::qvInsertDoubleNewline()
{
    breakUndoCoalescing();
    const quint64 caret = selectedRange().location;
    if (!insertLineBreak(*this))
        return;
    indentLineAtLocation(caret);
    // Remembered before the second break, which pushes the rest of the text to a third line.
    // Changes on that line come after this location and leave it valid. In "<a>|</a>", without
    // indentation, the breaks go in at 3 and 4, and the caret returns to 4.
    const quint64 middle = selectedRange().location;
    if (insertLineBreak(*this))
        indentLineAtLocation(selectedRange().location);
    setSelectedRange(Range{middle, 0});
    indentLineAtLocation(middle);
}

void QVTextView::qvInsertNewlineAtEndOfCurrentLine()
{
    breakUndoCoalescing();
    const quint64 caret = selectedRange().location;
    if (caret == NotFound)
        return;
    // Moving to the end of the line first keeps its text whole: "ab|cd" becomes "abcd" with an
    // empty line below.
    setSelectedRange(Range{endOfCurrentLineFromLocation(m_textStorage->string(), caret), 0});
    if (!insertLineBreak(*this))
        return;
    indentLineAtLocation(caret);
    indentLineAtLocation(selectedRange().location);
}
