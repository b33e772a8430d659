// A set of small indexes (node or component numbers) that iterates in first-added order.
//
// The follower sets of content-model inference: most hold one to three members, a few
// (the start node of an element with thousands of child names) hold thousands. Membership
// is a linear scan while the set is small and a hash lookup once it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class TRIndexSet {
public:
    // True when `index` was not a member.
    bool insert(std::uint32_t index)
    {
        if (contains(index))
            return false;
        m_members.push_back(index);
        if (m_lookup)
            m_lookup->insert(index);
        else if (m_members.size() > LinearLimit)
            m_lookup = std::make_unique<std::unordered_set<std::uint32_t>>(m_members.begin(), m_members.end());
        return true;
    }

    bool contains(std::uint32_t index) const
    {
        if (m_lookup)
            return m_lookup->count(index) != 0;
        for (const std::uint32_t member : m_members) {
            if (member == index)
                return true;
        }
        return false;
    }

    std::size_t size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.empty(); }
    std::uint32_t at(std::size_t position) const { return m_members[position]; }
    // The members in first-added order.
    const std::vector<std::uint32_t>& members() const { return m_members; }

    void clear()
    {
        m_members.clear();
        m_lookup.reset();
    }

    // Takes over the members of `other`, which is left empty.
    void takeFrom(TRIndexSet& other)
    {
        m_members = std::move(other.m_members);
        m_lookup = std::move(other.m_lookup);
        other.clear();
    }

private:
    static constexpr std::size_t LinearLimit = 16;
    std::vector<std::uint32_t> m_members;
    std::unique_ptr<std::unordered_set<std::uint32_t>> m_lookup;  // only above LinearLimit
};
