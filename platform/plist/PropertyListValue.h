// One value of a property list: a string, an integer, a real, a boolean, a date, bytes, an
// array or a dictionary. Dictionaries keep their keys in the order they were read (a later
// duplicate of a key replaces the earlier value in its place); writers decide the order they
// write.
//
// Dates are seconds since 2001-01-01 00:00:00 UTC, the reference date of every format.
// Integers span -2^63 .. 2^64 - 1: values above 2^63 - 1 are held with `integerIsUnsigned`.
//
// Threads: a plain value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace platform::plist {

// Seconds from 1970 to the reference date, 2001-01-01 00:00:00 UTC.
inline constexpr qint64 ReferenceDateUnixSeconds = 978307200;

class Value {
public:
    enum class Type { String, Integer, Real, Boolean, Date, Data, Array, Dictionary };
    using Array = std::vector<Value>;
    using Dictionary = std::vector<std::pair<QString, Value>>;

    Value() = default;  // the empty string
    static Value string(QString text);
    static Value integer(qint64 value);
    static Value unsignedInteger(quint64 value);
    static Value real(double value);
    static Value boolean(bool value);
    static Value date(double secondsSinceReferenceDate);
    static Value data(QByteArray bytes);
    static Value array(Array items = {});
    static Value dictionary(Dictionary entries = {});

    Type type() const { return m_type; }
    const QString& stringValue() const { return m_string; }
    // The integer's bits: read as unsigned when `integerIsUnsigned`.
    qint64 integerValue() const { return m_integer; }
    bool integerIsUnsigned() const { return m_unsigned; }
    double realValue() const { return m_real; }  // also the date's seconds
    bool booleanValue() const { return m_integer != 0; }
    const QByteArray& dataValue() const { return m_data; }
    const Array& arrayValue() const { return m_array; }
    Array& arrayValue() { return m_array; }
    const Dictionary& dictionaryValue() const { return m_dictionary; }

    // Adds or replaces (in place) the value of `key`.
    void setValueForKey(const QString& key, Value value);
    // Null when the dictionary has no such key (or the value is no dictionary).
    const Value* valueForKey(const QString& key) const;

    // Deep equality; dictionaries compare as sets of keys (order does not matter), reals and
    // dates by value.
    friend bool operator==(const Value& a, const Value& b);

private:
    Type m_type = Type::String;
    QString m_string;
    qint64 m_integer = 0;
    bool m_unsigned = false;
    double m_real = 0;
    QByteArray m_data;
    Array m_array;
    Dictionary m_dictionary;
};

}  // namespace platform::plist
