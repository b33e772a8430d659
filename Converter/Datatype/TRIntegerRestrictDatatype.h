// integer: decimal with scale 0 whose last character is not ".": an optional sign and one
// or more ASCII digits.
#pragma once

#include "Converter/Datatype/TRScaleRestrictDatatype.h"

class TRIntegerRestrictDatatype : public TRScaleRestrictDatatype {
public:
    explicit TRIntegerRestrictDatatype(std::shared_ptr<const TRDatatypeBase> decimal)
        : TRScaleRestrictDatatype(std::move(decimal), 0) {}

    bool lexicallyAllowsValue(const QString& value) const override
    {
        return TRScaleRestrictDatatype::lexicallyAllowsValue(value) && !value.endsWith(u'.');
    }
};
