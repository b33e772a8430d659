// A reference to a named attribute group (a TRAttributeGroupDefinition of the conversion's
// shared attribute-group map). Equal (same class, equal annotations) when the names are equal.
#pragma once

#include "Converter/XSD/TRAttributeUse.h"

#include <QString>

class TRAttributeGroupRef : public TRAttributeUse {
public:
    TRAttributeGroupRef(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name);
    static std::shared_ptr<const TRAttributeGroupRef> attributeGroupRefWithLocationAnnotationName(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name);

    const QString& name() const { return m_name; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRAttributeUseVisitSite& site) const override { site.visit(*this); }

private:
    QString m_name;
};
