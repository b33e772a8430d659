/*
 * Encodes a Value tree as a binary property list in two passes. flatten() first numbers the
 * objects by their place in m_objects, storing equal scalars once; only then is the object count
 * known, and with it the reference width. dataWithValue() then writes each object followed by its
 * references, noting its offset, and ends with the offset table and trailer. The entries point
 * into the caller's tree, which must stay unchanged meanwhile.
 */
#include "platform/plist/BinaryPropertyListWriter.h"

#include <QtEndian>

#include <cstring>

namespace platform::plist {

namespace {

// Picks the smallest of the widths 1, 2, 4 and 8 that holds the value: 255 takes 1 byte, 256 takes
// 2.
unsigned widthFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

bool isASCII(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The key under which equal scalars are shared.
QByteArray sharingKey(const Value& value)
{
    // The type letter keeps the string "1" apart from the integer 1. It also makes the key of an
    // empty string non-empty, so that an empty key can mean a container.
    QByteArray key(1, char(int(value.type()) + 'a'));
    switch (value.type()) {
    case Value::Type::String: key += value.stringValue().toUtf8(); break;
    case Value::Type::Integer:
        // The suffix separates signed and unsigned integers with the same bits, which
        // writeObject() encodes differently.
        key += QByteArray::number(value.integerValue()) + (value.integerIsUnsigned() ? "u" : "");
        break;
    case Value::Type::Real:
    case Value::Type::Date: {
        const double v = value.realValue();
        // The raw bytes compare exactly, so 0.0 and -0.0 stay two objects.
        key += QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
        break;
    }
    case Value::Type::Boolean: key += value.booleanValue() ? '1' : '0'; break;
    case Value::Type::Data: key += value.dataValue(); break;
    default: return QByteArray();  // containers are never shared
    }
    return key;
}

}  // namespace

QByteArray BinaryPropertyListWriter::dataWithValue(const Value& value)
{
    BinaryPropertyListWriter writer;
    writer.flatten(value);
    writer.m_referenceSize = widthFor(writer.m_objects.size());
    writer.m_out = QByteArrayLiteral("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(writer.m_objects.size());
    for (const Object& object : writer.m_objects) {
        offsets.push_back(quint64(writer.m_out.size()));
        // A null value marks a dictionary key, whose text the entry holds itself.
        if (object.value)
            writer.writeObject(*object.value);
        else
            writer.writeString(object.key);
        for (quint64 reference : object.references)
            writer.writeReference(reference);
    }
    const quint64 tableOffset = quint64(writer.m_out.size());
    // Every object offset is below the table's own, so this width fits them all.
    const unsigned offsetSize = widthFor(tableOffset);
    for (quint64 offset : offsets)
        writer.writeUnsigned(offset, offsetSize);
    // Six zero bytes, two widths and three 8-byte numbers make up the 32-byte trailer.
    writer.m_out.append(6, '\0');
    writer.m_out.append(char(offsetSize));
    writer.m_out.append(char(writer.m_referenceSize));
    writer.writeUnsigned(writer.m_objects.size(), 8);
    // The top object is 0 because flatten() adds the root before anything else.
    writer.writeUnsigned(0, 8);
    writer.writeUnsigned(tableOffset, 8);
    return writer.m_out;
}

quint64 BinaryPropertyListWriter::flattenString(const QString& text)
{
    // Uses the same key as a string value, so a dictionary key and an equal string value become
    // one object.
    const QByteArray key = sharingKey(Value::string(text));
    if (auto it = m_shared.constFind(key); it != m_shared.constEnd())
        return *it;
    m_objects.push_back(Object{nullptr, text, {}});
    m_shared.insert(key, m_objects.size() - 1);
    return m_objects.size() - 1;
}

quint64 BinaryPropertyListWriter::flatten(const Value& value)
{
    const QByteArray key = sharingKey(value);
    if (!key.isEmpty()) {
        if (auto it = m_shared.constFind(key); it != m_shared.constEnd())
            return *it;
        m_objects.push_back(Object{&value, {}, {}});
        m_shared.insert(key, m_objects.size() - 1);
        return m_objects.size() - 1;
    }
    const quint64 index = m_objects.size();
    // The container takes its number before its children take theirs; its references are filled in
    // afterwards.
    m_objects.push_back(Object{&value, {}, {}});
    std::vector<quint64> references;
    if (value.type() == Value::Type::Array) {
        for (const Value& item : value.arrayValue())
            references.push_back(flatten(item));
    } else {
        // Keys first, then values, as the format lays them out; both loops must run in the same
        // order for the pairs to match.
        for (const auto& entry : value.dictionaryValue())
            references.push_back(flattenString(entry.first));
        for (const auto& entry : value.dictionaryValue())
            references.push_back(flatten(entry.second));
    }
    // Looked up again by index, since the recursion may have grown the vector and moved its
    // entries.
    m_objects[index].references = std::move(references);
    return index;
}

void BinaryPropertyListWriter::writeUnsigned(quint64 value, unsigned width)
{
    for (unsigned i = width; i-- > 0;)
        m_out.append(char((value >> (8 * i)) & 0xFF));
}

void BinaryPropertyListWriter::writeReference(quint64 index)
{
    writeUnsigned(index, m_referenceSize);
}

void BinaryPropertyListWriter::writeMarker(quint8 type, quint64 count)
{
    // 15 is the sign for a separate count, so a count of 15 already needs the long form. Type 5
    // with count 20 gives 5F 10 14.
    if (count < 0xF) {
        m_out.append(char((type << 4) | count));
        return;
    }
    m_out.append(char((type << 4) | 0xF));
    const unsigned width = widthFor(count);
    m_out.append(char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3)));
    writeUnsigned(count, width);
}

void BinaryPropertyListWriter::writeString(const QString& text)
{
    if (isASCII(text)) {
        writeMarker(0x5, quint64(text.size()));
        m_out.append(text.toLatin1());
        return;
    }
    // The count is in UTF-16 units, not bytes: a lone U+00E9 becomes 61 00 E9.
    writeMarker(0x6, quint64(text.size()));
    for (QChar c : text)
        writeUnsigned(c.unicode(), 2);
}

void BinaryPropertyListWriter::writeObject(const Value& value)
{
    switch (value.type()) {
    case Value::Type::String: writeString(value.stringValue()); return;
    case Value::Type::Integer: {
        const qint64 v = value.integerValue();
        // Written as 16 bytes with a zero upper half, because 8 bytes would be read back as
        // signed.
        if (value.integerIsUnsigned()) {
            m_out.append(char(0x14));
            writeUnsigned(0, 8);
            writeUnsigned(quint64(v), 8);
        } else if (v < 0) {
            // Negatives take the full 8 bytes, since shorter forms are read as unsigned; -1 is 13
            // and eight FF bytes.
            m_out.append(char(0x13));
            writeUnsigned(quint64(v), 8);
        } else {
            // Only 1, 2 and 4 bytes are read as unsigned; larger values take 8 signed bytes.
            const unsigned width = widthFor(quint64(v));
            m_out.append(char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3)));
            writeUnsigned(quint64(v), width);
        }
        return;
    }
    case Value::Type::Real:
    case Value::Type::Date: {
        m_out.append(char(value.type() == Value::Type::Real ? 0x23 : 0x33));
        const double v = value.realValue();
        quint64 bits = 0;
        std::memcpy(&bits, &v, 8);
        writeUnsigned(bits, 8);
        return;
    }
    case Value::Type::Boolean: m_out.append(char(value.booleanValue() ? 0x09 : 0x08)); return;
    case Value::Type::Data:
        writeMarker(0x4, quint64(value.dataValue().size()));
        m_out.append(value.dataValue());
        return;
    // Containers write only their marker and count here; dataWithValue() adds the references right
    // after.
    case Value::Type::Array: writeMarker(0xA, value.arrayValue().size()); return;
    case Value::Type::Dictionary: writeMarker(0xD, value.dictionaryValue().size()); return;
    }
}

}  // namespace platform::plist
