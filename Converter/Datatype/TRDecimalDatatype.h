// decimal: an optional sign, then ASCII digits with at most one "." and at least one digit
// (the point may stand first or last: ".5", "-1."); no exponent. White space collapsed.
// Values compare and hash as numbers ("1.50" matches "01.5").
#pragma once

#include "Converter/Datatype/TRDatatypeBase.h"

class TRDecimalDatatype : public TRDatatypeBase, public TROrderRelation {
public:
    TRDecimalDatatype() : TRDatatypeBase(TRWhitespaceMode::Collapse) {}

    bool lexicallyAllowsValue(const QString& value) const override;
    QString getValueInValidationContext(const QString& value, const TRValidationContext*) const override
    {
        return value;
    }
    const TROrderRelation* orderRelation() const override { return this; }
    // Numeric order and equality; a string that is no decimal is less than none and equal
    // to none.
    bool objectIsLessThanObject(const QString& a, const QString& b) const override;
    bool valueMatchesValue(const QString& a, const QString& b) const override;
    // The hash of the number, so that equal numbers hash alike.
    std::size_t hashForValue(const QString& value) const override;
};
