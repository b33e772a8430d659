/*
 * Hands the object's own address, mixed, to the base as its hash; nothing is read through `this`,
 * which is not yet constructed.
 */
#include "Converter/XSD/TRComplexTypeNotAllowedContent.h"

#include "Converter/XSD/TRXSDHash.h"

#include <cstdint>

TRComplexTypeNotAllowedContent::TRComplexTypeNotAllowedContent()
    : TRComplexType(TRXSDMixHash(quint64(reinterpret_cast<std::uintptr_t>(this))))
{
}

std::shared_ptr<const TRComplexTypeNotAllowedContent> TRComplexTypeNotAllowedContent::complexTypeNotAllowedContent()
{
    return std::make_shared<const TRComplexTypeNotAllowedContent>();
}
