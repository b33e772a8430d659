// A local element declaration: a name and a complex type. Also a TRStructure (the output
// stage may move it to the schema document of its namespace).
//
// Equal (same class, equal annotations) when the names and the complex types are equal.
// Note that a not-allowed complex type equals only itself, so two elements of one name with
// not-allowed content are equal only when they share one type object.
#pragma once

#include "Converter/XSD/TRStructure.h"
#include "Converter/XSD/TRXSDParticle.h"

class TRElement : public TRXSDParticle, public TRStructure {
public:
    // `complexType` is never absent for a built element (a TRComplexTypeNotAllowedContent
    // stands for content that is not allowed); a null one counts as absent everywhere.
    TRElement(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRName& name,
              TRComplexTypePtr complexType);
    static std::shared_ptr<const TRElement> elementWithLocationAnnotationNameComplexType(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRName& name, TRComplexTypePtr complexType);

    const TRName& name() const override { return m_name; }
    const TRComplexTypePtr& complexType() const { return m_complexType; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRXSDParticleVisitSite& site) const override { site.visit(*this); }
    void acceptStructureVisitSite(TRStructureVisitSite& site) const override { site.visit(*this); }

private:
    TRName m_name;
    TRComplexTypePtr m_complexType;
};
