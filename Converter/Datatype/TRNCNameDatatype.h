// NCName: an XML name without ":" (TRNaming::isNCName), white space collapsed.
#pragma once

#include "Converter/Datatype/TRNameDatatype.h"

class TRNCNameDatatype : public TRNameDatatype {
public:
    bool lexicallyAllowsValue(const QString& value) const override { return TRNaming::isNCName(value); }
};
