// An addition of the XML library to the platform document: a document made from a text
// rather than from bytes.
#pragma once

#include "platform/Error.h"
#include "platform/xml/XMLRef.h"

#include <QString>

namespace platform {
class XMLDocument;
}

class QVNSXMLDocument {
public:
    // The platform document parsed from `text` (platform parse options). With
    // `parseEncoding` the text is written in the encoding its own XML declaration names
    // (UTF-8 without one), else in UTF-8, and the bytes are parsed. Null and an error when
    // the text cannot be written in that encoding without loss, or does not parse.
    static platform::XMLRef<platform::XMLDocument> documentWithStringOptionsParseEncodingError(const QString& text,
                                                                                              quint64 options,
                                                                                              bool parseEncoding,
                                                                                              platform::Error* error);
};
