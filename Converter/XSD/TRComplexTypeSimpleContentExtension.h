// Simple content that the output stage writes as an extension of a named complex type
// (`base`, may be absent). The base never takes part in equality (see
// TRComplexTypeComplexContentExtension).
#pragma once

#include "Converter/XSD/TRComplexTypeSimpleContent.h"

#include <QString>

class TRComplexTypeSimpleContentExtension : public TRComplexTypeSimpleContent {
public:
    TRComplexTypeSimpleContentExtension(TRAttributeUsePtr attributeUses, TRSimpleTypePtr simpleType,
                                        const QString& base);
    static std::shared_ptr<const TRComplexTypeSimpleContentExtension>
    complexTypeSimpleContentExtensionWithAttributeUsesSimpleTypeBase(TRAttributeUsePtr attributeUses,
                                                                     TRSimpleTypePtr simpleType, const QString& base);
    // The fields of `content`, no base.
    static std::shared_ptr<const TRComplexTypeSimpleContentExtension>
    complexTypeSimpleContentExtensionWithComplexTypeSimpleContent(const TRComplexTypeSimpleContent& content);

    const QString& base() const { return m_base; }

private:
    QString m_base;
};
