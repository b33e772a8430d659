// One attribute, required (TRAttribute) or optional (TROptionalAttribute). Callers treat the
// two alike through these four questions.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/XSD/TRAttributeUse.h"

#include <QString>

class TRSingleAttributeUse : public TRAttributeUse {
public:
    virtual const TRName& name() const = 0;
    // Null when the value is plain text (no simple type restricts it).
    virtual const TRSimpleTypePtr& type() const = 0;
    // Whether the attribute may be left out.
    virtual bool optional() const = 0;
    // The value taken when the attribute is left out; null (absent) unless optional.
    virtual QString defaultValue() const { return QString(); }

protected:
    using TRAttributeUse::TRAttributeUse;
};
