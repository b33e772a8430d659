// A required attribute: a name and an optional simple type. Also a TRStructure.
// Equal (same class, equal annotations) when the names are equal and the types are equal
// (two absent types are equal; an absent one never equals a present one).
#pragma once

#include "Converter/XSD/TRSingleAttributeUse.h"
#include "Converter/XSD/TRStructure.h"

class TRAttribute : public TRSingleAttributeUse, public TRStructure {
public:
    TRAttribute(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRName& name, TRSimpleTypePtr type);
    static TRAttributePtr attributeWithLocationAnnotationNameType(TRSourceLocationPtr location,
                                                                  TRAnnotationPtr annotation, const TRName& name,
                                                                  TRSimpleTypePtr type);

    const TRName& name() const override { return m_name; }
    const TRSimpleTypePtr& type() const override { return m_type; }
    bool optional() const override { return false; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRAttributeUseVisitSite& site) const override { site.visit(*this); }
    void acceptStructureVisitSite(TRStructureVisitSite& site) const override { site.visit(*this); }

private:
    TRName m_name;
    TRSimpleTypePtr m_type;
};
