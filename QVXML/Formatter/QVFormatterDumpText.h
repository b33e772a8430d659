// Collects the bytes of a formatted dump as text. A dump in UTF-8 (or without a declared
// encoding, which is written as UTF-8) is decoded piece by piece as it comes, into one
// buffer sized up front; any other encoding is kept as bytes and decoded at the end in the
// encoding the dump wrote. The bytes are not read for their declaration: in some encodings
// (UTF-7) the declaration itself is encoded, and detection would take the bytes for text. Only
// an encoding this system has no name for is left to detection.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <libxml/xmlstring.h>

class QVFormatterDumpText {
public:
    // `encoding`: the document's (null: none declared); `expectedLength`: a guess at the
    // text's length in UTF-16 units, 0 for none.
    QVFormatterDumpText(const xmlChar* encoding, qsizetype expectedLength);

    // Always true: the dump goes on, and take() tells a failure.
    bool append(const char* bytes, int length);
    // The text; null (and a log line) when the bytes do not decode, or there were none.
    QString take();

private:
    bool m_utf8;
    QStringDecoder m_decoder;
    QString m_text;
    qsizetype m_length = 0;  // UTF-16 units of m_text in use
    QByteArray m_bytes;
    QString m_encodingName;  // the document's, when not UTF-8
};
