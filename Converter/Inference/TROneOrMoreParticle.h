// The child, one or more times.
#pragma once

#include "Converter/Inference/TRParticle.h"

class TROneOrMoreParticle : public TRParticle {
public:
    explicit TROneOrMoreParticle(TRParticlePtr child) : m_child(std::move(child)) {}

    ~TROneOrMoreParticle() override;

    const TRParticlePtr& child() const { return m_child; }

protected:
    void acceptVisitSite(TRParticleVisitSite& site) const override { site.visit(*this); }
    void takeChildren(std::vector<TRParticlePtr>& pending) const override { pending.push_back(std::move(m_child)); }

private:
    // Never changed, except emptied by the tear-down (see TRParticle::releaseAll).
    mutable TRParticlePtr m_child;
};
