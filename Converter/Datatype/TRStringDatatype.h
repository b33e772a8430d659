// string: every string, white space preserved.
#pragma once

#include "Converter/Datatype/TRTokenDatatype.h"

class TRStringDatatype : public TRTokenDatatype {
public:
    TRStringDatatype() : TRTokenDatatype(TRWhitespaceMode::Preserve) {}
};
