/*
 * Builds a required attribute whose hash starts from the class seed and takes in the name and then
 * the type, the same two fields that hasEqualFields compares.
 */
#include "Converter/XSD/TRAttribute.h"

#include "Converter/XSD/TRSimpleType.h"
#include "Converter/XSD/TRXSDHash.h"

TRAttribute::TRAttribute(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRName& name,
                         TRSimpleTypePtr type)
    : TRSingleAttributeUse(std::move(location), std::move(annotation), TRXSDClassHash("TRAttribute")), m_name(name),
      m_type(std::move(type))
{
    combineHash(m_name.hash());
    // An absent type adds nothing to the hash, and the pointer must be tested before it is
    // dereferenced.
    if (m_type)
        combineHash(m_type->hash());
}

TRAttributePtr TRAttribute::attributeWithLocationAnnotationNameType(TRSourceLocationPtr location,
                                                                   TRAnnotationPtr annotation, const TRName& name,
                                                                   TRSimpleTypePtr type)
{
    return std::make_shared<const TRAttribute>(std::move(location), std::move(annotation), name, std::move(type));
}

bool TRAttribute::hasEqualFields(const TRXSDAnnotated& other) const
{
    // The cast is unchecked, so the caller must already know that other is a TRAttribute.
    const auto& attribute = static_cast<const TRAttribute&>(other);
    return m_name == attribute.m_name && TRXSDEqual(m_type, attribute.m_type);
}
