// Maps byte offsets of a UTF-8 text to UTF-16 code-unit indices of the same text.
//
// A parse asks for positions that mostly move forward through the text, with short steps
// back (to the "<" of a tag, the "&" of a reference). The cursor keeps the last answer and
// counts only the bytes between it and the next offset, in either direction, so a whole
// parse costs one pass over the text and no table per byte.
#pragma once

#include <QtGlobal>

namespace platform::libxml {

class CharacterCursor {
public:
    CharacterCursor() = default;
    // `utf8` must be valid UTF-8 (as QString::toUtf8 makes it) and outlive the cursor.
    CharacterCursor(const char* utf8, qint64 size) : m_data(utf8), m_size(size) {}

    // The UTF-16 index of the character that begins at `byteOffset`; offsets are clamped to
    // [0, size]. An offset inside a multi-byte sequence counts as the start of that character.
    // A third of a parse's questions repeat the last offset (one construct ends where the
    // next begins): those are answered inline.
    qint64 utf16Index(qint64 byteOffset) { return byteOffset == m_byte ? m_unit : moveTo(byteOffset); }

    qint64 size() const { return m_size; }

private:
    qint64 moveTo(qint64 byteOffset);
    // UTF-16 units of the bytes in [from, to): one per lead byte, two for a 4-byte lead.
    qint64 unitsBetween(qint64 from, qint64 to) const;

    const char* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_byte = 0;  // the last offset asked for, snapped to a character start
    qint64 m_unit = 0;  // its UTF-16 index
};

}  // namespace platform::libxml
