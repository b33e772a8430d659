// One element of a name.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Inference/TRParticle.h"

// Holds just a name, fixed at construction. The factory makes a new object on each call, so two
// particles for the same name are different pointers.
class TRElementParticle : public TRParticle {
public:
    explicit TRElementParticle(const TRName& name) : m_name(name) {}
    static std::shared_ptr<const TRElementParticle> elementParticleWithName(const TRName& name)
    {
        return std::make_shared<const TRElementParticle>(name);
    }

    const TRName& name() const { return m_name; }

protected:
    void acceptVisitSite(TRParticleVisitSite& site) const override { site.visit(*this); }

private:
    const TRName m_name;
};
