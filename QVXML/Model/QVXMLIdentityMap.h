// A class-wide map from an object's identity (its address) to a value, guarded by a
// recursive lock held for one map operation at a time. The key object is not retained:
// its owner removes the entry before it goes. A QHash: a parse may add an entry per
// processing instruction, and QHash keeps its entries in blocks instead of one allocation
// each.
#pragma once

#include <QHash>

#include <mutex>
#include <optional>

template <class Value>
class QVXMLIdentityMap {
public:
    std::optional<Value> value(const void* key) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const auto it = m_map.constFind(key);
        return it == m_map.constEnd() ? std::nullopt : std::optional<Value>(it.value());
    }
    // Nullopt removes the entry.
    void setValue(const void* key, const std::optional<Value>& value)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (value)
            m_map.insert(key, *value);
        else
            m_map.remove(key);
    }
    void setValue(const void* key, std::optional<Value>&& value)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (value)
            m_map.emplace(key, std::move(*value));
        else
            m_map.remove(key);
    }
    bool contains(const void* key) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_map.contains(key);
    }

private:
    mutable std::recursive_mutex m_mutex;
    QHash<const void*, Value> m_map;
};
