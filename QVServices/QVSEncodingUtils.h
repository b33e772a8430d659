// Turns the bytes of an XML document, DTD or external entity into text: the encoding comes
// from a byte-order mark or the first characters (XML 1.0, appendix F), refined by the
// encoding declaration, else from UTF-16 heuristics. Bytes that state their encoding (a mark,
// a declaration naming a known encoding, or UTF-16/32 first characters) are decoded in it or
// give an error; for the others the found encoding, UTF-8 and windows-1252 are tried in turn.
// A declaration that contradicts the first bytes (UTF-16 named in single-byte text, any name
// in text that starts "<?" in UTF-16 or UTF-32) is not followed: the bytes decide.
// Also reads encoding declarations, converts between IANA
// charset names and encodings, strips an XML declaration and splits pseudo-attributes.
//
// Everything is a class-level function without state, safe on any thread. One instance
// serves as the resource cache's decoder.
#pragma once

#include "QVServices/QVSURLCacheEncodingUtils.h"
#include "platform/Error.h"
#include "platform/StringEncoding.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>

class QVSEncodingUtils : public QVSURLCacheEncodingUtils {
public:
    // The decoded text of `data` (a byte-order mark is not part of it); `encoding` receives
    // the encoding that decoded it. A null string when the bytes cannot be decoded (in their
    // stated encoding, or by any candidate): `error` then holds the reason of the last attempt
    // (the encoding and the offset of the first byte it could not decode) and `encoding` is
    // not written. Empty data gives an empty text in UTF-8.
    static QString stringFromDataEncodingError(const QByteArray& data, platform::StringEncoding* encoding,
                                               platform::Error* error);

    // The encoding that the XML declaration opening `text` names. Without a declaration or an
    // encoding in it, `defaultEncoding` when that is Unicode-family, else UTF-8. A name no
    // encoding answers to gives InvalidStringEncoding.
    static platform::StringEncoding encodingFromXMLDeclarationWithStringDefaultEncoding(
        const QString& text, platform::StringEncoding defaultEncoding);
    // The same for bytes whose declaration is read in `declarationEncoding`: the leading bytes
    // are decoded as far as they are valid in it (at most the first 4,096), so bytes further
    // on that are not valid in it do not hide the declaration.
    static platform::StringEncoding encodingFromXMLDeclarationWithDataDeclarationEncoding(
        const QByteArray& data, platform::StringEncoding declarationEncoding);

    // The pseudo-attributes of a declaration or processing instruction, name to value. A
    // name keeps everything before its "=" (blanks included; the first one of
    // "<?xml version=..." is "<?xml version"); a value runs from one quote character to the
    // next of the same kind, blanks at its start skipped; an empty value is read as "".
    // Scanning stops at the first name that is not followed by a quoted value.
    static QMap<QString, QString> parseAttributes(const QString& text);

    // InvalidStringEncoding for a name no encoding answers to.
    static platform::StringEncoding stringEncodingForCharSetName(const QString& name);
    // Null when the encoding has no IANA name.
    static QString charSetNameForNSStringEncoding(platform::StringEncoding encoding);
    // `text` after its XML declaration ("<?xml" at index 0 up to the first "?>"); otherwise
    // `text` unchanged.
    static QString stringWithoutXMLProlog(const QString& text);

    static std::shared_ptr<QVSEncodingUtils> encodingUtils();

    // The name ICU gives the character set its detection rates best for `data`; null (and a
    // line in the console log) when detection fails.
    static QString charsetForData(const QByteArray& data);

    // The error record of bytes that cannot be decoded in `encoding` from `offset` on.
    static platform::Error decodingError(platform::StringEncoding encoding, qint64 offset);

protected:
    QString decodeData(const QByteArray& data, platform::StringEncoding* encoding,
                       platform::Error* error) const override
    {
        return stringFromDataEncodingError(data, encoding, error);
    }
};
