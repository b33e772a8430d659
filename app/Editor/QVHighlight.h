// One timed highlight of the text view (a flash): the range it covers and the background
// colour that range had before, if any. The highlight is shown as an extra selection whose
// cursor follows edits of the view's document, so removing it when the timer fires restores
// what was drawn there before, wherever the text has moved meanwhile.
//
// Main thread only.
#pragma once

#include "platform/Colour.h"
#include "platform/Range.h"

#include <QTextCursor>

#include <optional>

struct QVHighlight {
    QVHighlight(platform::Range range, std::optional<platform::Colour> originalColour)
        : range(range), originalColour(std::move(originalColour))
    {}
    QVHighlight(quint64 location, std::optional<platform::Colour> originalColour)
        : QVHighlight(platform::Range{location, 1}, std::move(originalColour))
    {}

    platform::Range range;  // model units, when the flash began
    std::optional<platform::Colour> originalColour;
    QTextCursor cursor;  // view units: the extra selection shown
};
