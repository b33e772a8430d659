// A set that iterates in first-added order (see TROrderedMap for why the converter needs
// it). Adding a present member changes nothing; removing one closes the gap (O(n)).
#pragma once

// Qt declares std::hash for its string types here (QString keys are the common case).
#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

template <typename Key, typename Hash = std::hash<Key>, typename KeyEqual = std::equal_to<Key>>
class TROrderedSet {
public:
    using const_iterator = typename std::vector<Key>::const_iterator;

    // True when `key` was not a member.
    bool insert(const Key& key)
    {
        if (contains(key))
            return false;
        m_index.emplace(key, m_members.size());
        m_members.push_back(key);
        return true;
    }

    bool contains(const Key& key) const { return m_index.find(key) != m_index.end(); }

    bool remove(const Key& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        const std::size_t position = it->second;
        m_index.erase(it);
        m_members.erase(m_members.begin() + std::ptrdiff_t(position));
        for (std::size_t i = position; i < m_members.size(); ++i)
            m_index[m_members[i]] = i;
        return true;
    }

    void clear()
    {
        m_members.clear();
        m_index.clear();
    }

    std::size_t size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.empty(); }
    const Key& at(std::size_t position) const { return m_members[position]; }
    // The members in first-added order.
    const std::vector<Key>& members() const { return m_members; }

    // Equality as sets: the same members, whatever order they were added in.
    bool hasSameMembersAs(const TROrderedSet& other) const
    {
        if (size() != other.size())
            return false;
        for (const Key& member : m_members) {
            if (!other.contains(member))
                return false;
        }
        return true;
    }

    const_iterator begin() const { return m_members.begin(); }
    const_iterator end() const { return m_members.end(); }

private:
    std::vector<Key> m_members;
    std::unordered_map<Key, std::size_t, Hash, KeyEqual> m_index;
};
