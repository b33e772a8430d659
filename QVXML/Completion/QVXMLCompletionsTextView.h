// The completion state that the completion engine reads and sets on the text view it
// completes in: the range of the typed prefix that filters the items, the range an item
// replaces, the range the previous preview replaced, and the text as it stood before the
// preview (none when nothing is being previewed). The text view implements it.
//
// Ranges count UTF-16 code units of the view's text; {NotFound, 0} means none.
// Threads: the main thread.
#pragma once

#include "platform/AttributedString.h"
#include "platform/Range.h"

#include <optional>

class QVXMLCompletionsTextView {
public:
    virtual ~QVXMLCompletionsTextView() = default;

    virtual platform::Range completionFilterRange() const = 0;
    virtual void setCompletionFilterRange(platform::Range range) = 0;
    virtual platform::Range completionReplacementRange() const = 0;
    virtual void setCompletionReplacementRange(platform::Range range) = 0;
    virtual platform::Range completionPreviousReplacementRange() const = 0;
    virtual void setCompletionPreviousReplacementRange(platform::Range range) = 0;
    virtual const std::optional<platform::AttributedString>& completionOriginalAttributedString() const = 0;
    virtual void setCompletionOriginalAttributedString(std::optional<platform::AttributedString> text) = 0;
};
