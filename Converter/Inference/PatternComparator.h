// The order of the members of an inferred choice: text first, then references by define
// name, then element patterns by name (namespace URI, then local name), then everything else.
// Patterns of another class, or of one class without an order, compare equal; callers sort
// with std::stable_sort, so such members keep the order they came in.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Pattern/TRPatternForward.h"

class PatternComparator {
public:
    // 0 text, 1 ref, 2 element, 3 any other class (by exact class: a subclass is "other").
    static int classIndex(const TRPattern& pattern);
    // The name of an element pattern's single-name class; the empty name for anything else.
    static TRName extractElementName(const TRPattern& pattern);
    // Negative when `a` sorts first, 0 when equal, positive when `b` does.
    static int comparePatternToPattern(const TRPattern& a, const TRPattern& b);
};
