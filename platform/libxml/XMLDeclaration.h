// Our own reading of the XML (or text) declaration at the start of a document.
//
// The parser runs with XML_PARSE_IGNORE_ENC over UTF-8, so libxml2 never records the
// declared encoding; this scan keeps it, so that a document is saved in the encoding it
// names and not silently in UTF-8.
#pragma once

#include <QString>

namespace platform::libxml {

struct XMLDeclaration {
    bool present = false;  // the text begins with "<?xml" and white space, closed by "?>"
    QString version;       // the pseudo-attribute values as written; empty when absent
    QString encoding;
    QString standalone;
    qint64 end = 0;        // UTF-16 index just past "?>", 0 when not present

    // Reads the declaration at the very start of `text`. Pseudo-attributes are name = quoted
    // value in either quote; reading stops at the first thing that is not one.
    static XMLDeclaration scan(const QString& text);
};

}  // namespace platform::libxml
