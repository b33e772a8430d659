// A reference to a named model group (a TRGroupDefinition of the conversion's shared group
// map). Equal (same class, equal annotations) when the names are equal; never equal to the
// group's particle.
#pragma once

#include "Converter/XSD/TRXSDParticle.h"

#include <QString>

class TRGroupRef : public TRXSDParticle {
public:
    TRGroupRef(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name);
    static std::shared_ptr<const TRGroupRef> groupRefWithLocationAnnotationName(TRSourceLocationPtr location,
                                                                                TRAnnotationPtr annotation,
                                                                                const QString& name);

    // The group definition's name (unqualified).
    const QString& name() const { return m_name; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRXSDParticleVisitSite& site) const override { site.visit(*this); }

private:
    QString m_name;
};
