// The one point through which every change of a text view's text passes, and the mirror that
// keeps the view's QTextDocument a folded copy of the text storage (see ViewText.h).
//
// A change made through changeTextInRanges...:
//   1. the gate (the text view) is asked with the model ranges and strings; a refusal leaves
//      everything as it was;
//   2. the storage replaces the ranges (last first) inside one editing group; each
//      replacement is mirrored into the view's document inside one edit block of the
//      document, so Qt neither signals nor lays out anything yet;
//   3. the storage processes the edit: its delegate sees editedRange and changeInLength in
//      model units, with the model text already changed, before any layout;
//   4. the edit block closes (Qt lays out), then the gate hears didChangeText.
// Changes made to the storage directly (attributes, the edit hook's splices) are mirrored
// the same way, the edit block opening at the first replacement and closing when the storage
// has processed the edit.
//
// A change that Qt makes to the document itself, past the view's input handling (a context
// menu command, the source side of a drag that moves text out of the view), is caught when
// the document reports it, before layout: it is compared with the model to find the exact
// change, put to the gate (a refusal puts the view text back) and applied to the storage.
// Replacements that the storage makes while Qt is still inside its own edit are applied to
// the view just after it (flushPendingViewEdits runs before any new input).
//
// A change of many ranges made in bulk, or any replacement too large to carry its view text,
// reaches the document as a reload of its text from the first changed line on: what follows
// is read again from the storage, lazily as below, so no change costs a document edit per
// range and the undo holds one step.
//
// A large text set at once (the storage's whole text replaced, or given at construction) is
// shown by its head first: the document gets about a screen's worth, and the rest is appended
// in slices on later turns of the event loop, a few milliseconds each, so a window paints its
// first screen before the whole text is in the document. The storage always holds the whole
// text; only the document lags behind. Any other change of the characters while the document
// is behind completes it first, and completeView does so on demand (input, selections past
// the loaded part, printing).
//
// The document must be used only through this object: undo and redo off (the text view keeps
// its own undo), no character formats (colours are the highlighter's layout formats).
//
// Threads: the main thread, with the storage and the document.
#pragma once

#include "platform/Range.h"
#include "platform/TextAttributes.h"
#include "platform/text/TextStorageObserver.h"

#include <QObject>
#include <QStringList>
#include <QTextCursor>

#include <functional>
#include <vector>

class QTextDocument;

namespace platform {

class TextChangeGate;
class TextStorage;

class TextChangePoint : private TextStorageObserver {
public:
    // Makes `view` hold the folded text of `storage` and keeps it so. Neither is owned; both
    // outlive this object.
    TextChangePoint(TextStorage& storage, QTextDocument& view);
    ~TextChangePoint() override;
    TextChangePoint(const TextChangePoint&) = delete;
    TextChangePoint& operator=(const TextChangePoint&) = delete;

    // Not owned; null lets every change through.
    void setGate(TextChangeGate* gate) { m_gate = gate; }

    // Replaces `ranges` of the model text (not overlapping, in any order) by `strings`, one
    // per range. The new text takes `attributes` when given, else those of the text it
    // replaces (TextStorage::replaceCharacters). Answers false when the gate refused.
    bool changeTextInRangesReplacementStrings(const std::vector<Range>& ranges, const QStringList& strings,
                                              const TextAttributes* attributes = nullptr);
    bool changeTextInRangeReplacementString(Range range, const QString& string,
                                            const TextAttributes* attributes = nullptr);
    // The bulk form for changes of many lines (re-indenting, replacing all): `ranges`
    // ascending and not overlapping. The gate hears the span from the first range to the last
    // and its new length (one undo step); the storage rebuilds the span in one pass
    // (TextStorage::replaceCharactersInRanges) and the document reads the text again from the
    // span's line on, lazily as a large text set at once. False when the ranges break the
    // rules or the gate refused.
    bool changeTextInRangesInBulk(const std::vector<Range>& ranges, const QStringList& strings,
                                  const TextAttributes* attributes = nullptr);

    // Applies view edits that were put off while Qt was changing the document.
    void flushPendingViewEdits();

    // Whether the document holds the whole text, and the view length it holds.
    bool isViewComplete() const { return m_viewComplete; }
    quint64 heldViewLength() const;
    // Appends the rest of the text to the document now (nothing when it is complete).
    void completeView();
    // Changes that reached the document past the view's input handling (for diagnostics).
    quint64 capturedViewChanges() const { return m_capturedViewChanges; }

    // Runs when an edit's document block is about to close (Qt lays the change out then) and
    // the document holds the storage's text: layout formats set from it are laid out with
    // the change, once. Null for none.
    void setBeforeLayout(std::function<void()> hook) { m_beforeLayout = std::move(hook); }

    // --- Pacing the loading of a large text ------------------------------------------------
    // While `paced` answers true, the slices that load a large text into the document leave the
    // event loop PacedSliceGapMilliseconds between them instead of following each other at
    // once, so that a markup of the new text on another thread is not slowed by the loading
    // (measured at 25 MB: 1.8-2.0 s beside paced slices, 3.2-3.5 s beside back-to-back ones).
    // The document still grows meanwhile, and loads on demand as ever. Null: never paced.
    void setSlicePacing(std::function<bool()> paced) { m_slicePacing = std::move(paced); }
    static constexpr int PacedSliceGapMilliseconds = 100;

private:
    void textStorageDidReplaceCharacters(TextStorage& storage, const TextStorageReplacement& replacement) override;
    void textStorageDidEndProcessing(TextStorage& storage) override;

    // Makes the document hold the folded text of the storage: all of it, or its head with the
    // rest put off when it is large.
    void loadView();
    // Appends model text [m_heldModel, `to`) to the document.
    void appendToView(quint64 to);
    void scheduleSlice();
    void appendSlice();
    // A replacement while the document lags: cut it where the change begins and complete it.
    void completeViewAround(const TextStorageReplacement& replacement);
    // A replacement without its view text: the document drops its text from `viewLocation`
    // (a line start) on and reads it again, lazily when it is large.
    void reloadViewFrom(quint64 viewLocation);
    void applyToView(const TextStorageReplacement& replacement);
    void viewContentsChanged(int from, int removed, int added);
    void putOff(const TextStorageReplacement& replacement);

    TextStorage& m_storage;
    QTextDocument& m_view;
    TextChangeGate* m_gate = nullptr;  // not owned
    QObject m_context;                 // scopes the signal connection and put-off calls
    QTextCursor m_blockCursor;
    bool m_blockOpen = false;
    int m_mirroring = 0;                // > 0 while this object changes the document
    bool m_inViewChange = false;        // applying a change that Qt made to the document
    bool m_viewHoldsNextReplacement = false;
    std::vector<TextStorageReplacement> m_pending;
    quint64 m_capturedViewChanges = 0;
    bool m_viewComplete = true;
    quint64 m_heldModel = 0;  // model code units the document holds while it lags
    bool m_sliceScheduled = false;
    std::function<void()> m_beforeLayout;

private:
    // Pacing the loading (setSlicePacing).
    std::function<bool()> m_slicePacing;
};

}  // namespace platform
