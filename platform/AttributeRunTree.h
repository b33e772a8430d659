// The attribute runs of an attributed string: a sequence of (length, attributes) runs whose
// lengths add up to the text's length, kept in a treap ordered by position (each node knows
// the total length of its subtree). Finding the run at a position, setting attributes over a
// range and inserting or removing text all cost O(log n) in the number of runs, plus O(k)
// for the k runs a range covers. Neighbouring runs with equal attributes are merged, so a
// run is the longest range over which the whole attribute set is the same.
//
// Nodes live in one arena addressed by 32-bit indexes (40 bytes a run), so a document-sized
// string with a run per node stays compact. Lengths are 32-bit: at most 4,294,967,295 code
// units in all.
#pragma once

#include "platform/Range.h"
#include "platform/TextAttributes.h"

#include <functional>
#include <vector>

namespace platform {

class AttributeRunTree {
public:
    quint64 length() const { return total(m_root); }
    qsizetype runCount() const { return static_cast<qsizetype>(m_nodes.size() - m_free.size()); }
    void clear();

    // The attributes of the run holding `position` (< length()); its range goes to *run.
    const TextAttributes& runAt(quint64 position, Range* run = nullptr) const;
    // Gives every character of `range` (inside the text) the same attributes.
    void assign(Range range, const TextAttributes& attributes);
    // Replaces the attributes of each run over `range` by change(attributes).
    void transform(Range range, const std::function<TextAttributes(const TextAttributes&)>& change);
    // New text of `count` code units at `position` (at most length()).
    void insert(quint64 position, quint64 count, const TextAttributes& attributes);
    // Removes the text of `range` (inside the text).
    void remove(Range range);
    // visit(piece, attributes) for every run that overlaps `range`, cut to the range, in order.
    void forEachRun(Range range, const std::function<void(Range, const TextAttributes&)>& visit) const;

private:
    using Index = quint32;
    static constexpr Index Nil = 0xffffffffu;

    struct Node {
        TextAttributes attributes;
        quint32 length = 0;
        quint32 total = 0;  // length of the subtree
        Index left = Nil;
        Index right = Nil;
        quint32 priority = 0;
    };

    quint32 total(Index t) const { return t == Nil ? 0 : m_nodes[t].total; }
    Index make(const TextAttributes& attributes, quint32 length);
    void release(Index t);
    void update(Index t);
    std::pair<Index, Index> split(Index t, quint64 position);
    Index merge(Index a, Index b);
    // Joins two trees, merging the runs at the seam when their attributes are equal.
    Index join(Index a, Index b);
    Index leftmost(Index t) const;
    Index rightmost(Index t) const;
    Index popLeftmost(Index t, quint32* length);
    void growRightmost(Index t, quint32 delta);
    void visit(Index t, quint64 offset, Range range,
               const std::function<void(Range, const TextAttributes&)>& visitor) const;
    void collect(Index t, std::vector<Index>& out) const;

    std::vector<Node> m_nodes;
    std::vector<Index> m_free;
    Index m_root = Nil;
    quint32 m_seed = 0x9e3779b9u;
};

}  // namespace platform
