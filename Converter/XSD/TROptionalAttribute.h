// An attribute that may be left out, with the value it then takes (may be absent). Answers
// the name and type of its attribute. Equal (same class, equal annotations) when the
// attributes are equal and the default values are equal (two absent ones included); never
// equal to the attribute it wraps.
#pragma once

#include "Converter/XSD/TRSingleAttributeUse.h"

class TROptionalAttribute : public TRSingleAttributeUse {
public:
    // `attribute` is never null for a built use.
    TROptionalAttribute(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributePtr attribute,
                        const QString& defaultValue);
    static std::shared_ptr<const TROptionalAttribute> optionalAttributeWithLocationAnnotationAttributeDefaultValue(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributePtr attribute,
        const QString& defaultValue);

    const TRAttributePtr& attribute() const { return m_attribute; }
    const TRName& name() const override;
    const TRSimpleTypePtr& type() const override;
    bool optional() const override { return true; }
    QString defaultValue() const override { return m_defaultValue; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRAttributeUseVisitSite& site) const override { site.visit(*this); }

private:
    TRAttributePtr m_attribute;
    QString m_defaultValue;
};
