#include "app/Window/QVDocumentEditHook.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVMarkedUpTextAccess.h"
#include "QVXML/Markup/QVMutableAttributedStringExtensions.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Edit/QVEdit.h"
#include "app/Edit/QVEditRanges.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVDocumentWindowController.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

using platform::NotFound;
using platform::Range;
using QVEditRanges::rangeEnd;

namespace {

constexpr Range None{NotFound, 0};


void checkMainThread(const char* operation)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        QVLogFunction(QVLogLevelError, "%s called from a thread other than the main thread (%p)!", operation,
              static_cast<void*>(QThread::currentThread()));
}

// The storage's innermost incomplete node becomes `node`. The node it held may be the last
// hold on a subtree of a replaced tree (the value keeps its node alive): the closing worker
// frees it, so that installing a result never frees a document's worth of nodes here.
void setInnermostIncompleteNode(platform::TextStorage& storage, const QVXMLRef<QVXMLNode>& node)
{
    const auto value = QVMarkedUpTextAccess::innermostValue(storage);
    QVXMLRef<QVXMLNode> previous = value ? value->node() : nullptr;
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(storage, node);
    if (previous != node)
        QVDocumentCloser::closeNode(std::move(previous));
}

}  // namespace

QVDocumentEditHook::QVDocumentEditHook(QVDocumentWindowController& controller) : m_controller(controller)
{
    m_markedupRanges.reserve(20);
    if (QVTextView* view = m_controller.textView())
        view->textStorage().setDelegate(this);
}

QVDocumentEditHook::~QVDocumentEditHook()
{
    release(m_keptTree);
    release(m_reinstating);
    if (QVTextView* view = m_controller.textView(); view && view->textStorage().delegate() == this)
        view->textStorage().setDelegate(nullptr);
}

QVTextView* QVDocumentEditHook::textView()
{
    return m_controller.textView();
}

QVXML* QVDocumentEditHook::XML()
{
    return m_controller.m_xml.get();
}

// --- The cache --------------------------------------------------------------------------------

const QVXMLDocument* QVDocumentEditHook::cacheDocument() const
{
    return m_controller.m_xml ? m_controller.m_xml->document().get() : nullptr;
}

Range QVDocumentEditHook::readRecord(const QVRange& record) const
{
    const QVXMLDocument* document = cacheDocument();
    if (!document)
        return Range{0, 0};
    const QVRange current = document->adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(record, false, false);
    if (current.location == NotFound)
        return Range{0, 0};
    return Range{current.location, current.length < 0 ? 0 : quint64(current.length)};
}

std::vector<Range> QVDocumentEditHook::markedUpRanges() const
{
    std::vector<Range> ranges;
    for (const QVRange& record : m_markedupRanges)
        ranges.push_back(readRecord(record));
    return ranges;
}

Range QVDocumentEditHook::markupSubrangeForRange(Range range) const
{
    checkMainThread("markupSubrangeForRange:");
    if (range.location == NotFound)
        return None;
    const quint64 s = range.location, e = rangeEnd(range);
    Range result = range;
    for (const QVRange& record : m_markedupRanges) {
        const Range current = readRecord(record);
        const quint64 a = current.location, b = rangeEnd(current);
        if (e < a)
            break;
        if (a <= s && s < b) {
            result = e <= b ? None : Range{b, e - b};
            break;
        }
        if (a <= e && e < b) {
            result = s <= a ? Range{s, a - s} : None;
            break;
        }
    }
    return result;
}

void QVDocumentEditHook::didMarkupRange(Range range)
{
    checkMainThread("didMarkupRange:");
    const QVXMLDocument* document = cacheDocument();
    if (!document || range.location == NotFound)
        return;
    auto stamped = [document](Range r) {
        return document->unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVRangeFromNSRange(r), false,
                                                                                          false);
    };
    const quint64 s = range.location, e = rangeEnd(range);
    for (size_t i = 0; i < m_markedupRanges.size(); ++i) {
        const Range current = readRecord(m_markedupRanges[i]);
        const quint64 a = current.location, b = rangeEnd(current);
        if (s <= a) {
            if (e < a)
                m_markedupRanges.insert(m_markedupRanges.begin() + qsizetype(i), stamped(range));
            else
                m_markedupRanges[i] = stamped(Range{s, std::max(b, e) - s});
            return;
        }
        if (a < s && s <= b) {
            m_markedupRanges[i] = stamped(Range{a, std::max(b, e) - a});
            return;
        }
    }
    m_markedupRanges.push_back(stamped(range));
}

void QVDocumentEditHook::restampMarkedupRanges()
{
    const QVXMLDocument* document = cacheDocument();
    if (!document)
        return;
    for (QVRange& record : m_markedupRanges) {
        // Mapping through the log is a walk over its records in order, so mapping to now and
        // stamping now reads later exactly as the old record would.
        const QVRange current = document->adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(record, false, false);
        if (current.location != NotFound)
            record = document->unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(current, false, false);
    }
}

void QVDocumentEditHook::invalidateMarkedupRangesCache()
{
    checkMainThread("invalidateMarkedupRangesCache");
    m_markedupRanges.clear();
}

// --- Copying ----------------------------------------------------------------------------------

bool QVDocumentEditHook::copyAttributesOverRange(Range range)
{
    const QVMarkedUpText* result = m_mirror.text();
    QVTextView* view = m_controller.textView();
    if (!result || !view)
        return false;
    platform::TextStorage& storage = view->textStorage();
    const std::vector<QVMarkupMirror::Piece> pieces = m_mirror.piecesForRange(range);
    for (const QVMarkupMirror::Piece& piece : pieces) {
        if (rangeEnd(piece.current) > storage.length()
            || QStringView(result->string()).mid(qsizetype(piece.resultLocation), qsizetype(piece.current.length))
                   != storage.string().mid(qsizetype(piece.current.location), qsizetype(piece.current.length)))
            return false;
    }
    bool coversStart = false;
    storage.beginEditing();
    for (const QVMarkupMirror::Piece& piece : pieces) {
        const qint64 shift = qint64(piece.current.location) - qint64(piece.resultLocation);
        coversStart = coversStart || piece.current.location == 0;
        result->enumerateAttributesInRange(Range{piece.resultLocation, piece.current.length},
                                           [&](Range run, const platform::TextAttributes& attributes) {
                                               storage.setAttributes(
                                                   attributes.without(QVXMLInnermostIncompleteNodeAttributeName),
                                                   Range{quint64(qint64(run.location) + shift), run.length});
                                           });
    }
    if (coversStart && m_controller.m_xml)
        setInnermostIncompleteNode(storage, m_controller.m_xml->innermostIncompleteNode());
    storage.endEditing();
    return true;
}

void QVDocumentEditHook::requireFullMarkup()
{
    invalidateMarkedupRangesCache();
    // Behind a bulk change the full markup is already asked for: asking again would only
    // restart it.
    if (m_treeBehindText && m_controller.markupExchange() && m_controller.markupExchange()->fullMarkupRequired())
        return;
    if (QVMarkupExchange* markup = m_controller.markupExchange()) {
        markup->setFullMarkupRequired(true);
        markup->scheduleDocumentMarkup();
    }
}

bool QVDocumentEditHook::markupRangeRestoreSelection(Range range, bool restore)
{
    checkMainThread("markupRange:restoreSelection:");
    QVMarkupExchange* markup = m_controller.markupExchange();
    QVTextView* view = m_controller.textView();
    if (!m_controller.m_xml || !view || (markup && !markup->automaticMarkupEnabled()))
        return false;
    const Range sub = markupSubrangeForRange(range);
    if (sub.location == NotFound || sub.length == 0)
        return false;
    if (m_mirror.isOverflowing()) {
        requireFullMarkup();
        return false;
    }
    const Range selection = view->selectedRange();
    ++m_controller.m_textChange;
    const bool copied = copyAttributesOverRange(sub);
    --m_controller.m_textChange;
    if (!copied) {
        // The result's text is not the text shown: its colours would land on the wrong
        // characters. Start afresh from a new markup.
        QVLog(QVLogLevelError, "ERROR: marked-up string differs from the text over %@ (text length %lu); not copied!",
              platform::stringFromRange(sub), view->textStorage().length());
        requireFullMarkup();
        return false;
    }
    if (restore && view->selectedRange() != selection)
        view->setSelectedRange(selection);
    didMarkupRange(sub);
    return true;
}

void QVDocumentEditHook::markupFirstLocationForRangeRestoreSelection(Range range, bool restore)
{
    if (range.location == NotFound)
        return;
    // A caret: the characters on both sides of it (what typing there takes its tags from).
    if (range.length == 0)
        range = range.location ? Range{range.location - 1, 2} : Range{0, 1};
    markupRangeRestoreSelection(Range{range.location, std::min<quint64>(range.length, 2)}, restore);
}

bool QVDocumentEditHook::markupRestoreSelection(bool visibleOnly, bool restore)
{
    QVTextView* view = m_controller.textView();
    QVMarkupExchange* markup = m_controller.markupExchange();
    if (!m_controller.m_xml || !view || (markup && !markup->automaticMarkupEnabled()))
        return false;
    Range range{0, view->textStorage().length()};
    if (visibleOnly) {
        const Range visible = view->visibleRange();
        if (visible.location != NotFound && visible.length > 0)
            range = visible.location > 0 ? Range{visible.location - 1, visible.length + 1} : visible;
    }
    return markupRangeRestoreSelection(range, restore);
}

void QVDocumentEditHook::resetAndMarkupRestoreSelection(bool visibleOnly, bool restore)
{
    QVTextView* view = m_controller.textView();
    if (!m_controller.m_xml || !view)
        return;
    const Range selection = view->selectedRange();
    ++m_controller.m_textChange;
    invalidateMarkedupRangesCache();
    m_mirror.reset(m_controller.m_xml->attributedString());
    m_treeBehindText = false;
    setInnermostIncompleteNode(view->textStorage(), m_controller.m_xml->innermostIncompleteNode());
    markupRestoreSelection(visibleOnly, false);
    --m_controller.m_textChange;
    if (restore && view->selectedRange() != selection)
        view->setSelectedRange(selection);
}

// --- Retired trees ----------------------------------------------------------------------------

void QVDocumentEditHook::retireNodeTagsOf(QVXML& xml)
{
    const QVXMLRef<QVXMLDocument> document = xml.document();
    if (!document)
        return;
    // The links are shared with every tag of the tree: one store each, however large the text.
    QVXMLStringAttributeLink link = document->attributeLink();
    link.setReferencedObjectIsLive(false);
    if (const auto DTD = document->DTD()) {
        QVXMLStringAttributeLink DTDLink = DTD->attributeLink();
        DTDLink.setReferencedObjectIsLive(false);
    }
}

bool QVDocumentEditHook::rangeHoldsRetiredNodeTag(const platform::TextStorage& storage, Range range)
{
    const quint64 length = storage.length();
    if (range.location == NotFound || range.location >= length)
        return false;
    range.length = std::min(range.length, length - range.location);
    bool retired = false;
    storage.enumerateAttributesInRange(range, [&retired](Range, const platform::TextAttributes& attributes) {
        const auto value = attributes.value(QVXMLNodeAttributeName).value<std::shared_ptr<QVXMLStringAttribute>>();
        if (value && !value->link().isNull() && !value->link().referencedObjectIsLive())
            retired = true;
    });
    return retired;
}

// --- The edit hook ----------------------------------------------------------------------------

void QVDocumentEditHook::textStorageWillProcessEditing(platform::TextStorage& storage)
{
    QVMarkupExchange* markup = m_controller.markupExchange();
    // Before anything else reads the tree's state: whether a bulk change keeps it, or gives
    // back the text of the one kept.
    if (storage.editedMask() & platform::TextStorage::EditedCharacters)
        noteCharacterEditForKeptTree(storage, markup && markup->automaticMarkupEnabled()
                                                  && markup->isAsynchronousMarkup() && m_controller.m_textChange == 0);
    // A bulk change made while automatic markup is off (its full markup follows).
    if (markup && !markup->automaticMarkupEnabled() && (storage.editedMask() & platform::TextStorage::EditedCharacters)) {
        noteEditBehindTree(storage);
        markup->setFullMarkupRequired(true);
    }
    if (!markup || !markup->automaticMarkupEnabled() || !markup->isAsynchronousMarkup()
        || m_controller.m_textChange > 0 || !(storage.editedMask() & platform::TextStorage::EditedCharacters))
        return;
    QVTextView* view = m_controller.textView();
    const Range editedRange = storage.editedRange();
    markup->raiseDocumentVersion();
    ++m_statistics.edits;

    // A change over a large span (a bulk change, a formatted text, their undo) is left to one
    // full markup, as the engine leaves a large fragment: it would re-read most of the text.
    // So is any edit while the tree describes a text before such a change.
    const bool largeChange = editedRange.length > QVEdit::MaxFragmentLength || m_treeBehindText;
    if (largeChange) {
        noteEditBehindTree(storage);
        markup->setFullMarkupRequired(true);
    }
    std::unique_ptr<QVEdit> edit;
    std::optional<platform::AttributedString> fragment;
    // Text not coloured since the last markup result may still hold tags of the tree it
    // replaced (they answer no node): what the engine reads there is not the live tree, so
    // such an edit is left to a full markup. The engine reads the edited characters, their
    // neighbours and the fragment it chooses.
    const Range around{editedRange.location ? editedRange.location - 1 : 0,
                       editedRange.length + (editedRange.location ? 2 : 1)};
    bool retiredTags = !largeChange && rangeHoldsRetiredNodeTag(storage, around);
    try {
        if (!largeChange)
            edit = QVEdit::editForEditSourceDelegate(this, this);
        if (edit) {
            const Range chosen = edit->range();
            if (!retiredTags && chosen.location != NotFound)
                retiredTags = rangeHoldsRetiredNodeTag(
                    storage, Range{chosen.location ? chosen.location - 1 : 0, chosen.length + (chosen.location ? 2 : 1)});
            fragment = edit->process();
        }
    } catch (const std::exception& exception) {
        QVLog(QVLogLevelError, "caught exception \"%s\" thrown when processing edit: %s / %@", typeid(exception).name(),
              exception.what(), QString());
        QVLog(QVLogLevelError, "edited range prior to processing edit: %@; selected range: %@",
              platform::stringFromRange(editedRange), platform::stringFromRange(view->selectedRange()));
        QVLog(QVLogLevelError, "exception backtrace:\n%@", QStringLiteral("exception backtrace is unavailable"));
        markup->setFullMarkupRequired(true);
        fragment.reset();
        edit.reset();
    }
    m_lastEditClass = edit ? edit->className() : "";
    m_lastEditHandled = !retiredTags && edit && edit->handledEdit() && fragment.has_value();
    if (retiredTags)
        markup->setFullMarkupRequired(true);
    if (m_controller.hasDocumentParseErrors())
        markup->setFullMarkupRequired(true);

    if (fragment && edit) {
        // Colours and node tags only: the characters are the user's and stay as typed.
        const Range range = edit->range();
        ++m_controller.m_textChange;
        view->invalidateLineNumberCacheForSortedRanges({range});
        storage.beginEditing();
        fragment->enumerateAttributesInRange(Range{0, fragment->length()},
                                             [&](Range run, const platform::TextAttributes& attributes) {
                                                 storage.setAttributes(attributes, Range{range.location + run.location,
                                                                                         run.length});
                                             });
        if (range.location == 0 && m_controller.m_xml)
            setInnermostIncompleteNode(storage, m_controller.m_xml->innermostIncompleteNode());
        storage.endEditing();
        m_mirror.touch(range);
        didMarkupRange(range);
        --m_controller.m_textChange;
        ++m_statistics.fragments;
    }
    if (!m_completionQueued) {
        m_completionQueued = true;
        QMetaObject::invokeMethod(&m_context, [this] { textStorageProcessingDidComplete(); }, Qt::QueuedConnection);
    }
    if (markup->fullMarkupEnabled() && (!edit || retiredTags || edit->shouldMarkupDocument()))
        markup->setFullMarkupRequired(true);
    restampMarkedupRanges();
    if (m_lastEditHandled)
        ++m_statistics.handled;
    markup->asynchronousActivityDidProgressToStageOf(0, 0);
    if (m_controller.hasMarkedText())
        return;
    if (markup->fullMarkupRequired() && editedRange.length > QVEdit::MaxFragmentLength) {
        // A bulk change (an undo of one) is marked up at once: typing does not follow it as it
        // follows a keystroke. One that gives back the text of the tree kept behind the last
        // bulk change installs that tree again instead.
        if (hasTreeToReinstate())
            scheduleReinstatement();
        else
            markup->markupDocumentAtOnce();
    } else if (markup->fullMarkupRequired()) {
        markup->scheduleDocumentMarkup();
    } else {
        markup->scheduleDocumentValidationOrSchemaDerivation();
    }
}

void QVDocumentEditHook::markupAroundCaret()
{
    QVTextView* view = m_controller.textView();
    if (!view)
        return;
    const Range selection = view->selectedRange();
    if (selection.location == NotFound)
        return;
    constexpr quint64 Reach = 256;
    const quint64 from = selection.location > Reach ? selection.location - Reach : 0;
    const quint64 to = std::min(view->textStorage().length(), rangeEnd(selection) + Reach);
    // What is typed next takes the caret's attributes, node tag included.
    if (markupRangeRestoreSelection(Range{from, to - from}, true))
        view->updateTypingAttributes();
}

void QVDocumentEditHook::textStorageDidProcessEditing(platform::TextStorage& storage)
{
    QVMarkupExchange* markup = m_controller.markupExchange();
    if (!markup || !(storage.editedMask() & platform::TextStorage::EditedCharacters) || m_controller.m_textChange > 0)
        return;
    // Without a markup thread every edit is marked up whole.
    if (!markup->isAsynchronousMarkup() && markup->automaticMarkupEnabled()) {
        markup->raiseDocumentVersion();
        markup->setFullMarkupRequired(true);
        if (markup->fullMarkupEnabled())
            markup->scheduleDocumentMarkup();
    }
}

void QVDocumentEditHook::textStorageProcessingDidComplete()
{
    m_completionQueued = false;
    QVTextView* view = m_controller.textView();
    if (!view)
        return;
    view->updateTypingAttributes();
    // Colouring may have given the caret's characters their tags: typing takes them.
    if (!m_controller.hasMarkedText() && markupRestoreSelection(true, true))
        view->updateTypingAttributes();
    view->updateSelectedNode();
}

// --- QVEditDelegate ---------------------------------------------------------------------------

void QVDocumentEditHook::didChangeNode(const QVXMLRef<QVXMLNode>& node)
{
    m_controller.didChangeNode(node);
}

void QVDocumentEditHook::willChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node)
{
    m_controller.willChangeChildrenForNode(node);
}

void QVDocumentEditHook::didChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node)
{
    m_controller.didChangeChildrenForNode(node);
}
