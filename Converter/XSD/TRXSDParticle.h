// The base of the content models of the XML Schema model: element declarations, element
// wildcards, group references, repetitions and the three compositors. Immutable values
// held as TRXSDParticlePtr (shared freely: one particle may stand in several groups);
// equality and hash as TRXSDAnnotated (exact class).
#pragma once

#include "Converter/XSD/TRXSDAnnotated.h"
#include "Converter/XSD/TRXSDParticleVisitor.h"

class TRXSDParticle : public TRXSDAnnotated {
public:
    // Calls the one visit of `visitor` that matches the particle's class and answers its
    // result unchanged.
    template <typename R>
    R accept(TRXSDParticleVisitor<R>& visitor) const
    {
        TRXSDParticleVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    using TRXSDAnnotated::TRXSDAnnotated;
    // Each concrete class calls site.visit(*this).
    virtual void acceptVisitSite(TRXSDParticleVisitSite& site) const = 0;
};
