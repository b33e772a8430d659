// Writes a binary property list ("bplist00"). Values are flattened into objects in depth-first
// order, containers before their contents; equal strings, keys, integers, reals, dates and
// data are written once and shared. Strings all below U+0080 are stored as ASCII, others as
// UTF-16 big-endian; integers in the smallest width that holds them (1, 2 or 4 bytes unsigned,
// 8 bytes signed, 16 bytes above 2^63 - 1); reals and dates as 8-byte doubles. Offsets and
// references take the fewest bytes that hold them.
//
// Threads: any.
#pragma once

#include "platform/plist/PropertyListValue.h"

#include <QByteArray>
#include <QHash>
#include <vector>

namespace platform::plist {

class BinaryPropertyListWriter {
public:
    static QByteArray dataWithValue(const Value& value);

private:
    // Assigns object numbers; answers the value's number.
    quint64 flatten(const Value& value);
    quint64 flattenString(const QString& text);
    void writeObject(const Value& value);
    void writeString(const QString& text);
    void writeMarker(quint8 type, quint64 count);
    void writeUnsigned(quint64 value, unsigned width);
    void writeReference(quint64 index);

    // One entry per object, in number order: the value (or a key string) it writes.
    struct Object {
        const Value* value = nullptr;
        QString key;  // for a dictionary key (value null)
        std::vector<quint64> references;  // of containers: items, or keys then values
    };
    std::vector<Object> m_objects;
    QHash<QByteArray, quint64> m_shared;  // a scalar's type and bytes -> its number
    QByteArray m_out;
    unsigned m_referenceSize = 1;
};

}  // namespace platform::plist
