// A map that iterates in first-added order.
//
// The converter's output must not depend on hash order: the same input always derives the
// same schema. Every map whose order can reach the output is one of these. Replacing the
// value of a present key keeps the key's place; removing a key closes the gap (O(n)).
// Lookups are hashed (std::hash<Key>).
//
// Iterators give std::pair<Key, Value>; never change a key through them.
#pragma once

// Qt declares std::hash for its string types here (QString keys are the common case).
#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename Key, typename Value, typename Hash = std::hash<Key>, typename KeyEqual = std::equal_to<Key>>
class TROrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    bool contains(const Key& key) const { return m_index.find(key) != m_index.end(); }

    Value* find(const Key& key)
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    const Value* find(const Key& key) const { return const_cast<TROrderedMap*>(this)->find(key); }

    // The value of `key`, or `absent` when the key is not in the map.
    Value value(const Key& key, const Value& absent = Value()) const
    {
        const Value* found = find(key);
        return found ? *found : absent;
    }

    // Adds the entry at the end, or replaces the value in place. True when the key is new.
    bool insertOrAssign(const Key& key, Value value)
    {
        if (Value* found = find(key)) {
            *found = std::move(value);
            return false;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
        return true;
    }

    // The value of `key`, added at the end (default-constructed) when absent.
    Value& operator[](const Key& key)
    {
        if (Value* found = find(key))
            return *found;
        m_index.emplace(key, m_entries.size());
        return m_entries.emplace_back(key, Value()).second;
    }

    bool remove(const Key& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        const std::size_t position = it->second;
        m_index.erase(it);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(position));
        for (std::size_t i = position; i < m_entries.size(); ++i)
            m_index[m_entries[i].first] = i;
        return true;
    }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    std::size_t size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry& at(std::size_t position) const { return m_entries[position]; }

    std::vector<Key> keys() const
    {
        std::vector<Key> result;
        result.reserve(m_entries.size());
        for (const Entry& entry : m_entries)
            result.push_back(entry.first);
        return result;
    }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<Key, std::size_t, Hash, KeyEqual> m_index;
};
