#include "platform/libxml/SourceLines.h"
#include "platform/text/LineEnds.h"

#include <gtest/gtest.h>

using platform::libxml::SourceLines;

// libxml2's (line, column) over one text: lines counted at LF alone, columns in characters;
// the answer is the editor's line of that place, and the place itself.
TEST(SourceLines, MapsLibxmlLinesToTheEditorsLines)
{
    // The editor's lines: "ab", "cd", "ef", "g", "h", "\U0001F600i"; libxml2's: "ab", "cd\ref\u2028g", "h\u0085\U0001F600i".
    const QString text = QStringLiteral("ab\r\ncd\ref") + QChar(0x2028) + QStringLiteral("g\nh") + QChar(0x85)
        + QStringLiteral("\U0001F600i");
    const SourceLines lines(text);
    const struct {
        qint64 line, column;
        qsizetype location;  // -1: no place
        qint64 editorLine;
    } cases[] = {
        {1, 1, 0, 1},   {1, 0, 0, 1},  // no column: the line's start
        {2, 1, 4, 2},  // after CR LF
        {2, 4, 7, 3},  // after the lone CR, which libxml2 does not count
        {2, 7, 10, 4},  // after LS
        {2, 99, 11, 4},  // past the line's end: its end (the LF)
        {3, 2, 13, 5},  // NEL, the end of line 5
        {3, 3, 14, 6},  // after NEL
        {3, 4, 16, 6},  // the emoji is one column
        {4, 1, -1, 4},  // no such line: libxml2's number kept
        {0, 1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        EXPECT_EQ(lines.locationOfLibxmlLineColumn(c.line, c.column), c.location);
        EXPECT_EQ(lines.lineOfLibxmlLineColumn(c.line, c.column), c.editorLine);
        if (c.location >= 0) {
            EXPECT_EQ(platform::lineColumnAtLocation(text, c.location).line, c.editorLine);
        }
    }
    // Between CR and LF: the line the pair ends.
    EXPECT_EQ(lines.lineOfLocation(3), 1);
    EXPECT_EQ(platform::lineColumnAtLocation(text, 3).line, 1);
    EXPECT_EQ(platform::lineColumnAtLocation(text, 3).column, 4);
}
