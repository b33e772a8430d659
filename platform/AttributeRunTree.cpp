/*
 * Edits cut the treap with split, change or drop the middle piece, and put the rest back with join
 * before storing the new root. No node stores its position: it follows from the totals to its
 * left, so update must run after a change to a length or child. A cut can leave equal runs on both
 * sides; join fuses them again, while plain merge serves where the neighbours are known to differ.
 */
#include "platform/AttributeRunTree.h"

#include <algorithm>

namespace platform {

void AttributeRunTree::clear()
{
    m_nodes.clear();
    m_free.clear();
    m_root = Nil;
}

AttributeRunTree::Index AttributeRunTree::make(const TextAttributes& attributes, quint32 length)
{
    // xorshift32: cheap priorities that keep the treap balanced in expectation.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    // The attributes are copied before the arena can grow: split passes a reference into m_nodes,
    // which push_back may move.
    Node node{attributes, length, length, Nil, Nil, m_seed};
    if (!m_free.empty()) {
        const Index t = m_free.back();
        m_free.pop_back();
        m_nodes[t] = std::move(node);
        return t;
    }
    m_nodes.push_back(std::move(node));
    return static_cast<Index>(m_nodes.size() - 1);
}

// Frees the whole subtree, so a child that must survive has to be unlinked first. Clearing the
// slot drops its attributes at once instead of at its next use.
void AttributeRunTree::release(Index t)
{
    if (t == Nil)
        return;
    release(m_nodes[t].left);
    release(m_nodes[t].right);
    m_nodes[t] = Node();
    m_free.push_back(t);
}

// Trusts the children's totals, so callers work from the bottom up.
void AttributeRunTree::update(Index t)
{
    Node& n = m_nodes[t];
    n.total = n.length + total(n.left) + total(n.right);
}

// The first tree gets the first `position` units, the second the rest; a position past the end
// leaves the second empty. Runs of 3 and 5 split at 4 become 3, 1 and 4.
std::pair<AttributeRunTree::Index, AttributeRunTree::Index> AttributeRunTree::split(Index t, quint64 position)
{
    if (t == Nil)
        return {Nil, Nil};
    const quint64 leftTotal = total(m_nodes[t].left);
    const quint64 length = m_nodes[t].length;
    // A position on a run's edge takes this branch or the next, so no run of length zero is made.
    if (position <= leftTotal) {
        const auto [a, b] = split(m_nodes[t].left, position);
        m_nodes[t].left = b;
        update(t);
        return {a, t};
    }
    if (position >= leftTotal + length) {
        const auto [a, b] = split(m_nodes[t].right, position - leftTotal - length);
        m_nodes[t].right = a;
        update(t);
        return {t, b};
    }
    // The position falls inside this run: cut it in two.
    const quint32 head = static_cast<quint32>(position - leftTotal);
    // The tail has a fresh priority that may rank below the old right subtree's root, so merge has
    // to place it.
    const Index tail = make(m_nodes[t].attributes, static_cast<quint32>(length - head));
    const Index right = merge(tail, m_nodes[t].right);
    m_nodes[t].length = head;
    m_nodes[t].right = Nil;
    update(t);
    return {t, right};
}

// Everything in `a` comes before everything in `b`. The root with the higher priority stays on
// top, which keeps both the heap order and the text order.
AttributeRunTree::Index AttributeRunTree::merge(Index a, Index b)
{
    if (a == Nil)
        return b;
    if (b == Nil)
        return a;
    if (m_nodes[a].priority > m_nodes[b].priority) {
        m_nodes[a].right = merge(m_nodes[a].right, b);
        update(a);
        return a;
    }
    m_nodes[b].left = merge(a, m_nodes[b].left);
    update(b);
    return b;
}

AttributeRunTree::Index AttributeRunTree::leftmost(Index t) const
{
    while (t != Nil && m_nodes[t].left != Nil)
        t = m_nodes[t].left;
    return t;
}

AttributeRunTree::Index AttributeRunTree::rightmost(Index t) const
{
    while (t != Nil && m_nodes[t].right != Nil)
        t = m_nodes[t].right;
    return t;
}

// Needs a tree that is not empty. The caller receives the removed run's length and must add it
// elsewhere to keep the text's length.
AttributeRunTree::Index AttributeRunTree::popLeftmost(Index t, quint32* length)
{
    if (m_nodes[t].left == Nil) {
        const Index right = m_nodes[t].right;
        *length = m_nodes[t].length;
        // Without this, release would free the right subtree that is being returned.
        m_nodes[t].right = Nil;
        release(t);
        return right;
    }
    m_nodes[t].left = popLeftmost(m_nodes[t].left, length);
    update(t);
    return t;
}

// The last run lies in every subtree along the right edge, so each total grows, but only the last
// node's own length does.
void AttributeRunTree::growRightmost(Index t, quint32 delta)
{
    for (; t != Nil; t = m_nodes[t].right) {
        m_nodes[t].total += delta;
        if (m_nodes[t].right == Nil)
            m_nodes[t].length += delta;
    }
}

// Only the seam needs checking, as each side is already merged within. Joining (3, A) to (2, A),
// (4, B) gives (5, A), (4, B).
AttributeRunTree::Index AttributeRunTree::join(Index a, Index b)
{
    if (a != Nil && b != Nil && m_nodes[rightmost(a)].attributes == m_nodes[leftmost(b)].attributes) {
        quint32 length = 0;
        b = popLeftmost(b, &length);
        growRightmost(a, length);
    }
    return merge(a, b);
}

// The reference points into the arena and holds only until the tree next changes. Past the end it
// is an empty set and the range is {NotFound, 0}.
const TextAttributes& AttributeRunTree::runAt(quint64 position, Range* run) const
{
    static const TextAttributes none;
    Index t = m_root;
    quint64 offset = 0;
    while (t != Nil) {
        const Node& n = m_nodes[t];
        const quint64 leftTotal = total(n.left);
        if (position < offset + leftTotal) {
            t = n.left;
        } else if (position < offset + leftTotal + n.length) {
            if (run)
                *run = Range{offset + leftTotal, n.length};
            return n.attributes;
        } else {
            offset += leftTotal + n.length;
            t = n.right;
        }
    }
    if (run)
        *run = Range{NotFound, 0};
    return none;
}

void AttributeRunTree::assign(Range range, const TextAttributes& attributes)
{
    if (range.length == 0)
        return;
    auto [left, rest] = split(m_root, range.location);
    // `rest` counts from zero at range.location, so the second cut is at the length, not at the
    // range's end.
    auto [middle, right] = split(rest, range.length);
    release(middle);
    m_root = join(join(left, make(attributes, static_cast<quint32>(range.length))), right);
}

void AttributeRunTree::collect(Index t, std::vector<Index>& out) const
{
    if (t == Nil)
        return;
    collect(m_nodes[t].left, out);
    out.push_back(t);
    collect(m_nodes[t].right, out);
}

void AttributeRunTree::transform(Range range, const std::function<TextAttributes(const TextAttributes&)>& change)
{
    if (range.length == 0)
        return;
    auto [left, rest] = split(m_root, range.location);
    auto [middle, right] = split(rest, range.length);
    std::vector<Index> runs;
    // The runs are listed first because the loop cuts their links.
    collect(middle, runs);
    // Rebuild the middle from its changed runs, merging neighbours that became equal.
    Index rebuilt = Nil;
    Index last = Nil;
    for (const Index t : runs) {
        // This reference stays good through the loop body because nothing there grows the arena;
        // `change` must not touch this tree.
        Node& n = m_nodes[t];
        n.attributes = change(n.attributes);
        n.left = n.right = Nil;
        n.total = n.length;
        if (last != Nil && m_nodes[last].attributes == n.attributes) {
            // Only the length grows here; update sets the total once a differing run, or the end,
            // shows that `last` is complete.
            m_nodes[last].length += n.length;
            release(t);
            continue;
        }
        if (last != Nil) {
            update(last);
            rebuilt = merge(rebuilt, last);
        }
        last = t;
    }
    if (last != Nil) {
        update(last);
        rebuilt = merge(rebuilt, last);
    }
    m_root = join(join(left, rebuilt), right);
}

// Inserting 3 units of A at 4 in a run (10, A) cuts it into 4 and 6, and the two joins fuse all
// three into (13, A).
void AttributeRunTree::insert(quint64 position, quint64 count, const TextAttributes& attributes)
{
    if (count == 0)
        return;
    auto [left, right] = split(m_root, position);
    m_root = join(join(left, make(attributes, static_cast<quint32>(count))), right);
}

void AttributeRunTree::remove(Range range)
{
    if (range.length == 0)
        return;
    auto [left, rest] = split(m_root, range.location);
    auto [middle, right] = split(rest, range.length);
    release(middle);
    // Removal can bring equal runs together: taking B out of (3, A), (2, B), (4, A) leaves (7, A).
    m_root = join(left, right);
}

// `offset` is the text position where this subtree starts. Subtrees wholly outside the range are
// skipped, and the visitor must not change the tree.
void AttributeRunTree::visit(Index t, quint64 offset, Range range,
                             const std::function<void(Range, const TextAttributes&)>& visitor) const
{
    if (t == Nil)
        return;
    const Node& n = m_nodes[t];
    const quint64 start = offset + total(n.left);
    const quint64 end = start + n.length;
    if (range.location < start)
        visit(n.left, offset, range, visitor);
    const quint64 from = std::max(start, range.location);
    const quint64 to = std::min(end, range.end());
    if (from < to)
        visitor(Range{from, to - from}, n.attributes);
    if (range.end() > end)
        visit(n.right, end, range, visitor);
}

void AttributeRunTree::forEachRun(Range range, const std::function<void(Range, const TextAttributes&)>& visit) const
{
    if (range.length > 0)
        this->visit(m_root, 0, range, visit);
}

}  // namespace platform
