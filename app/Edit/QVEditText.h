// An edit of character data between markup: the fragment runs from just after the
// previous bracket or entity end to just before the next "<" or "&".
#pragma once

#include "app/Edit/QVEditGeneric.h"

class QVEditText : public QVEditGeneric {
public:
    using QVEditGeneric::QVEditGeneric;
    const char* className() const override { return "QVEditText"; }

protected:
    // A text node that starts before the fragment, or reaches past it (over entity and
    // character references), is re-parsed whole.
    void checkFragmentRangeAgainstExistingNode() override;
};
