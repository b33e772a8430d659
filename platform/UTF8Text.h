// Text from UTF-8 bytes with every character kept.
//
// QString::fromUtf8 takes a leading U+FEFF for a byte-order mark and drops it. In the text
// of a document that has been decoded (its own mark went with the file's first bytes), and in
// every string libxml2 hands over, U+FEFF is a character (ZERO WIDTH NO-BREAK SPACE) that
// belongs to the text: `<e>&#xFEFF;z</e>` holds two characters.
//
// Invalid sequences become U+FFFD, as with QString::fromUtf8. Thread-safe.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

QString stringFromUTF8(QByteArrayView bytes);
inline QString stringFromUTF8(const QByteArray& bytes)
{
    return stringFromUTF8(QByteArrayView(bytes));
}
// Null for a null pointer; `text` is NUL-terminated.
QString stringFromUTF8(const char* text);
inline QString stringFromUTF8(const unsigned char* text)
{
    return stringFromUTF8(reinterpret_cast<const char*>(text));
}

}  // namespace platform
