// A component that holds further components (divs and includes).
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

class TRContainer {
public:
    virtual ~TRContainer() = default;
    // The contained components, in order.
    virtual TRComponentList& components() = 0;
};
