// The document window's edit hook and lazy colouring: the part of QVDocumentWindowController
// that stands between the text storage and the incremental edit engine.
//
// Lazy colouring. A markup result holds a coloured, node-tagged copy of the whole text; the
// hook copies only the colouring of what is looked at (the visible range, the caret) into the
// text storage, and remembers what it copied in the marked-up ranges cache. The cache's
// records are stored in the result document's edit log, so they follow every later edit
// without being touched; without a result every record reads as empty at 0. Only attributes
// are ever copied, never characters, and a part whose characters no longer match the live
// text empties the cache and asks for a full markup.
//
// The edit hook. Every user edit (not the window's own changes, counted by the controller's
// text-change counter) reaches textStorageWillProcessEditing before anything is laid out:
// the document version rises, the edit engine classifies and processes the change, the
// fragment's colours and node tags come back over the fragment's range, and the follow-up is
// chosen: a full markup when the tree no longer matches the text (an unhandled edit, a
// document with parse errors), else only validation or schema derivation.
//
// Threads: the main thread (operations called elsewhere log and carry on).
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "app/Edit/QVEditDelegate.h"
#include "app/Edit/QVEditSource.h"
#include "app/Edit/QVMarkupMirror.h"
#include "QVXML/Model/QVRange.h"
#include "platform/Range.h"
#include "platform/text/TextStorageDelegate.h"

#include <QObject>

#include <memory>
#include <vector>

class QVDocumentWindowController;
class QVXMLDocument;

class QVDocumentEditHook : public QVEditSource, public QVEditDelegate, public platform::TextStorageDelegate {
public:
    // Installs itself as the delegate of the controller's text storage; the controller (and
    // its text view) outlive it.
    explicit QVDocumentEditHook(QVDocumentWindowController& controller);
    ~QVDocumentEditHook() override;
    QVDocumentEditHook(const QVDocumentEditHook&) = delete;
    QVDocumentEditHook& operator=(const QVDocumentEditHook&) = delete;

    // --- The marked-up ranges cache (current text positions) -----------------------------------
    // The first part of `range` not yet coloured; location NotFound when nothing is left.
    platform::Range markupSubrangeForRange(platform::Range range) const;
    void didMarkupRange(platform::Range range);
    void invalidateMarkedupRangesCache();
    // The records as they read now.
    std::vector<platform::Range> markedUpRanges() const;

    // --- Copying colours -----------------------------------------------------------------------
    // Copies the colouring of the not yet coloured part of `range`; true when something was.
    bool markupRangeRestoreSelection(platform::Range range, bool restore);
    void markupFirstLocationForRangeRestoreSelection(platform::Range range, bool restore);
    // The text around the caret (a few hundred characters each side): where the next edit
    // will read node tags, and whose new characters take their tags from a neighbour.
    void markupAroundCaret();
    // The visible range (widened by one before it), or with `visibleOnly` false the whole text.
    bool markupRestoreSelection(bool visibleOnly, bool restore);
    // After a new markup result: the cache and the mirror start afresh, then the visible part.
    void resetAndMarkupRestoreSelection(bool visibleOnly, bool restore);
    // The node tags of `xml`'s tree (document and DTD) answer no node from now on: called
    // on the main thread before the result is handed to the closing worker.
    static void retireNodeTagsOf(QVXML& xml);
    // Whether a node tag over `range` of the text belongs to a retired tree.
    static bool rangeHoldsRetiredNodeTag(const platform::TextStorage& storage, platform::Range range);

    // --- platform::TextStorageDelegate ---------------------------------------------------------
    void textStorageWillProcessEditing(platform::TextStorage& storage) override;
    void textStorageDidProcessEditing(platform::TextStorage& storage) override;
    // Runs once after each user edit (queued after it).
    void textStorageProcessingDidComplete();

    // --- QVEditDelegate: the outline follows the nodes the engine changes in place -----------
    void didChangeNode(const QVXMLRef<QVXMLNode>& node) override;
    void willChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node) override;
    void didChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node) override;

    // --- QVEditSource --------------------------------------------------------------------------
    QVTextView* textView() override;
    QVXML* XML() override;
    QVMarkupMirror* markupMirror() override { return &m_mirror; }

    // What the edits did so far, for the tests and the keystroke benchmark.
    struct Statistics {
        quint64 edits = 0;       // user edits handed to the engine
        quint64 fragments = 0;   // edits whose fragment came back coloured
        quint64 handled = 0;     // edits merged so completely that no full markup was needed
    };
    const Statistics& statistics() const { return m_statistics; }
    // The class of the last edit ("" before the first) and whether it was handled.
    const char* lastEditClass() const { return m_lastEditClass; }
    bool lastEditHandled() const { return m_lastEditHandled; }

    // --- Changes past the edit engine (bulk changes, a format, their undo) ------------------------
    // The characters `replaced` (in the text before the change) became `newLength` units without
    // the engine: the mirror learns it (the result's colours never go over them), and until the
    // next markup result the tree describes an older text, so every edit goes to the full markup.
    void noteChangeBehindTree(platform::Range replaced, quint64 newLength);
    // The same for the edit the storage is processing.
    void noteEditBehindTree(const platform::TextStorage& storage);
    bool treeIsBehindText() const { return m_treeBehindText; }

    // --- The tree kept behind the last bulk change (QVDocumentEditHookBulkChange.cpp) ------------
    // A bulk change keeps the tree of the text it replaces when that tree is a markup result of
    // exactly that text (no edit since). When a later bulk change (its undo, their redo) gives
    // back that very text, compared character by character, the kept tree is installed again in
    // place of a full markup. Any other change of the characters lets it go. Called first for
    // every character edit; `mayReinstate` when the edit is the user's own, marked up by the
    // thread as it comes.
    void noteCharacterEditForKeptTree(const platform::TextStorage& storage, bool mayReinstate);
    // Whether the edit just noted gives back a kept tree's text length: its tree is installed
    // again once the edit is done (scheduleReinstatement) instead of the full markup.
    bool hasTreeToReinstate() const { return m_reinstating != nullptr; }
    void scheduleReinstatement();
    // The kept tree (for the tests); null when none.
    const QVXML* keptTree() const { return m_keptTree.get(); }

private:
    const QVXMLDocument* cacheDocument() const;
    platform::Range readRecord(const QVRange& record) const;
    // Copies the result's attributes over `range` (current text), piece by piece; false when
    // a piece's characters disagree with the live text.
    bool copyAttributesOverRange(platform::Range range);
    void requireFullMarkup();
    // Moves every record's stamp to the log's end: a record is read through the edits made
    // since it was stamped, so without this each read would cost more with every keystroke.
    void restampMarkedupRanges();


    QVDocumentWindowController& m_controller;
    QVMarkupMirror m_mirror;
    std::vector<QVRange> m_markedupRanges;  // ascending; stamped in the result document's log
    Statistics m_statistics;
    const char* m_lastEditClass = "";
    bool m_lastEditHandled = false;
    bool m_completionQueued = false;
    QObject m_context;  // scopes queued calls
    bool m_treeBehindText = false;  // see noteChangeBehindTree

private:
    // The tree kept behind a bulk change (QVDocumentEditHookBulkChange.cpp).
    bool currentTreeDescribesText(quint64 length) const;
    void reinstateKeptTree();
    static void release(std::shared_ptr<QVXML>& xml);
    std::shared_ptr<QVXML> m_keptTree;     // the tree of the text before the last bulk change
    std::shared_ptr<QVXML> m_reinstating;  // taken from m_keptTree by the edit that gave its text back
};
