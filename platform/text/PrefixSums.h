// Prefix sums over a sequence of values that change in place (a Fenwick tree): the sum of the
// first n values and the longest prefix whose sum satisfies a monotone test, both in
// O(log size). Inserting or removing values means rebuilding (assign, O(size)), which the
// paged sequences of the text layer do only when a page is split, merged or dropped.
//
// `Value` needs a default value that is zero, `+=` and `-`.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

template <typename Value>
class PrefixSums {
public:
    // Rebuilds from `values` (O(size)).
    void assign(const std::vector<Value>& values)
    {
        m_tree.assign(values.size() + 1, Value());
        for (size_t i = 0; i < values.size(); ++i) {
            m_tree[i + 1] += values[i];
            const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
            if (parent < m_tree.size())
                m_tree[parent] += m_tree[i + 1];
        }
    }

    size_t size() const { return m_tree.empty() ? 0 : m_tree.size() - 1; }

    // Adds `delta` to the value at `index`.
    void add(size_t index, const Value& delta)
    {
        for (size_t i = index + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }

    // The sum of the first `count` values.
    Value prefix(size_t count) const
    {
        Value sum{};
        for (size_t i = count; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

    // The largest count for which keep(prefix(count)) holds, and that prefix's sum in *sum.
    // keep must hold for the empty prefix and, once false, stay false for longer prefixes.
    template <typename Keep>
    size_t longestPrefixWhere(Keep keep, Value* sum = nullptr) const
    {
        size_t position = 0;
        Value accumulated{};
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            const size_t next = position + step;
            if (next >= m_tree.size())
                continue;
            Value candidate = accumulated;
            candidate += m_tree[next];
            if (keep(candidate)) {
                position = next;
                accumulated = candidate;
            }
        }
        if (sum)
            *sum = accumulated;
        return position;
    }

private:
    std::vector<Value> m_tree;  // 1-based
};

}  // namespace platform
