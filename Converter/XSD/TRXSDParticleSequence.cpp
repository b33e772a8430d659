/*
 * Makes sequence groups from either a fresh vector or a list that already exists, with storage,
 * hashing and comparison done by the group base.
 */
#include "Converter/XSD/TRXSDParticleSequence.h"

#include "Converter/XSD/TRXSDHash.h"

TRXSDParticleSequence::TRXSDParticleSequence(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children)
    : TRXSDParticleGroup(std::move(location), std::move(annotation), std::move(children), TRXSDClassHash("TRXSDParticleSequence"))
{
}

std::shared_ptr<const TRXSDParticleSequence> TRXSDParticleSequence::particleSequenceWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleList children)
{
    // Moves the vector into a new shared list, then goes through the overload below so that both
    // routes construct alike.
    return particleSequenceWithLocationAnnotationChildren(std::move(location), std::move(annotation),
        std::make_shared<const TRXSDParticleList>(std::move(children)));
}

std::shared_ptr<const TRXSDParticleSequence> TRXSDParticleSequence::particleSequenceWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children)
{
    // Passing another group's childrenList() makes both groups hold the same list, so comparing
    // the two list pointers still answers "unchanged".
    return std::make_shared<const TRXSDParticleSequence>(std::move(location), std::move(annotation), std::move(children));
}
