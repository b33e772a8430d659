// Counts element references in particles: a name met a second time (in the start particle
// and all content models together) becomes multiply referenced.
//
// Walks with a stack of its own (particles nest as deep as a content model is long), the
// first child before the second, so the names are met in document-like order.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/Inference/TRParticle.h"

class ReferenceFinder {
public:
    // `multiplyReferenced` receives each name met twice; it must outlive the finder.
    explicit ReferenceFinder(TROrderedSet<TRName>& multiplyReferenced) : m_multiplyReferenced(multiplyReferenced) {}

    void visit(const TRParticle& particle);

private:
    TROrderedSet<TRName>& m_multiplyReferenced;
    TROrderedSet<TRName> m_referencedElementNames;
};
