// base64Binary and hexBinary: typical when longer than 128 code units.
#pragma once

#include "Converter/Datatype/TRType.h"

class TRBinaryType : public TRType {
public:
    using TRType::TRType;
    bool isTypical(const QString& value) const override { return value.size() > 128; }
};
