// Complex content that the output stage writes as an extension of a named complex type
// (`base`, may be absent). The base never takes part in equality: an extension equals plain
// content with the same fields, and extensions of different bases with the same fields are
// equal.
#pragma once

#include "Converter/XSD/TRComplexTypeComplexContent.h"

#include <QString>

class TRComplexTypeComplexContentExtension : public TRComplexTypeComplexContent {
public:
    TRComplexTypeComplexContentExtension(TRAttributeUsePtr attributeUses, TRXSDParticlePtr particle, bool mixed,
                                         const QString& base);
    static std::shared_ptr<const TRComplexTypeComplexContentExtension>
    complexTypeComplexContentExtensionWithAttributeUsesParticleMixedBase(TRAttributeUsePtr attributeUses,
                                                                         TRXSDParticlePtr particle, bool mixed,
                                                                         const QString& base);
    // The fields of `content`, no base.
    static std::shared_ptr<const TRComplexTypeComplexContentExtension>
    complexTypeComplexContentExtensionWithComplexTypeComplexContent(const TRComplexTypeComplexContent& content);

    const QString& base() const { return m_base; }

private:
    QString m_base;
};
