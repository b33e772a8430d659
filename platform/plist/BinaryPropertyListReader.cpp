/*
 * Decodes a binary property list into a Value tree, beginning at the end of the data.
 * readTrailer() must succeed first, since it sets the widths, object count and table offset that
 * the other reads depend on; readObject() then recurses from the top object, finding each object
 * through the offset table. A failure records its reason in m_problem and travels up the recursion
 * as an empty optional, until valueWithData() turns it into the caller's error.
 */
#include "platform/plist/BinaryPropertyListReader.h"

#include "platform/plist/PropertyListSerialization.h"

#include <QtEndian>

#include <cstring>

namespace platform::plist {

namespace {

// Also the lowest offset at which an object or the offset table may begin.
constexpr quint64 HeaderSize = 8;
constexpr quint64 TrailerSize = 32;

}  // namespace

std::optional<Value> BinaryPropertyListReader::valueWithData(const QByteArray& data, Error* error)
{
    BinaryPropertyListReader reader(data);
    // The last version character is left open. If the prefix does not match, readTrailer() is not
    // run and m_problem is still empty, hence the general message below.
    if (!data.startsWith("bplist0") || !reader.readTrailer()) {
        if (reader.m_problem.isEmpty())
            reader.m_problem = QStringLiteral("The data is not a binary property list.");
        setError(error, readError(reader.m_problem));
        return std::nullopt;
    }
    // Each object is read once in a list without sharing; sharing may repeat objects, but never
    // beyond what a reasonable file holds.
    reader.m_valuesLeft = quint64(data.size()) * 16 + 1000000;
    // The allocation stays in proportion to the data, because readTrailer() has checked that the
    // offset table holds at least one byte per object.
    reader.m_open.assign(reader.m_objectCount, false);
    auto value = reader.readObject(reader.m_topObject, 0);
    if (!value)
        setError(error, readError(reader.m_problem));
    return value;
}

// Keeps the first reason, which is the most specific one, and returns false so that a bool method
// can fail in one statement.
bool BinaryPropertyListReader::fail(const QString& reason)
{
    if (m_problem.isEmpty())
        m_problem = reason;
    return false;
}

bool BinaryPropertyListReader::readUnsigned(quint64 at, unsigned width, quint64& value) const
{
    // The position is compared with the size before the subtraction, so neither a huge position
    // nor the unsigned difference can wrap around.
    if (width == 0 || width > 8 || at > quint64(m_data.size()) || quint64(m_data.size()) - at < width)
        return false;
    value = 0;
    const auto* bytes = reinterpret_cast<const uchar*>(m_data.constData()) + at;
    // Big-endian: the bytes 01 02 give 0x0102, that is 258.
    for (unsigned i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return true;
}

bool BinaryPropertyListReader::readTrailer()
{
    const quint64 size = quint64(m_data.size());
    if (size < HeaderSize + TrailerSize)
        return fail(QStringLiteral("The binary property list is too short."));
    const quint64 t = size - TrailerSize;
    quint64 offsetSize = 0, referenceSize = 0;
    // These results need no check: the size test above guarantees that all 32 trailer bytes exist.
    readUnsigned(t + 6, 1, offsetSize);
    readUnsigned(t + 7, 1, referenceSize);
    readUnsigned(t + 8, 8, m_objectCount);
    readUnsigned(t + 16, 8, m_topObject);
    readUnsigned(t + 24, 8, m_tableOffset);
    m_offsetSize = unsigned(offsetSize);
    m_referenceSize = unsigned(referenceSize);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
        return fail(QStringLiteral("The binary property list's trailer has invalid widths."));
    // Dividing the table's room by the entry width avoids a product that could overflow. The
    // smallest list that passes has 42 bytes: one object byte at 8, a one-byte table at 9 and the
    // trailer at 10, so (10 - 9) / 1 covers one object.
    if (m_objectCount == 0 || m_topObject >= m_objectCount || m_tableOffset < HeaderSize || m_tableOffset > t
        || (t - m_tableOffset) / m_offsetSize < m_objectCount)
        return fail(QStringLiteral("The binary property list's trailer is inconsistent."));
    return true;
}

bool BinaryPropertyListReader::readReference(quint64 at, quint64& index) const
{
    // The range check matters to readObject(), which uses the index on m_open without testing it.
    return readUnsigned(at, m_referenceSize, index) && index < m_objectCount;
}

// A low half below 15 is the count itself; 15 means that an integer object with the count follows.
// For 5F 10 14 the width is 1, the count 20, and start ends at at + 3, the first content byte.
bool BinaryPropertyListReader::readCount(quint64 at, quint8 low, quint64& count, quint64& start)
{
    start = at + 1;
    if (low != 0xF) {
        count = low;
        return true;
    }
    quint64 marker = 0;
    // A larger size digit would mean 16 bytes or more, which a 64-bit count cannot hold.
    if (!readUnsigned(start, 1, marker) || (marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return fail(QStringLiteral("An object's length at offset %1 is malformed.").arg(at));
    const unsigned width = 1u << (marker & 0x0F);
    if (!readUnsigned(start + 1, width, count))
        return fail(QStringLiteral("An object's length at offset %1 runs past the end.").arg(at));
    start += 1 + width;
    return true;
}

// Checks depth, remaining values and cycles before touching the data, then decodes by the marker's
// upper half. A case that breaks out of the switch gets the general malformed message at the end;
// one with a more exact reason returns directly.
std::optional<Value> BinaryPropertyListReader::readObject(quint64 index, int depth)
{
    if (depth > MaximumDepth) {
        fail(QStringLiteral("The nesting depth exceeds %1.").arg(MaximumDepth));
        return std::nullopt;
    }
    // Counts every visit, not every distinct object, so an object referred to twice costs two.
    // After the count wraps past zero no further object is read, since the failure ends the whole
    // recursion.
    if (m_valuesLeft-- == 0) {
        fail(QStringLiteral("Shared objects expand into too many values."));
        return std::nullopt;
    }
    if (m_open[index]) {
        fail(QStringLiteral("Object %1 contains itself.").arg(index));
        return std::nullopt;
    }
    quint64 at = 0, marker = 0;
    // The product cannot overflow, because the trailer check proved that the whole table fits in
    // the data. The offset must also point before the table, so that table or trailer bytes are
    // not read as objects.
    if (!readUnsigned(m_tableOffset + index * m_offsetSize, m_offsetSize, at) || at < HeaderSize || at >= m_tableOffset
        || !readUnsigned(at, 1, marker)) {
        fail(QStringLiteral("Object %1 lies outside the data.").arg(index));
        return std::nullopt;
    }
    const quint8 high = quint8(marker >> 4), low = quint8(marker & 0x0F);
    const quint64 end = m_tableOffset;  // objects lie before the offset table
    // Comparing start with end first keeps the unsigned subtraction from wrapping.
    auto within = [&](quint64 start, quint64 length) { return start <= end && end - start >= length; };
    switch (high) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09)
            return Value::boolean(marker == 0x09);
        break;
    case 0x1: {
        // The low half is the width's power of two: 0x11 means 2 bytes and 0x14 means 16.
        const unsigned width = 1u << low;
        if (low > 4 || !within(at + 1, width))
            break;
        const auto* bytes = reinterpret_cast<const uchar*>(m_data.constData()) + at + 1;
        if (width == 16) {
            // 128-bit: only values that fit 64 bits (the upper half zero, or all ones for
            // negatives written this way) are read.
            const quint64 upper = qFromBigEndian<quint64>(bytes), lower = qFromBigEndian<quint64>(bytes + 8);
            if (upper == 0)
                return Value::unsignedInteger(lower);
            if (upper == ~quint64(0) && qint64(lower) < 0)
                return Value::integer(qint64(lower));
            fail(QStringLiteral("An integer at offset %1 does not fit 64 bits.").arg(at));
            return std::nullopt;
        }
        quint64 v = 0;
        readUnsigned(at + 1, width, v);
        // 1, 2 and 4 bytes are unsigned, 8 bytes signed: both fit a signed 64-bit value.
        return Value::integer(qint64(v));
    }
    case 0x2:
    case 0x3: {
        const unsigned width = 1u << low;
        // Reals may have 4 or 8 bytes, dates only 8.
        if ((width != 4 && width != 8) || (high == 0x3 && width != 8) || !within(at + 1, width))
            break;
        const auto* bytes = reinterpret_cast<const uchar*>(m_data.constData()) + at + 1;
        double v = 0;
        if (width == 4) {
            const quint32 bits = qFromBigEndian<quint32>(bytes);
            float f;
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&f, &bits, 4);
            v = f;
        } else {
            const quint64 bits = qFromBigEndian<quint64>(bytes);
            std::memcpy(&v, &bits, 8);
        }
        return high == 0x2 ? Value::real(v) : Value::date(v);
    }
    case 0x4:
    case 0x5:
    case 0x6: {
        quint64 count = 0, start = 0;
        if (!readCount(at, low, count, start))
            return std::nullopt;
        // For type 6 the count is in UTF-16 code units of two bytes, so a surrogate pair counts as
        // two.
        const quint64 unit = high == 0x6 ? 2 : 1;
        // The division comes first so that count * unit cannot overflow when it is computed.
        if (count > end / unit || !within(start, count * unit))
            break;
        const char* bytes = m_data.constData() + start;
        if (high == 0x4)
            return Value::data(QByteArray(bytes, qsizetype(count)));
        if (high == 0x5)
            return Value::string(QString::fromLatin1(bytes, qsizetype(count)));
        QString text(qsizetype(count), Qt::Uninitialized);
        for (quint64 i = 0; i < count; ++i)
            text[qsizetype(i)] = QChar(qFromBigEndian<quint16>(bytes + 2 * i));
        return Value::string(std::move(text));
    }
    case 0x8: {
        quint64 uid = 0;
        // A UID's width is the low half plus one, not a power of two: 0x81 has 2 bytes.
        // readUnsigned() refuses widths above 8.
        if (!readUnsigned(at + 1, low + 1u, uid) || !within(at + 1, low + 1u))
            break;
        return Value::dictionary({{QStringLiteral("CF$UID"), Value::unsignedInteger(uid)}});
    }
    case 0xA:
    case 0xC:
    case 0xD: {
        quint64 count = 0, start = 0;
        if (!readCount(at, low, count, start))
            return std::nullopt;
        const quint64 references = high == 0xD ? 2 : 1;
        // As for strings, the division rules out an overflowing product; a dictionary needs two
        // references per entry.
        if (count > end / (m_referenceSize * references) || !within(start, count * references * m_referenceSize))
            break;
        // Open only while the children are read, so that siblings may share this object while a
        // descendant that refers back to it is caught as a cycle.
        m_open[index] = true;
        std::optional<Value> result;
        if (high == 0xD) {
            Value dictionary = Value::dictionary();
            bool ok = true;
            for (quint64 i = 0; i < count && ok; ++i) {
                quint64 keyIndex = 0, valueIndex = 0;
                // All key references come first, then all value references. With 2 entries and
                // one-byte references, the keys are at start and start + 1, their values at start
                // + 2 and start + 3.
                ok = readReference(start + (count + i) * m_referenceSize, valueIndex)
                    && readReference(start + i * m_referenceSize, keyIndex);
                if (!ok) {
                    fail(QStringLiteral("A dictionary at offset %1 refers to a missing object.").arg(at));
                    break;
                }
                auto key = readObject(keyIndex, depth + 1);
                if (key && key->type() != Value::Type::String) {
                    fail(QStringLiteral("A dictionary at offset %1 has a key that is no string.").arg(at));
                    key.reset();
                }
                // After a bad key the value is not read, and the reason already recorded stands.
                auto value = key ? readObject(valueIndex, depth + 1) : std::nullopt;
                ok = key && value;
                if (ok)
                    dictionary.setValueForKey(key->stringValue(), std::move(*value));
            }
            if (ok)
                result = std::move(dictionary);
        } else {
            Value::Array items;
            // The check above ties count to the bytes present, which bounds this reservation.
            items.reserve(size_t(count));
            bool ok = true;
            for (quint64 i = 0; i < count && ok; ++i) {
                quint64 itemIndex = 0;
                if (!readReference(start + i * m_referenceSize, itemIndex)) {
                    fail(QStringLiteral("An array at offset %1 refers to a missing object.").arg(at));
                    ok = false;
                    break;
                }
                auto item = readObject(itemIndex, depth + 1);
                ok = item.has_value();
                if (ok)
                    items.push_back(std::move(*item));
            }
            if (ok)
                result = Value::array(std::move(items));
        }
        // Reached after success and failure alike, since the loops above leave by break and not by
        // return.
        m_open[index] = false;
        return result;
    }
    default: break;
    }
    fail(QStringLiteral("The object at offset %1 (marker 0x%2) is malformed.")
             .arg(at)
             .arg(QString::number(marker, 16).rightJustified(2, QLatin1Char('0'))));
    return std::nullopt;
}

}  // namespace platform::plist
