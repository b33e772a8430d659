/*
 * Walks the members of an all group recursively and turns nested structure into choices. Group
 * references are inlined between the transformer's enterGroup and leaveGroup, which must stay
 * paired around the walk of the particle.
 */
#include "Converter/Transform/TRAllBodyTransformer.h"

#include "Converter/Transform/TRSequenceDetector.h"
#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRXSDModel.h"

TRXSDParticlePtr TRAllBodyTransformer::visitGroupRef(const TRGroupRef& groupRef)
{
    TRSequenceDetector detector(m_transformer);
    if (!groupRef.accept(detector))
        return TRXSDShared(groupRef);
    const TRXSDParticlePtr particle = m_transformer.enterGroup(groupRef.name());
    // Without a particle there is nothing to walk, and this return skips leaveGroup.
    if (!particle)
        return TRXSDShared(groupRef);
    TRXSDParticlePtr rewritten = particle->accept(*this);
    m_transformer.leaveGroup(groupRef.name());
    return rewritten;
}

TRXSDParticlePtr TRAllBodyTransformer::visitSequence(const TRXSDParticleSequence& sequence)
{
    return TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(
        sequence.location(), sequence.annotation(), transformParticleList(sequence.childrenList()));
}

TRXSDParticlePtr TRAllBodyTransformer::visitRepeat(const TRXSDParticleRepeat& repeat)
{
    // The repeat's bounds are lost here; a repeat directly inside another is unwrapped in turn.
    return transformParticle(repeat.child());
}

TRXSDParticlePtr TRAllBodyTransformer::visitElement(const TRElement& element)
{
    return m_transformer.visitElement(element);
}
