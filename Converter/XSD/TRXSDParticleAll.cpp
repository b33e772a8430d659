/*
 * Builds the all compositor, adding to its group base only a class-specific hash seed and two ways
 * to pass the children.
 */
#include "Converter/XSD/TRXSDParticleAll.h"

#include "Converter/XSD/TRXSDHash.h"

TRXSDParticleAll::TRXSDParticleAll(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children)
    : TRXSDParticleGroup(std::move(location), std::move(annotation), std::move(children), TRXSDClassHash("TRXSDParticleAll"))
{
}

std::shared_ptr<const TRXSDParticleAll> TRXSDParticleAll::particleAllWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleList children)
{
    // Wrapping the vector makes the argument a list pointer, which selects the overload below, so
    // this call does not recurse.
    return particleAllWithLocationAnnotationChildren(std::move(location), std::move(annotation),
        std::make_shared<const TRXSDParticleList>(std::move(children)));
}

std::shared_ptr<const TRXSDParticleAll> TRXSDParticleAll::particleAllWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children)
{
    // A null list is allowed here, because the group base replaces it with an empty one.
    return std::make_shared<const TRXSDParticleAll>(std::move(location), std::move(annotation), std::move(children));
}
