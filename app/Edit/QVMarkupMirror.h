// The markup result's text as the live text now stands, without copying it. A markup result
// holds a coloured, node-tagged copy of the text it was made for; copying its characters
// again on every keystroke would cost O(document) per key. Instead the result's text stays as
// it was made and this object keeps the changes made since (where, how much was replaced, how
// much was put in its place): piecesForRange answers which parts of a range of the live text
// still hold the result's characters, and where they are in the result's text.
//
// Parts that the edit engine re-coloured itself (touch) count as changed: the result's
// colours never go back over them.
//
// Positions and lengths count UTF-16 code units. Threads: the main thread.
#pragma once

#include "platform/Range.h"

#include <memory>
#include <vector>

class QVMarkedUpText;

class QVMarkupMirror {
public:
    // A part of the live text that still holds the result's characters from `resultLocation` on.
    struct Piece {
        platform::Range current;
        quint64 resultLocation;
    };

    // Starts afresh with the text of a new markup result (none: nothing is mirrored).
    void reset(std::shared_ptr<const QVMarkedUpText> text);
    const QVMarkedUpText* text() const { return m_text.get(); }
    // Whether the changes are too many to follow: the caller should start afresh.
    bool isOverflowing() const { return m_edits.size() > MaxEdits; }
    static constexpr size_t MaxEdits = 4096;

    // `replaced` (in the text before the change) became `newLength` units.
    void replaceCharacters(platform::Range replaced, quint64 newLength);
    void touch(platform::Range range) { replaceCharacters(range, range.length); }

    // The parts of `range` (live text) that hold the result's characters unchanged, in order.
    std::vector<Piece> piecesForRange(platform::Range range) const;
    quint64 changeCount() const { return m_edits.size(); }

private:
    struct Edit {
        quint64 location;
        quint64 oldLength;
        quint64 newLength;
    };
    std::shared_ptr<const QVMarkedUpText> m_text;
    std::vector<Edit> m_edits;
};
