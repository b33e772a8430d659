// One step of a document search over a text layer's buffer: the first match in [from, length)
// forwards or the last match in [0, from) backwards, with no wrapping (the window wraps and
// reports). A match lies wholly inside its range.
//
// Plain strings are compared after ICU's simple case folding (when asked), which maps every
// character to one character of the same UTF-16 length, so a match's length is the
// pattern's. The text is folded a window at a time as the scan reaches it and never as a
// whole: a step that finds its match nearby reads little of a long text.
//
// Regular expressions are ICU's, with the multi-line flag (8) and, when asked, the
// case-insensitive flag (2), run over the buffer's chunks through a UText (no whole-text
// copy) with the range as ICU's region; backwards, the last of the matches ICU chains from 0.
// A pattern that starts with a literal is handed to ICU only from where the text first reads
// like it (QVTextSearchRegex.cpp). A match of length 0 counts as no match.
//
// Positions and lengths count UTF-16 code units; {NotFound, 0} is no match. Any thread, one
// buffer per call.
#pragma once

#include "platform/Range.h"

#include <QString>

namespace platform {
class TextBuffer;
}

class QVTextSearch {
public:
    // ICU's flags for the search's regular expressions.
    static constexpr unsigned MultiLineFlag = 8;
    static constexpr unsigned CaseInsensitiveFlag = 2;

    static platform::Range rangeOfString(const QString& string, const platform::TextBuffer& text, quint64 from,
                                         bool backwards, bool caseInsensitive);
    // {NotFound, 0} also for a pattern that does not compile.
    static platform::Range rangeOfRegularExpression(const QString& pattern, const platform::TextBuffer& text,
                                                    quint64 from, bool backwards, bool caseInsensitive);
    static bool isValidRegularExpression(const QString& pattern);

    // `string` with ICU's simple case folding applied to every character (same length).
    static QString foldedString(const QString& string);
};
