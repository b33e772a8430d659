// Reads a binary property list ("bplist00"): a header, the objects, a table of their
// offsets and a 32-byte trailer (offset and reference widths, object count, top object, table
// offset). Every offset, width and count is checked against the data before use; an object
// that contains itself, nesting deeper than MaximumDepth, or shared objects that would expand
// into more values than the data could fairly describe, is an error. Sets read as arrays and
// UIDs as the dictionary {"CF$UID": n}.
//
// Threads: any.
#pragma once

#include "platform/Error.h"
#include "platform/plist/PropertyListValue.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace platform::plist {

class BinaryPropertyListReader {
public:
    static std::optional<Value> valueWithData(const QByteArray& data, Error* error);

private:
    explicit BinaryPropertyListReader(const QByteArray& data) : m_data(data) {}
    bool readTrailer();
    std::optional<Value> readObject(quint64 index, int depth);
    bool readCount(quint64 at, quint8 low, quint64& count, quint64& start);
    bool readUnsigned(quint64 at, unsigned width, quint64& value) const;
    bool readReference(quint64 at, quint64& index) const;
    bool fail(const QString& reason);

    const QByteArray& m_data;
    unsigned m_offsetSize = 0;
    unsigned m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
    quint64 m_valuesLeft = 0;  // values still allowed to be made (shared objects expand)
    std::vector<bool> m_open;  // objects being read (an object inside itself is a cycle)
    QString m_problem;
};

}  // namespace platform::plist
