/*
 * Looks through references, repeats and choices until a sequence answers yes; a null child counts
 * as no, and the first yes ends a choice.
 */
#include "Converter/Transform/TRSequenceDetector.h"

#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRXSDModel.h"

bool TRSequenceDetector::visitGroupRef(const TRGroupRef& groupRef)
{
    const TRXSDParticlePtr particle = m_transformer.enterGroup(groupRef.name());
    if (!particle)
        return false;
    const bool found = particle->accept(*this);
    // Must follow each successful enterGroup, or the name stays marked and later lookups answer
    // no.
    m_transformer.leaveGroup(groupRef.name());
    return found;
}

bool TRSequenceDetector::visitRepeat(const TRXSDParticleRepeat& repeat)
{
    return repeat.child() && repeat.child()->accept(*this);
}

bool TRSequenceDetector::visitChoice(const TRXSDParticleChoice& choice)
{
    for (const TRXSDParticlePtr& member : choice.children()) {
        if (member && member->accept(*this))
            return true;
    }
    return false;
}
