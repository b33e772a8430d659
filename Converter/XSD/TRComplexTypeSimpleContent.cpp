/*
 * Builds simple content and compares it by value. The constructor works out the hash from the
 * attribute uses and the simple type, and isEqual tests that hash first, so the fields are
 * compared only when the hashes agree.
 */
#include "Converter/XSD/TRComplexTypeSimpleContent.h"

#include "Converter/XSD/TRAttributeUse.h"
#include "Converter/XSD/TRSimpleType.h"
#include "Converter/XSD/TRXSDHash.h"

namespace {

quint64 simpleContentHash(const TRAttributeUsePtr& attributeUses, const TRSimpleTypePtr& simpleType)
{
    // A null part adds nothing: with a simple type but no attribute uses, the result is the class
    // hash XOR the simple type's hash.
    quint64 hash = TRXSDClassHash("TRComplexTypeSimpleContent");
    if (attributeUses)
        hash ^= attributeUses->hash();
    if (simpleType)
        hash ^= simpleType->hash();
    return hash;
}

}  // namespace

// The base gets a copy of attributeUses because the hash is computed from it in the same argument
// list; moving it there could leave the hash function a null pointer.
TRComplexTypeSimpleContent::TRComplexTypeSimpleContent(TRAttributeUsePtr attributeUses, TRSimpleTypePtr simpleType)
    : TRComplexTypeAllowedContent(attributeUses, simpleContentHash(attributeUses, simpleType)),
      m_simpleType(std::move(simpleType))
{
}

std::shared_ptr<const TRComplexTypeSimpleContent>
TRComplexTypeSimpleContent::complexTypeSimpleContentWithAttributeUsesSimpleType(TRAttributeUsePtr attributeUses,
                                                                               TRSimpleTypePtr simpleType)
{
    return std::make_shared<const TRComplexTypeSimpleContent>(std::move(attributeUses), std::move(simpleType));
}

bool TRComplexTypeSimpleContent::isEqual(const TRComplexType& other) const
{
    if (this == &other)
        return true;
    // The cast also accepts an extension, and gives null for the other kinds of complex type,
    // which makes the result false.
    const auto* content = dynamic_cast<const TRComplexTypeSimpleContent*>(&other);
    return content && hash() == content->hash() && TRXSDEqual(m_simpleType, content->m_simpleType) &&
           TRXSDEqual(attributeUses(), content->attributeUses());
}
