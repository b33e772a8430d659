// Text content of a simple type, with attribute uses. Equal to another simple content (or
// an extension of one) with equal attribute uses and equal simple types; never to complex
// content. Its mixed() is false.
#pragma once

#include "Converter/XSD/TRComplexTypeAllowedContent.h"

class TRComplexTypeSimpleContent : public TRComplexTypeAllowedContent {
public:
    TRComplexTypeSimpleContent(TRAttributeUsePtr attributeUses, TRSimpleTypePtr simpleType);
    static std::shared_ptr<const TRComplexTypeSimpleContent> complexTypeSimpleContentWithAttributeUsesSimpleType(
        TRAttributeUsePtr attributeUses, TRSimpleTypePtr simpleType);

    const TRSimpleTypePtr& simpleType() const { return m_simpleType; }

    bool isEqual(const TRComplexType& other) const override;

protected:
    void acceptVisitSite(TRComplexTypeVisitSite& site) const override { site.visit(*this); }

private:
    TRSimpleTypePtr m_simpleType;
};
