// A complex type whose elements may have attributes: the attribute uses of the type, as a
// rule one TRAttributeGroup, TRAttributeGroupEmpty() when there are none. A null pointer
// counts as absent (equal only to absent) and is not visited.
#pragma once

#include "Converter/XSD/TRComplexType.h"
#include "Converter/XSD/TRXSDForward.h"

class TRComplexTypeAllowedContent : public TRComplexType {
public:
    const TRAttributeUsePtr& attributeUses() const { return m_attributeUses; }

protected:
    TRComplexTypeAllowedContent(TRAttributeUsePtr attributeUses, quint64 hash)
        : TRComplexType(hash), m_attributeUses(std::move(attributeUses)) {}

private:
    TRAttributeUsePtr m_attributeUses;
};
