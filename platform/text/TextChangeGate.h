// The question a text view answers before any change of its text: the veto and the place
// where the change's undo is registered. Asked by the change point (TextChangePoint) with the
// ranges of the model text as it still is and the strings that are to replace them.
#pragma once

#include "platform/Range.h"

#include <QStringList>
#include <vector>

namespace platform {

class TextChangeGate {
public:
    virtual ~TextChangeGate() = default;

    // Whether `ranges` (model units, text before the change) may be replaced by `strings`
    // (one per range). Nothing has changed yet; answering false leaves everything as it is.
    virtual bool shouldChangeTextInRangesReplacementStrings(const std::vector<Range>& ranges,
                                                            const QStringList& strings) = 0;
    // Whether `span` (text before the change) may become a text of `newLength` code units
    // through a bulk change of many ranges inside it (TextChangePoint::changeTextInRangesInBulk).
    virtual bool shouldChangeTextInSpanToLength(Range span, quint64 newLength) = 0;
    // The change has been made and processed.
    virtual void didChangeText() {}
};

}  // namespace platform
