/*
 * Builds an element particle from a name and a complex type and supplies its part of the equality
 * test. The constructor adds both to the hash that the base started from the class name, so
 * elements with equal fields hash alike.
 */
#include "Converter/XSD/TRElement.h"

#include "Converter/XSD/TRComplexType.h"
#include "Converter/XSD/TRXSDHash.h"

TRElement::TRElement(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRName& name,
                     TRComplexTypePtr complexType)
    : TRXSDParticle(std::move(location), std::move(annotation), TRXSDClassHash("TRElement")), m_name(name),
      m_complexType(std::move(complexType))
{
    combineHash(m_name.hash());
    if (m_complexType)
        combineHash(m_complexType->hash());
}

std::shared_ptr<const TRElement> TRElement::elementWithLocationAnnotationNameComplexType(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRName& name, TRComplexTypePtr complexType)
{
    return std::make_shared<const TRElement>(std::move(location), std::move(annotation), name,
                                             std::move(complexType));
}

bool TRElement::hasEqualFields(const TRXSDAnnotated& other) const
{
    // The unchecked cast relies on the base having established that both objects are of the same
    // class before it calls this method.
    const auto& element = static_cast<const TRElement&>(other);
    return m_name == element.m_name && TRXSDEqual(m_complexType, element.m_complexType);
}
