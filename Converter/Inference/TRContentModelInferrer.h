// Content-model inference for one element name: from the child-name sequences of every
// occurrence of the element, one particle that accepts all of them and generalises.
//
// Calling order: addElement() for each child of an occurrence in document order, then
// endSequence() once when the occurrence ends (an occurrence without children is one
// endSequence() alone). inferContentModel() may run whenever no occurrence is open, and
// again later; recording may go on after it.
//
// One inferrer, one thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Inference/TRParticle.h"

#include <memory>
#include <vector>

class TRContentModelInferrer {
public:
    virtual ~TRContentModelInferrer() = default;

    // A new inferrer (the one implementation).
    static std::unique_ptr<TRContentModelInferrer> contentModelInferrer();

    // The next child of the occurrence under way.
    virtual void addElement(const TRName& name) = 0;
    // Ends the occurrence under way; after a nested one, the enclosing occurrence goes on
    // where it was.
    virtual void endSequence() = 0;
    // An occurrence starts while another of the same element is still open (an element inside
    // itself, at any depth): it records its own children from the start, and the open one's
    // place is kept until this one's endSequence().
    virtual void beginNestedSequence() = 0;
    // The particle, or null on an illegal state (nothing recorded; an occurrence still open),
    // which is logged. Leaves the recording unchanged.
    virtual TRParticlePtr inferContentModel() = 0;
    // Every child name recorded, in the order first seen.
    virtual std::vector<TRName> elementNames() const = 0;

protected:
    TRContentModelInferrer() = default;
};
