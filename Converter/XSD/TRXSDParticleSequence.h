// A compositor written as `sequence`: members in order.
#pragma once

#include "Converter/XSD/TRXSDParticleGroup.h"

class TRXSDParticleSequence : public TRXSDParticleGroup {
public:
    TRXSDParticleSequence(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children);
    // Stores the list given (the caller's vector is moved in, so later changes do not show).
    static std::shared_ptr<const TRXSDParticleSequence> particleSequenceWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleList children);
    // Shares an existing immutable list.
    static std::shared_ptr<const TRXSDParticleSequence> particleSequenceWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children);

protected:
    void acceptVisitSite(TRXSDParticleVisitSite& site) const override { site.visit(*this); }
};
