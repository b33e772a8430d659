// A restriction to at most `scale` digits after the decimal point.
#pragma once

#include "Converter/Datatype/TRValueRestrictDatatype.h"

class TRScaleRestrictDatatype : public TRValueRestrictDatatype {
public:
    TRScaleRestrictDatatype(std::shared_ptr<const TRDatatypeBase> base, quint64 scale)
        : TRValueRestrictDatatype(std::move(base)), m_scale(scale) {}

    quint64 scale() const { return m_scale; }
    // No "." or at most `scale` characters after the first ".".
    bool satisfiesRestriction(const QString& value) const override
    {
        const qsizetype point = value.indexOf(u'.');
        return point < 0 || quint64(value.size() - point - 1) <= m_scale;
    }

private:
    const quint64 m_scale;
};
