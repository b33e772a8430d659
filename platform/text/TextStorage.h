// The text storage of a text view: the stand-in for the platform's mutable attributed text
// storage. It holds
//   - the model text (TextBuffer): the document exactly as written, CR LF counting two code
//     units; every position and range of this class counts UTF-16 code units of it;
//   - the attribute runs over it (AttributeRunTree: colours, the "XML" node values, links),
//     kept here and never in the view's document, so that they follow every edit at
//     O(log runs) and the view's format tables stay empty;
//   - the position map to the folded view text (PositionMap).
//
// Edits are grouped: between beginEditing and endEditing (or for one call outside them) the
// storage collects the edited mask, the edited range (in the text after the edit) and the
// change in length, then processes the edit: the delegate hears willProcessEditing (and may
// change the storage further, which joins the edit) and didProcessEditing; then the
// observers hear that the edit ended. Observers hear each replacement as it is made, with the
// matching view edit, so the view can follow before anything is laid out. Attribute changes
// inside an editing group are told once, as the union of their ranges, when the group ends
// (or before its next replacement of characters).
//
// Limits: at most 4,294,967,295 code units (the run tree's lengths are 32-bit); the view's
// document holds at most 2,147,483,647.
//
// Threads: a storage and its delegate and observers live on one thread (the main thread for
// a text view). A copy of string() may go to another thread.
#pragma once

#include "platform/AttributeRunTree.h"
#include "platform/AttributedString.h"
#include "platform/Range.h"
#include "platform/TextAttributes.h"
#include "platform/text/PositionMap.h"
#include "platform/text/TextStorageObserver.h"
#include "platform/text/TextBuffer.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

class TextStorageDelegate;
class TextStorageObserver;

class TextStorage {
public:
    // Bits of editedMask.
    static constexpr unsigned EditedAttributes = 1;
    static constexpr unsigned EditedCharacters = 2;

    TextStorage() = default;
    // Shares the code units of `text` (no copy is made until they are edited).
    explicit TextStorage(const QString& text, const TextAttributes& attributes = {});
    TextStorage(const TextStorage&) = delete;
    TextStorage& operator=(const TextStorage&) = delete;

    // --- Reading -------------------------------------------------------------------------
    const TextBuffer& string() const { return m_text; }
    quint64 length() const { return m_text.length(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const PositionMap& positionMap() const { return m_map; }
    quint64 viewLength() const { return m_map.viewLengthForModelLength(length()); }

    // As platform::AttributedString: an index at or past the end has no attributes.
    TextAttributes attributesAtIndex(quint64 index, Range* effectiveRange = nullptr) const;
    QVariant attributeAtIndex(const QString& name, quint64 index, Range* effectiveRange = nullptr) const;
    void enumerateAttributesInRange(Range range, const std::function<void(Range, const TextAttributes&)>& visit) const;
    AttributedString attributedSubstring(Range range) const;
    qsizetype runCount() const { return m_runs.runCount(); }

    // --- Editing -------------------------------------------------------------------------
    void beginEditing();
    void endEditing();

    // Replaces the characters of `range`; the new text takes the attributes of the first
    // replaced character, or of the one before when nothing is replaced (of the first one at
    // the start of the text).
    void replaceCharacters(Range range, QStringView text);
    // The same with the given attributes for the new text.
    void replaceCharacters(Range range, QStringView text, const TextAttributes& attributes);
    // The same with an attributed text, attributes included.
    void replaceCharacters(Range range, const AttributedString& text);
    // The same for a QString: a whole large text replaced by it is shared, not copied (the
    // format's result, the text its undo gives back).
    void replaceCharacters(Range range, const QString& text);
    void replaceCharacters(Range range, const QString& text, const TextAttributes& attributes);

    // Bulk edits: many ranges replaced as one replacement of the span from the first range's
    // start to the last one's end. The span's new text is built in one pass; observers hear
    // one replacement of the span without its view text (TextStorageReplacement), the
    // delegate one edit. Few ranges before a long rest of the text (fewer than one per
    // PerRangeViewCost code units from the span on) are replaced one by one instead, each
    // with its view text, in one editing group (the delegate still hears one edit). `ranges` ascending, not overlapping, inside the text, one string
    // each; each new text takes `attributes` when given, else those of the text it replaces
    // (as replaceCharacters). False, changing nothing, for ranges that break these rules.
    bool replaceCharactersInRanges(const std::vector<Range>& ranges, const QStringList& strings,
                                   const TextAttributes* attributes = nullptr);
    // The new length of the span of such ranges, or -1 when they break the rules.
    qint64 bulkSpanLength(const std::vector<Range>& ranges, const QStringList& strings) const;
    // What re-reading the view costs, in code units, against one view edit in place.
    static constexpr quint64 PerRangeViewCost = 4096;
    // A replacement of more code units than this, or by more, omits its view text.
    static constexpr quint64 OmittedViewTextLength = 256 * 1024;

    void setAttributes(const TextAttributes& attributes, Range range);
    void addAttribute(const QString& name, const QVariant& value, Range range);
    void addAttributes(const TextAttributes& attributes, Range range);
    void removeAttribute(const QString& name, Range range);

    // The edit being processed (or collected): a mask of Edited* bits, the range that the
    // edit covers in the text after it ({NotFound, 0} when no characters or attributes
    // changed) and the change in length.
    unsigned editedMask() const { return m_edit.mask; }
    Range editedRange() const { return m_edit.range; }
    qint64 changeInLength() const { return m_edit.changeInLength; }

    // Not owned; null for none.
    void setDelegate(TextStorageDelegate* delegate) { m_delegate = delegate; }
    TextStorageDelegate* delegate() const { return m_delegate; }
    void addObserver(TextStorageObserver* observer);
    void removeObserver(TextStorageObserver* observer);

private:
    struct Edit {
        unsigned mask = 0;
        Range range{NotFound, 0};
        qint64 changeInLength = 0;
    };

    Range clipped(Range range) const;
    TextAttributes inheritedAttributes(Range range) const;
    // The replacement itself: text, map and runs (the runs by `layRuns` over the new text).
    // `shared`, when given, is `text` as a string the model text may share.
    void replace(Range range, QStringView text, unsigned mask, const std::function<void(quint64)>& layRuns,
                 const QString* shared = nullptr);
    // Tells the observers of a replacement of `range`, whose view text was `oldViewRange`
    // over `window` before; `viewTextOmitted` when the view is to read it again.
    void reportReplacement(Range range, quint64 insertedLength, Range window, const QString& oldViewText,
                           Range oldViewRange, bool viewTextOmitted);
    TextStorageReplacement viewReplacement(Range window, const QString& oldViewText, Range oldViewRange,
                                           qint64 delta) const;
    void changeAttributes(Range range, const std::function<TextAttributes(const TextAttributes&)>& change);
    // Tells the observers of the attribute changes held back in the editing group, if any.
    void reportPendingAttributeChange();
    void edited(unsigned mask, Range range, qint64 delta);
    void processEditing();

    TextBuffer m_text;
    AttributeRunTree m_runs;
    PositionMap m_map;
    Edit m_edit;
    int m_editingDepth = 0;
    Range m_pendingAttributeRange{NotFound, 0};  // attribute changes not yet told, current text
    bool m_processing = false;
    TextStorageDelegate* m_delegate = nullptr;        // not owned
    std::vector<TextStorageObserver*> m_observers;    // not owned
};

}  // namespace platform
