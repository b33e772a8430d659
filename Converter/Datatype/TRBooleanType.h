// boolean: typical when the value, trimmed of white space and line ends, is "true" or
// "false".
#pragma once

#include "Converter/Datatype/TRType.h"

class TRBooleanType : public TRType {
public:
    using TRType::TRType;
    bool isTypical(const QString& value) const override
    {
        const QString trimmed = value.trimmed();
        return trimmed == u"true" || trimmed == u"false";
    }
};
