// token: every string, white space collapsed. The base of string, normalizedString and the
// name-like types.
#pragma once

#include "Converter/Datatype/TRDatatypeBase.h"

class TRTokenDatatype : public TRDatatypeBase {
public:
    TRTokenDatatype() : TRDatatypeBase(TRWhitespaceMode::Collapse) {}

    bool lexicallyAllowsValue(const QString&) const override { return true; }
    QString getValueInValidationContext(const QString& value, const TRValidationContext*) const override
    {
        return value;
    }
    bool alwaysValid() const override { return true; }
    // The number of characters; a surrogate pair counts once.
    virtual qsizetype lengthForValue(const QString& value) const;

protected:
    explicit TRTokenDatatype(TRWhitespaceMode whitespace) : TRDatatypeBase(whitespace) {}
};
