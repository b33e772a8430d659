// An element wildcard (`any`). Equal (same class, equal annotations) when the wildcards are
// equal.
#pragma once

#include "Converter/XSD/TRXSDParticle.h"

class TRWildcardElement : public TRXSDParticle {
public:
    TRWildcardElement(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRWildcardPtr wildcard);
    static std::shared_ptr<const TRWildcardElement> wildcardElementWithLocationAnnotationWildcard(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRWildcardPtr wildcard);

    const TRWildcardPtr& wildcard() const { return m_wildcard; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRXSDParticleVisitSite& site) const override { site.visit(*this); }

private:
    TRWildcardPtr m_wildcard;
};
