// NMTOKEN: an XML name token (TRNaming::isNMToken), white space collapsed.
#pragma once

#include "Converter/Datatype/TRNaming.h"
#include "Converter/Datatype/TRTokenDatatype.h"

class TRNMTokenDatatype : public TRTokenDatatype {
public:
    bool lexicallyAllowsValue(const QString& value) const override { return TRNaming::isNMToken(value); }
    bool alwaysValid() const override { return false; }
    // UTF-16 code units.
    qsizetype lengthForValue(const QString& value) const override { return value.size(); }
};
