// A class-wide map from an object's identity (its address) to a value, guarded by a
// recursive lock held for one map operation at a time. The key object is not retained:
// its owner removes the entry before it goes.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>

template <class Value>
class QVXMLIdentityMap {
public:
    std::optional<Value> value(const void* key) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const auto it = m_map.find(key);
        return it == m_map.end() ? std::nullopt : std::optional<Value>(it->second);
    }
    // Nullopt removes the entry.
    void setValue(const void* key, const std::optional<Value>& value)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (value)
            m_map[key] = *value;
        else
            m_map.erase(key);
    }
    bool contains(const void* key) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_map.count(key) != 0;
    }

private:
    mutable std::recursive_mutex m_mutex;
    std::unordered_map<const void*, Value> m_map;
};
