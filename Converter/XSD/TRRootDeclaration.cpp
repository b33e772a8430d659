/*
 * Builds the schema's starting declaration around one particle.
 */
#include "Converter/XSD/TRRootDeclaration.h"

#include "Converter/XSD/TRXSDHash.h"

// The particle may be null here or replaced later through setParticle, so it is kept out of the
// hash, which is combined only at construction.
TRRootDeclaration::TRRootDeclaration(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                     TRXSDParticlePtr particle)
    : TRXSDAnnotated(std::move(location), std::move(annotation), TRXSDClassHash("TRRootDeclaration")),
      m_particle(std::move(particle))
{
}

std::shared_ptr<TRRootDeclaration> TRRootDeclaration::rootDeclarationWithLocationAnnotationParticle(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticlePtr particle)
{
    return std::make_shared<TRRootDeclaration>(std::move(location), std::move(annotation), std::move(particle));
}
