// normalizedString: every string, white space replaced.
#pragma once

#include "Converter/Datatype/TRTokenDatatype.h"

class TRCDATADatatype : public TRTokenDatatype {
public:
    TRCDATADatatype() : TRTokenDatatype(TRWhitespaceMode::Replace) {}
};
