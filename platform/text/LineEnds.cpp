/*
 * Finds a line and column by walking from the start of the text and stepping over each line end
 * whole, so that CR LF counts once.
 */
#include "platform/text/LineEnds.h"

#include <algorithm>

namespace platform {

LineColumn lineColumnAtLocation(QStringView text, qsizetype location)
{
    location = std::clamp<qsizetype>(location, 0, text.size());
    LineColumn answer;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < location;) {
        const qsizetype end = lineEndLengthAt(text, i);
        if (end == 0) {
            ++i;
            continue;
        }
        // A pair counts once the location lies after its LF.
        if (i + end > location)
            break;
        i += end;
        ++answer.line;
        lineStart = i;
    }
    answer.column = location - lineStart + 1;
    return answer;
}

}  // namespace platform
