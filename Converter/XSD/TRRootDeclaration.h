// The start of the grammar: a particle (as a rule an element or a choice of elements) that
// the output stage turns into global element declarations. Settable (the transformer stores
// the particle it made). Nothing compares root declarations; isEqual is the base rule.
#pragma once

#include "Converter/XSD/TRXSDAnnotated.h"
#include "Converter/XSD/TRXSDSchemaVisitor.h"

class TRRootDeclaration : public TRXSDAnnotated, public TRTopLevel {
public:
    TRRootDeclaration(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticlePtr particle);
    static std::shared_ptr<TRRootDeclaration> rootDeclarationWithLocationAnnotationParticle(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticlePtr particle);

    void accept(TRXSDSchemaVisitor& visitor) override { visitor.visitRootDeclaration(*this); }

    const TRXSDParticlePtr& particle() const { return m_particle; }
    void setParticle(TRXSDParticlePtr particle) { m_particle = std::move(particle); }

protected:
    bool hasEqualFields(const TRXSDAnnotated&) const override { return true; }

private:
    TRXSDParticlePtr m_particle;
};
