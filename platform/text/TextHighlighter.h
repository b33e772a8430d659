// Shows the attribute runs of a text storage (colours, underlines, links) in the view's
// document, one block at a time, as the layout formats of that block: the characters are
// never touched and the document keeps no character formats.
//
// Only blocks that are asked for are formatted (the view asks for the visible ones before it
// paints), so loading a document or colouring a large range costs nothing until the text is
// shown. A block is formatted again after its characters change or the attributes over it
// change; formatting every block again is one counter step (invalidateAll), not a walk over
// the document.
//
// A block that an edit touches and that is laid out (it has been shown) is formatted before
// the edit is laid out, when the change point is given: Qt then lays it out once, with its
// new characters and colours, instead of once for the characters and again when it is
// painted (which also asked for a second paint).
//
// Threads: the main thread, with the storage and the document. Neither is owned.
#pragma once

#include "platform/Range.h"
#include "platform/TextAttributes.h"
#include "platform/text/TextStorageObserver.h"

#include <QObject>
#include <QTextBlock>
#include <QTextCharFormat>

#include <utility>
#include <vector>

class QTextDocument;

namespace platform {

class TextChangePoint;
class TextStorage;

class TextHighlighter : private TextStorageObserver {
public:
    // With `point` (the change point that mirrors `storage` into `view`, outliving this object),
    // the shown blocks an edit touches are formatted before the edit is laid out.
    TextHighlighter(TextStorage& storage, QTextDocument& view, TextChangePoint* point = nullptr);
    ~TextHighlighter() override;
    TextHighlighter(const TextHighlighter&) = delete;
    TextHighlighter& operator=(const TextHighlighter&) = delete;

    // Formats `block` from the runs unless it is current. Answers whether it changed it.
    bool highlightBlock(const QTextBlock& block);
    // Formats the blocks that hold `viewRange` (view units). Answers how many it changed.
    int highlightViewRange(Range viewRange);
    bool isBlockCurrent(const QTextBlock& block) const;
    // Every block is formatted again when next asked for.
    void invalidateAll() { ++m_generation; }

    // The layout format that shows an attribute set; an empty format for sets that show
    // nothing (node values and the like).
    static QTextCharFormat formatForAttributes(const TextAttributes& attributes);

private:
    void textStorageDidReplaceCharacters(TextStorage& storage, const TextStorageReplacement& replacement) override;
    void textStorageDidChangeAttributes(TextStorage& storage, Range range) override;
    void textStorageDidEndProcessing(TextStorage& storage) override;
    void invalidateViewRange(quint64 from, quint64 to);
    // Sets the block's layout formats from the runs; `markDirty` lays it out again now (not
    // when the document's open edit block lays it out with the edit).
    bool formatBlock(const QTextBlock& block, bool markDirty);
    void formatTouchedBlocksBeforeLayout();

    TextStorage& m_storage;
    QTextDocument& m_view;
    QObject m_context;     // scopes the signal connection
    int m_generation = 0;  // a block is current when its user state equals it
    int m_formatting = 0;  // > 0 while this object marks a block for layout
    // View ranges the edit being processed touched, and the blocks formatted before its layout
    // (current once the document has signalled the edit).
    std::vector<std::pair<quint64, quint64>> m_touched;
    std::vector<QTextBlock> m_formattedBeforeLayout;
};

}  // namespace platform
