/*
 * Makes choice groups, leaving the member list, its hash and its comparison to the group base.
 */
#include "Converter/XSD/TRXSDParticleChoice.h"

#include "Converter/XSD/TRXSDHash.h"

// The class name seeds the hash, so a choice and a sequence over the same children start from
// different values, in keeping with their never being equal.
TRXSDParticleChoice::TRXSDParticleChoice(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children)
    : TRXSDParticleGroup(std::move(location), std::move(annotation), std::move(children), TRXSDClassHash("TRXSDParticleChoice"))
{
}

std::shared_ptr<const TRXSDParticleChoice> TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleList children)
{
    // The vector becomes an immutable shared list here, and the overload below then does the
    // construction.
    return particleChoiceWithLocationAnnotationChildren(std::move(location), std::move(annotation),
        std::make_shared<const TRXSDParticleList>(std::move(children)));
}

std::shared_ptr<const TRXSDParticleChoice> TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children)
{
    return std::make_shared<const TRXSDParticleChoice>(std::move(location), std::move(annotation), std::move(children));
}
