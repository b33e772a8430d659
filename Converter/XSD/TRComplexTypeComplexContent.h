// Element content: attribute uses, a content particle (absent for empty content) and the
// mixed flag. Equal to another complex content (or an extension of one) with equal
// particles, attribute uses and mixed flags; the mixed flag does not enter the hash.
#pragma once

#include "Converter/XSD/TRComplexTypeAllowedContent.h"

class TRComplexTypeComplexContent : public TRComplexTypeAllowedContent {
public:
    TRComplexTypeComplexContent(TRAttributeUsePtr attributeUses, TRXSDParticlePtr particle, bool mixed);
    static std::shared_ptr<const TRComplexTypeComplexContent> complexTypeComplexContentWithAttributeUsesParticleMixed(
        TRAttributeUsePtr attributeUses, TRXSDParticlePtr particle, bool mixed);

    const TRXSDParticlePtr& particle() const { return m_particle; }
    bool mixed() const override { return m_mixed; }

    bool isEqual(const TRComplexType& other) const override;

protected:
    void acceptVisitSite(TRComplexTypeVisitSite& site) const override { site.visit(*this); }

private:
    TRXSDParticlePtr m_particle;
    bool m_mixed;
};
