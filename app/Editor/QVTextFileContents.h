// The text of a file as the editor holds it, and the bytes it is written back as: the decoded
// text (line ends, NUL and every other character as they were), the encoding that decoded
// it, and the byte-order mark the file began with, which is not part of the text but is
// written back with it. Reading then writing unchanged text gives the same bytes.
//
// Threads: any; plain values.
#pragma once

#include "platform/Error.h"
#include "platform/StringEncoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

class QVTextFileContents {
public:
    // Decodes `data` as XML text (QVSEncodingUtils); none with the error when it cannot.
    static std::optional<QVTextFileContents> contentsWithData(const QByteArray& data, platform::Error* error);

    // `text` in this encoding, after this byte-order mark; a null array with an error (code
    // 517, "file write inapplicable string encoding") when a character has no form in it.
    QByteArray dataWithText(const QString& text, platform::Error* error) const;
    // The same bytes written to `device` slice by slice (never held whole). False with error
    // 517 as above, or with error 512 of the Cocoa domain (the device's reason) when a write
    // fails; what was written before then is the caller's to discard.
    bool writeTextToDevice(const QString& text, QIODevice& device, platform::Error* error) const;

    QString text;
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    QByteArray byteOrderMark;  // empty when the file had none
};
