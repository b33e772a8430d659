// A restriction that tests the value: a value the restriction refuses has no value, so it
// is not allowed.
#pragma once

#include "Converter/Datatype/TRRestrictDatatype.h"

class TRValueRestrictDatatype : public TRRestrictDatatype {
public:
    bool allowsValueInValidationContext(const QString& value, const TRValidationContext* context) const override
    {
        return !getValueInValidationContext(value, context).isNull();
    }
    // The base's value when the restriction accepts it, else null.
    QString getValueInValidationContext(const QString& value, const TRValidationContext* context) const override
    {
        const QString baseValue = TRRestrictDatatype::getValueInValidationContext(value, context);
        return !baseValue.isNull() && satisfiesRestriction(baseValue) ? baseValue : QString();
    }
    virtual bool satisfiesRestriction(const QString& value) const = 0;

protected:
    using TRRestrictDatatype::TRRestrictDatatype;
};
