// The marked-up text of a markup: a copy of the document text in one font, with a foreground
// colour and an "XML" node value on every character and the "InnermostIncompleteXML" value
// on its first one. It reads like a platform::AttributedString (attributesAtIndex,
// attributeAtIndex, enumerateAttributesInRange, attributedSubstring) and is built like one
// (addForegroundColour, addNodeValue), but it is made for documents of many megabytes:
//
// - Runs, not attribute sets: a run is 6 bytes (the low 16 bits of its start, with a count of
//   runs per block of 65,536 positions for the rest; a palette index and a value slot);
//   a colour is an index into a palette of at most 32 colours, a node value a slot of the
//   value table (at most 134,217,727 values; later ones are not laid). A writer that knows
//   roughly how many it will make reserves room first (reserve), so that the arrays are not
//   copied as they grow: room reserved and never written costs address space, not memory.
// - Node values are made when they are read. A slot keeps what an "XML" value holds (the
//   node, weakly, and the liveness link of its document or DTD, or the node itself when the
//   value has no link); reading a slot hands out a QVXMLStringAttribute for it, and the same
//   object again while anyone still holds it. So one slot is one value in every sense the
//   readers can tell (identity included), without an object per node while nobody asks.
// - Writes replace a range of runs in a sorted array. Writes that come in text order, as
//   the markup pass makes them, touch only the runs after the write, of which there are a
//   few (the closing tags of the open elements), so each costs O(log n) to find its place
//   and O(depth) to make room. A write far before the last ones costs O(runs after it).
//
// The font is the text's one font (none: no font attribute). Positions and lengths count
// UTF-16 code units; a text holds at most 4,294,967,295 of them (longer texts get no
// attributes past that). Ranges that reach past the end are cut to it.
//
// Copies are independent texts that share the values (a value read from a copy is the
// value read from the original) and the "InnermostIncompleteXML" value object itself, as
// copies of the platform's attributed strings share their attribute values.
//
// Threads: a text is used by one thread at a time; copies may be used on other threads
// (the value table they share locks what it changes on a read).
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "platform/AttributedString.h"
#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/Range.h"
#include "platform/TextAttributes.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVXMLNode;

class QVMarkedUpText {
public:
    // An empty text.
    QVMarkedUpText();
    // `text` in `font` and `colour`, without node values.
    QVMarkedUpText(const QString& text, const std::optional<platform::Font>& font, const platform::Colour& colour);

    const QString& string() const { return m_text; }
    quint64 length() const { return static_cast<quint64>(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const std::optional<platform::Font>& font() const { return m_font; }

    // --- Reading (an index at or past the end has nothing) ------------------------------------
    // The colour at `index` (the base colour past the end); *effectiveRange gets its run.
    platform::Colour foregroundColourAtIndex(quint64 index, platform::Range* effectiveRange = nullptr) const;
    // The "XML" value at `index`, none when the character has none; *effectiveRange gets the
    // longest range around it with the same value.
    std::shared_ptr<QVXMLStringAttribute> nodeValueAtIndex(quint64 index,
                                                           platform::Range* effectiveRange = nullptr) const;
    // The node of that value without making the value object: none when there is no value,
    // when its link reports the document gone, or when the node itself is gone.
    QVXMLRef<QVXMLNode> nodeAtIndex(quint64 index) const;
    // The "InnermostIncompleteXML" value (on character 0), or none.
    std::shared_ptr<QVXMLStringAttribute> innermostIncompleteValue() const { return m_innermost; }

    // The attribute sets a platform::AttributedString of the same text would hold: the font
    // (FontAttributeName), the colour (ForegroundColourAttributeName), the "XML" value and,
    // on character 0, the "InnermostIncompleteXML" value. Effective ranges are the runs of
    // the whole set.
    platform::TextAttributes attributesAtIndex(quint64 index, platform::Range* effectiveRange = nullptr) const;
    QVariant attributeAtIndex(const QString& name, quint64 index, platform::Range* effectiveRange = nullptr) const;
    // visit(run, attributes) for every run over `range`, in order, cut to the range.
    void enumerateAttributesInRange(platform::Range range,
                                    const std::function<void(platform::Range, const platform::TextAttributes&)>& visit) const;
    // The characters of `range` with their attributes, as a platform attributed string (what
    // a text view copies in as the range comes into view).
    platform::AttributedString attributedSubstring(platform::Range range) const;
    platform::AttributedString attributedString() const { return attributedSubstring({0, length()}); }

    // Runs of equal colour and value; node value slots laid so far.
    qsizetype runCount() const { return static_cast<qsizetype>(m_packed.size()); }
    qsizetype valueCount() const;

    // --- Writing --------------------------------------------------------------------------
    void addForegroundColour(const platform::Colour& colour, platform::Range range);
    // The palette index of `colour` (added when new), for addForegroundColourIndex. At most
    // 32 colours; further ones share the last index.
    quint8 paletteIndexForColour(const platform::Colour& colour);
    void addForegroundColourIndex(quint8 paletteIndex, platform::Range range);
    // Lays a new "XML" value over `range`, replacing what lay there: it holds `node` weakly
    // guarded by `link`, or owns `node` when `link` is null (QVXMLStringAttribute's rules).
    void addNodeValue(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link, platform::Range range);
    // Room for this many runs and node values in all.
    void reserve(qsizetype runs, qsizetype values);
    // Sets the "InnermostIncompleteXML" value over (0, 1); nothing on an empty text.
    void setInnermostIncompleteValue(const std::shared_ptr<QVXMLStringAttribute>& value);

private:
    static constexpr int SlotBits = 27;
    static constexpr quint32 SlotMask = (1u << SlotBits) - 1;
    static constexpr quint32 PaletteSize = 1u << (32 - SlotBits);

    // A run's packed attributes: palette index in the top 5 bits, value slot (0: none) below.
    static quint32 slotOf(quint32 packed) { return packed & SlotMask; }
    static quint8 colourOf(quint32 packed) { return static_cast<quint8>(packed >> SlotBits); }
    static void setSlot(quint32& packed, quint32 slot) { packed = (packed & ~SlotMask) | slot; }
    static void setColour(quint32& packed, quint8 colour) { packed = (packed & SlotMask) | (quint32(colour) << SlotBits); }

    struct Values;
    // How many runs start in each block of 65,536 positions (a Fenwick tree): with it a run
    // keeps only the low 16 bits of its start.
    class Blocks {
    public:
        void reset(quint64 length);
        void add(quint32 block, int delta);
        // Runs that start before block `block`.
        size_t before(quint32 block) const;
        // The block in which run `index` starts.
        quint32 blockOfRun(size_t index) const;
        // Runs that start in block `block`.
        quint32 runsIn(quint32 block) const { return m_counts[block]; }
        quint32 count() const { return quint32(m_counts.size()); }

    private:
        std::vector<quint32> m_tree;
        std::vector<quint32> m_counts;
    };

    // The run holding `position` (< length); *startsHere tells whether it starts at `position`.
    size_t runIndexAt(quint64 position, bool* startsHere = nullptr) const;
    quint64 runStart(size_t index) const
    {
        return quint64(m_blocks.blockOfRun(index)) << 16 | m_startLows[index];
    }
    // Makes a run start at `position` (<= length) and answers its index (the run count at the end).
    size_t splitAt(quint64 position);
    // Applies `change` to the packed attributes of every run over `range`, then merges equal
    // neighbours.
    template <class Change>
    void assign(platform::Range range, Change change);
    quint64 runEnd(size_t index) const;
    platform::Range clipped(platform::Range range) const;
    // Values with nobody else's copy of them, for a write.
    Values& ownValues();
    std::shared_ptr<QVXMLStringAttribute> valueForSlot(quint32 slot) const;
    platform::TextAttributes attributesOfRun(quint32 packed, bool withInnermost) const;

    QString m_text;
    std::optional<platform::Font> m_font;
    std::vector<platform::Colour> m_palette;  // [0]: the base colour
    // The runs, sorted, the first starting at 0 (none for an empty text), as two arrays: the
    // low 16 bits of each start (the block from m_blocks) and the packed attributes.
    std::vector<quint16> m_startLows;
    std::vector<quint32> m_packed;
    Blocks m_blocks;
    std::shared_ptr<Values> m_values;         // shared by copies until one writes a value
    std::shared_ptr<QVXMLStringAttribute> m_innermost;
    mutable size_t m_hint = 0;  // index of the last run found: writes come near it
};
