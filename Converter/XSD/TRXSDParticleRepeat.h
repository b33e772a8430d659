// A particle with occurrence bounds. Equal (same class, equal annotations) when the children
// and the ranges are equal; never equal to its child.
#pragma once

#include "Converter/XSD/TROccurs.h"
#include "Converter/XSD/TRXSDParticle.h"

class TRXSDParticleRepeat : public TRXSDParticle {
public:
    TRXSDParticleRepeat(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticlePtr child,
                        const TROccurs& occurs);
    static std::shared_ptr<const TRXSDParticleRepeat> particleRepeatWithLocationAnnotationChildOccurs(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticlePtr child, const TROccurs& occurs);

    const TRXSDParticlePtr& child() const { return m_child; }
    const TROccurs& occurs() const { return m_occurs; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRXSDParticleVisitSite& site) const override { site.visit(*this); }

private:
    TRXSDParticlePtr m_child;
    TROccurs m_occurs;
};
