// The one line rule of every text the editor shows and every problem it reports: CR, LF,
// CR LF, NEL (U+0085), LS (U+2028) and PS (U+2029) each end a line, the pair CR LF one line.
// Lines and columns are 1-based; a column counts UTF-16 code units from its line's start; a
// location between the CR and the LF of a pair belongs to the line the pair ends.
//
// XML 1.0 ends lines at CR and LF only: NEL, LS and PS are content there, so a text is never
// rewritten to fit this rule; libxml2's LF-only numbers are mapped to it (platform/libxml/SourceLines.h).
#pragma once

#include <QStringView>

namespace platform {

// Every code unit that ends a line, alone or (CR) as the first of a pair.
inline constexpr QStringView LineEndCharacters = u"\r\n\u0085\u2028\u2029";

constexpr bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The length of the line end that starts at `index` of `text`: 2 for CR LF, 1 for any other
// line end, 0 when `index` holds none (or lies outside the text).
constexpr qsizetype lineEndLengthAt(QStringView text, qsizetype index)
{
    if (index < 0 || index >= text.size() || !isLineEnd(text[index].unicode()))
        return 0;
    return text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n' ? 2 : 1;
}

struct LineColumn {
    qint64 line = 1;
    qint64 column = 1;
};

// Line and column of `location` (clamped to 0...size), counted from the start: O(location).
LineColumn lineColumnAtLocation(QStringView text, qsizetype location);

}  // namespace platform
