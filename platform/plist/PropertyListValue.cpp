/*
 * Builds, searches and compares property list values. The factories start from a default Value and
 * fill in only what their type uses. Dictionary entries sit in a plain vector without duplicate
 * keys, a rule that setValueForKey keeps and operator== relies on.
 */
#include "platform/plist/PropertyListValue.h"

#include <limits>

namespace platform::plist {

Value Value::string(QString text)
{
    Value v;
    v.m_string = std::move(text);
    return v;
}

Value Value::integer(qint64 value)
{
    Value v;
    v.m_type = Type::Integer;
    v.m_integer = value;
    return v;
}

Value Value::unsignedInteger(quint64 value)
{
    // The bits are kept and the flag tells how to read them: 2^64 - 1 is stored as -1 with
    // m_unsigned set, while 5 equals integer(5).
    Value v = integer(qint64(value));
    v.m_unsigned = value > quint64(std::numeric_limits<qint64>::max());
    return v;
}

Value Value::real(double value)
{
    Value v;
    v.m_type = Type::Real;
    v.m_real = value;
    return v;
}

Value Value::boolean(bool value)
{
    Value v;
    v.m_type = Type::Boolean;
    v.m_integer = value ? 1 : 0;
    return v;
}

Value Value::date(double secondsSinceReferenceDate)
{
    Value v;
    v.m_type = Type::Date;
    v.m_real = secondsSinceReferenceDate;
    return v;
}

Value Value::data(QByteArray bytes)
{
    Value v;
    v.m_type = Type::Data;
    v.m_data = std::move(bytes);
    return v;
}

Value Value::array(Array items)
{
    Value v;
    v.m_type = Type::Array;
    v.m_array = std::move(items);
    return v;
}

Value Value::dictionary(Dictionary entries)
{
    Value v;
    v.m_type = Type::Dictionary;
    // Adding entries one by one collapses duplicates: a=1, b=2, a=3 becomes a=3, b=2.
    for (auto& [key, value] : entries)
        v.setValueForKey(key, std::move(value));
    return v;
}

// Scans from the front, so the cost grows with the number of entries. The type is neither checked
// nor set: call it on a value made by dictionary().
void Value::setValueForKey(const QString& key, Value value)
{
    for (auto& entry : m_dictionary) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_dictionary.emplace_back(key, std::move(value));
}

// The result points into m_dictionary, so adding a key may invalidate it.
const Value* Value::valueForKey(const QString& key) const
{
    if (m_type != Type::Dictionary)
        return nullptr;
    for (const auto& entry : m_dictionary)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

bool operator==(const Value& a, const Value& b)
{
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Value::Type::String: return a.m_string == b.m_string;
    // The flag must match too, since -1 and 2^64 - 1 have the same bits.
    case Value::Type::Integer: return a.m_integer == b.m_integer && a.m_unsigned == b.m_unsigned;
    case Value::Type::Boolean: return a.m_integer == b.m_integer;
    case Value::Type::Real:
    // Only NaN differs from itself, so the second part makes two NaNs equal.
    case Value::Type::Date: return a.m_real == b.m_real || (a.m_real != a.m_real && b.m_real != b.m_real);
    case Value::Type::Data: return a.m_data == b.m_data;
    case Value::Type::Array: return a.m_array == b.m_array;
    case Value::Type::Dictionary:
        if (a.m_dictionary.size() != b.m_dictionary.size())
            return false;
        // With equal sizes and unique keys, looking up the keys of one side is enough.
        for (const auto& [key, value] : a.m_dictionary) {
            const Value* other = b.valueForKey(key);
            if (!other || !(*other == value))
                return false;
        }
        return true;
    }
    return false;
}

}  // namespace platform::plist
