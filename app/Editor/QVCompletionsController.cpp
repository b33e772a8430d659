/*
 * Turns what happens in the completion pop-up into edits on the text view. A moved highlight or a
 * changed filter first writes the highlighted item's preview over the replacement range and then
 * lays the filter over the front of that preview, so the two steps must run in this order.
 * Choosing or cancelling ends the session: the preview goes, the ranges are collapsed or cleared
 * and the pop-up is dropped. Since the ranges live in the view and the next step reads them back,
 * an edit here is followed by the matching range update. Schema documentation arrives later and
 * finds its pop-up by ticket.
 */
#include "app/Editor/QVCompletionsController.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Completion/QVCompletionsWindowController.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindow.h"
#include "platform/MainThread.h"

#include <QHash>
#include <QMetaObject>

using platform::AttributedString;
using platform::NotFound;
using platform::Range;
using platform::TextAttributes;

namespace {

// Pop-ups waiting for documentation, by ticket (main thread only).
QHash<quint64, QPointer<QVCompletionsWindowController>> s_documentationTargets;
// Raised before use, so the first ticket is 1 and two requests from the same pop-up still have
// separate entries.
quint64 s_documentationTickets = 0;

// Both ends count as inside: {5, 3} holds the locations 5 to 8, and an empty range still holds its
// own location.
bool rangeHoldsLocation(Range range, quint64 location)
{
    return location >= range.location && location <= range.end();
}

// The colour is set last, so it replaces any foreground colour that the two merged sets bring
// along.
TextAttributes withForeground(const TextAttributes& base, const TextAttributes& typing, platform::Colour colour)
{
    return base.mergedWith(typing).withValue(platform::ForegroundColourAttributeName, QVariant::fromValue(colour));
}

}  // namespace

QVCompletionsController::QVCompletionsController(QVTextView& textView) : QObject(nullptr), m_textView(textView) {}

QVCompletionsController::~QVCompletionsController()
{
    // This reaches into the text view and its window, so the view must still be usable while the
    // controller is destroyed.
    dropWindow();
}

void QVCompletionsController::setCompletionsWindowController(QVCompletionsWindowController* window)
{
    // Passing the current pop-up again must not schedule it for deletion, hence the comparison.
    if (m_window && m_window != window)
        m_window->deleteLater();
    m_window = window;
}

void QVCompletionsController::dropWindow()
{
    // The QPointer reads as null if the pop-up was already destroyed elsewhere. Deletion is
    // deferred because the delegate callbacks end here while the pop-up that called them may still
    // be on the stack.
    if (m_window) {
        m_window->dismissSilently();
        m_window->deleteLater();
    }
    // Cleared at once, so a second call, such as the destructor's after a cancel, finds no pop-up
    // and just resets the window's look.
    m_window = nullptr;
    if (auto* window = qobject_cast<QVDocumentWindow*>(m_textView.window()))
        window->fakeIsKeyWindow(false);
}

bool QVCompletionsController::replace(Range range, const QString& text, const TextAttributes& attributes)
{
    // Typing a filter mostly rewrites the same characters (the preview of the same item, the
    // filter in its case): only their colours change then, and a large text is not touched.
    const platform::TextStorage& storage = m_textView.textStorage();
    // The range is checked against the storage length before its characters are read. A read-only
    // view skips the shortcut, so the view itself decides about the change. The comparison minds
    // case: "xs" over "xs" only recolours, "XS" over "xs" is a real edit.
    const bool same = !m_textView.isReadOnly() && range.length == quint64(text.size())
                      && range.end() <= storage.length() && storage.string().substring(range) == text;
    if (!same && !m_textView.changeTextInRangeReplacementString(range, text))
        return false;
    // The coloured range is measured by the new text, whose length can differ from that of
    // `range`.
    if (!text.isEmpty())
        m_textView.textStorage().setAttributes(attributes, Range{range.location, quint64(text.size())});
    return true;
}

void QVCompletionsController::applyHighlightedCompletion()
{
    Range replacement = m_textView.completionReplacementRange();
    if (replacement.isNotFound()) {
        QVLog(QVLogLevelError, "invalid _textView.completionReplacementRange %@!", platform::stringFromRange(replacement));
        return;
    }
    if (!m_window)
        return;
    if (const std::shared_ptr<QVXMLCompletion> completion = m_window->selectedCompletion()) {
        const auto source = m_window->showingAlternatives() ? completion->alternativeAttributedStringFallingBack(true)
                                                            : completion->attributedString();
        // An item without attributed text leaves the text and the ranges as they were.
        if (!source)
            return;
        AttributedString preview = *source;
        if (completion->nodeKind() == 2 && !m_carryOverNamespacesAndAttributes.isEmpty()) {
            // The carried-over text goes directly behind the first occurrence of the node's name.
            // In a preview "<item></item>" the name is found at 1 and the insertion point is 5,
            // inside the start tag. Without a node, a name or an occurrence the preview stays as
            // it is.
            const auto node = completion->node();
            const QString name = node ? node->name() : QString();
            if (const qsizetype at = name.isEmpty() ? -1 : preview.string().indexOf(name); at >= 0)
                preview.replaceCharacters(Range{quint64(at + name.size()), 0}, m_carryOverNamespacesAndAttributes);
        }
        // Read before the edit, which may move the selection, and put back after it.
        const Range selection = m_textView.selectedRange();
        const TextAttributes grey = withForeground(QVXMLConstants::textMarkupDictionary(),
                                                   m_textView.typingAttributes(), platform::Colour::lightGray());
        if (replace(replacement, preview.string(), grey)) {
            // The range just overwritten is remembered, and the replacement range now spans the
            // preview: with {10, 3} and a preview of 8 characters, the previous range is {10, 3}
            // and the current one {10, 8}. If the view refuses the edit, both keep their old
            // values.
            m_textView.setCompletionPreviousReplacementRange(replacement);
            m_textView.setCompletionReplacementRange(Range{replacement.location, preview.length()});
            m_textView.setSelectedRange(selection);
        }
        return;
    }
    const Range previous = m_textView.completionPreviousReplacementRange();
    // The end of this branch sets the previous range to NotFound, so repeated calls without a
    // highlighted item stop here.
    if (previous.isNotFound())
        return;
    m_textView.changeTextInRangeReplacementString(previous, QString());
    Range filterRange = m_textView.completionFilterRange();
    const QString filter = m_window->filter();
    // The filter returns only if its range began within the replacement range, and it then starts
    // where that range starts. For the filter "xs" and a replacement range at 10, the filter range
    // becomes {10, 2}. It is inserted over an empty range, so it overwrites nothing.
    if (!filter.isEmpty() && !filterRange.isNotFound() && rangeHoldsLocation(replacement, filterRange.location)) {
        filterRange = Range{replacement.location, quint64(filter.size())};
        const TextAttributes text = withForeground(QVXMLConstants::completionMarkupDictionary(),
                                                   m_textView.typingAttributes(), QVXMLConstants::textColour());
        if (replace(Range{filterRange.location, 0}, filter, text))
            m_textView.setCompletionFilterRange(filterRange);
    }
    m_textView.setCompletionPreviousReplacementRange(Range{NotFound, 0});
    // From here on the replacement range is the filter range, so the next preview takes the place
    // of what was typed.
    m_textView.setCompletionReplacementRange(m_textView.completionFilterRange());
}

void QVCompletionsController::applyFilter(const QString& filter)
{
    const Range filterRange = m_textView.completionFilterRange();
    if (filterRange.isNotFound()) {
        QVLog(QVLogLevelError, "invalid _textView.completionFilterRange %@!", platform::stringFromRange(filterRange));
        return;
    }
    if (!m_window)
        return;
    const std::shared_ptr<QVXMLCompletion> completion = m_window->selectedCompletion();
    QString text = filter;
    // Without a highlighted item there is no preview under the filter, so the old filter text is
    // what gets replaced, whatever the length of the new one.
    Range range = filterRange;
    if (completion) {
        // The filter is written in the item's own case, up to the end of its match.
        const QString item =
            m_window->showingAlternatives() ? completion->alternativeStringFallingBack(true) : completion->string();
        // For the item "xs:element" and the filter "EL" the match is at 3, so the text becomes
        // "xs:el". If the item does not contain the filter, the filter is written as typed.
        if (const qsizetype at = item.indexOf(filter, 0, Qt::CaseInsensitive); at >= 0)
            text = item.left(at + filter.size());
        // Measured by the new text, not the old filter: the preview already stands here, and the
        // filter must cover its first characters instead of pushing them to the right.
        range = Range{filterRange.location, quint64(text.size())};
    }
    const TextAttributes attributes = withForeground(QVXMLConstants::completionMarkupDictionary(),
                                                     m_textView.typingAttributes(), QVXMLConstants::textColour());
    if (replace(range, text, attributes)) {
        const Range written{filterRange.location, quint64(text.size())};
        m_textView.setCompletionFilterRange(written);
        const Range replacement = m_textView.completionReplacementRange();
        // Without an item the replacement range has to cover the whole filter, or a later preview
        // would leave typed characters behind it: {10, 2} grows to {10, 3} after a third
        // character. With an item it already spans the preview.
        if (!completion && replacement.location == written.location && replacement.length < written.length)
            m_textView.setCompletionReplacementRange(written);
        // The caret goes behind the filter and in front of the rest of the preview, where the next
        // typed character belongs.
        m_textView.setSelectedRange(Range{written.end(), 0});
    }
    if (m_textView.autoCancelCompletionsWindow() && !m_window->selectedCompletion()) {
        // Nothing matches what was typed: the pop-up goes, the text comes back as it was, and
        // the typed characters are put in again as ordinary typing.
        const QPointer<QVCompletionsController> alive(this);
        // The location and the selection are read before the cancel, because the cancel callback
        // clears the filter range and moves the selection.
        const quint64 location = filterRange.location;
        const Range selection = m_textView.selectedRange();
        m_window->cancelOperation();
        m_textView.changeTextInRangeReplacementString(Range{location, 0}, text);
        if (!selection.isNotFound() && selection.end() <= m_textView.textStorage().length())
            m_textView.setSelectedRange(selection);
    }
}

void QVCompletionsController::completionsWindowControllerSelectionDidChange(QVCompletionsWindowController& window)
{
    applyHighlightedCompletion();
    applyFilter(window.filter());
}

void QVCompletionsController::completionsWindowControllerAppliedFilter(QVCompletionsWindowController&,
                                                                       const QString& filter)
{
    applyHighlightedCompletion();
    applyFilter(filter);
}

void QVCompletionsController::completionsWindowControllerSelectedCompletionAlternate(
    QVCompletionsWindowController&, const std::shared_ptr<QVXMLCompletion>& completion, bool)
{
    // A null `completion` closes the pop-up without inserting an item, and what stands in the
    // replacement range is kept.
    Range filterRange = m_textView.completionFilterRange();
    if (filterRange.isNotFound()) {
        QVLog(QVLogLevelError, "invalid _textView.completionFilterRange %@!", platform::stringFromRange(filterRange));
        return;
    }
    Range replacement = m_textView.completionReplacementRange();
    if (completion) {
        // The preview goes; the view inserts the item in its place (one undo group with it).
        if (!replacement.isNotFound())
            m_textView.changeTextInRangeReplacementString(replacement, QString());
        // Both ranges collapse to their starts before the view is called, so neither still covers
        // the preview just removed. A replacement range that was NotFound stays NotFound, because
        // its location is carried over.
        m_textView.setCompletionReplacementRange(Range{replacement.location, 0});
        m_textView.setCompletionFilterRange(Range{filterRange.location, 0});
        m_textView.setCompleting(false);
        // The pop-up is asked about its alternatives here, before dropWindow below lets go of it.
        m_textView.qvCompletion(completion, m_window ? m_window->showingAlternatives() : false);
    } else {
        m_textView.setCompleting(false);
        if (!replacement.isNotFound()) {
            // What was typed stays, without the preview's colouring.
            const QString typed = m_textView.textStorage().string().substring(replacement);
            // The text equals what is already there, so on an editable view this changes just the
            // attributes.
            replace(replacement, typed,
                    QVXMLConstants::textMarkupDictionary().mergedWith(m_textView.typingAttributes()));
            m_textView.setCompletionReplacementRange(Range{replacement.location, 0});
        }
        m_textView.setCompletionFilterRange(Range{filterRange.location, 0});
    }
    m_textView.setCompletionFilterRange(Range{NotFound, 0});
    dropWindow();
}

void QVCompletionsController::completionsWindowControllerCancelledSelection(QVCompletionsWindowController&)
{
    m_textView.setCompleting(false);
    Range replacement = m_textView.completionReplacementRange();
    const Range filterRange = m_textView.completionFilterRange();
    if (!replacement.isNotFound() && replacement.length > 0) {
        Range restore = replacement;
        // With a replacement range {10, 8} and a filter of 3 characters, {13, 5} is removed first,
        // and then {10, 3} is exchanged for the saved text. Without a usable filter range the
        // whole replacement range is exchanged in one step.
        if (!filterRange.isNotFound() && filterRange.length > 0 && filterRange.length <= replacement.length) {
            m_textView.changeTextInRangeReplacementString(
                Range{replacement.location + filterRange.length, replacement.length - filterRange.length}, QString());
            restore = Range{replacement.location, filterRange.length};
        }
        const std::optional<AttributedString>& saved = m_textView.completionOriginalAttributedString();
        // If nothing was saved, the text is empty and the range is simply deleted.
        const QString text = saved ? saved->string() : QString();
        if (m_textView.changeTextInRangeReplacementString(restore, text) && saved) {
            // The saved colours too: the text looks as it did before the pop-up opened.
            saved->enumerateAttributesInRange(Range{0, saved->length()},
                                              [this, at = restore.location](Range run, const TextAttributes& a) {
                                                  // Runs count from the start of the saved text, so
                                                  // they are shifted to where it was put back: run {2,
                                                  // 3} restored at 10 colours {12, 3}.
                                                  m_textView.textStorage().setAttributes(
                                                      a, Range{at + run.location, run.length});
                                              });
        }
        m_textView.setCompletionReplacementRange(Range{replacement.location, 0});
    }
    m_textView.setCompletionOriginalAttributedString(std::nullopt);
    const Range selection = m_textView.completionOriginalSelectedRange();
    // The view can refuse the edits above, so the saved selection is used only if it fits the text
    // as it now is.
    if (!selection.isNotFound() && selection.end() <= m_textView.textStorage().length())
        m_textView.setSelectedRange(selection);
    m_textView.setCompletionFilterRange(Range{NotFound, 0});
    dropWindow();
}

std::optional<AttributedString> QVCompletionsController::documentationForCompletionsWindowController(
    QVCompletionsWindowController& window)
{
    const std::shared_ptr<QVXMLCompletion> completion = window.selectedCompletion();
    if (!completion)
        return std::nullopt;
    // Schema texts can take long (the declaration is looked up and its annotations read):
    // they are built on the documentation queue and shown when they arrive. Only numbers
    // cross the thread: the pop-up is found again on the main thread by its ticket.
    const quint64 ticket = ++s_documentationTickets;
    // Entered before the request is made, so the ticket is in place whenever the answer is
    // delivered.
    s_documentationTargets.insert(ticket, QPointer<QVCompletionsWindowController>(&window));
    // The item's address travels as a plain number. It is cast back to tell the pop-up which item
    // the text belongs to and is not dereferenced on the way.
    const bool queued = QVXMLSpecificationW3XMLSchema::documentationForCompletionOnQueue(
        *completion, [ticket, key = quintptr(completion.get())](std::shared_ptr<const AttributedString> text) {
            platform::performOnMainThread(
                [ticket, key, text = std::move(text)] {
                    // Taking the entry also removes it, so an answered ticket does not stay in the
                    // table. If the pop-up was destroyed in the meantime, the target is null and
                    // the text is dropped.
                    const QPointer<QVCompletionsWindowController> target = s_documentationTargets.take(ticket);
                    if (target)
                        target->showDocumentationForCompletion(
                            reinterpret_cast<const void*>(key),
                            text ? std::optional<AttributedString>(*text) : std::nullopt);
                },
                false);
        });
    // A request that was not queued gets no answer to clear its ticket, so it is removed here.
    if (!queued)
        s_documentationTargets.remove(ticket);
    if (queued)
        return AttributedString();  // the pane stays empty until the text arrives
    return QVXMLSpecification::documentationForCompletion(*completion);
}
