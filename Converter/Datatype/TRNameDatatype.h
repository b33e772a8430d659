// Name: an XML name (TRNaming::isName), white space collapsed.
#pragma once

#include "Converter/Datatype/TRNaming.h"
#include "Converter/Datatype/TRTokenDatatype.h"

class TRNameDatatype : public TRTokenDatatype {
public:
    TRNameDatatype() = default;

    bool lexicallyAllowsValue(const QString& value) const override { return TRNaming::isName(value); }
    bool alwaysValid() const override { return false; }
    // UTF-16 code units.
    qsizetype lengthForValue(const QString& value) const override { return value.size(); }
};
