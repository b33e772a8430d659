// An inferred content model: a small immutable tree whose leaves are element names,
// character data and the empty content, and whose inner nodes are choices, sequences and
// one-or-more repetitions. There is no optional particle: a choice whose second child is
// the empty particle says "optional".
//
// Particles never change after construction and compare by identity; children are shared
// (std::shared_ptr<const TRParticle>) and never null. Immutable, so a finished tree may be
// read from any thread.
#pragma once

#include "Converter/Inference/TRParticleVisitor.h"

#include <memory>
#include <vector>

class TRParticle;
using TRParticlePtr = std::shared_ptr<const TRParticle>;

class TRParticle {
public:
    virtual ~TRParticle() = default;
    TRParticle(const TRParticle&) = delete;
    TRParticle& operator=(const TRParticle&) = delete;

    // Calls the one visit of `visitor` that matches the particle's class and answers its
    // result.
    template <typename R>
    R accept(TRParticleVisitor<R>& visitor) const
    {
        TRParticleVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    TRParticle() = default;
    // Each concrete class calls site.visit(*this).
    virtual void acceptVisitSite(TRParticleVisitSite& site) const = 0;

    // Tearing down without recursion: content models of thousands of alternatives nest as
    // deep as they are long, and shared_ptr would free them one stack frame per level. A
    // particle with children hands them to releaseAll from its destructor; releaseAll takes
    // the children of every particle it holds the last reference to before freeing it.
    static void releaseAll(std::vector<TRParticlePtr>& pending);
    // Moves the children out, into `pending` (only while the last reference is dropped).
    virtual void takeChildren(std::vector<TRParticlePtr>&) const {}
};
