// Reads the attributes of a start tag from its source bytes, for their source ranges.
//
// Grammar, lenient where libxml2 has already checked the tag: "<" Name (S Name S? "=" S?
// quoted-value)* S? ("/>" | ">"), where a quoted value runs to the next quote of its kind,
// so ">" and the other quote may stand inside it. White space is space, tab, CR and LF.
#pragma once

#include <QtGlobal>

#include <vector>

namespace platform::libxml {

class StartTagLexer {
public:
    // Byte offsets into the text; `end` is just past the closing quote.
    struct Attribute {
        qint64 nameStart = 0;
        qint64 nameEnd = 0;
        qint64 end = 0;
    };

    // Lexes the tag whose "<" is at `tagStart` in `utf8[0, size)`. Answers the offset just
    // past its ">" (or "/>"), or -1 when the bytes do not form a complete start tag; the
    // attributes read before any failure are left in `attributes` (cleared first).
    static qint64 lex(const char* utf8, qint64 size, qint64 tagStart, std::vector<Attribute>& attributes);
};

}  // namespace platform::libxml
