/*
 * Builds a reference that holds the group's name alone; nothing here looks the definition up, so a
 * reference can be made before its definition exists.
 */
#include "Converter/XSD/TRAttributeGroupRef.h"

#include "Converter/XSD/TRXSDHash.h"

TRAttributeGroupRef::TRAttributeGroupRef(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                         const QString& name)
    : TRAttributeUse(std::move(location), std::move(annotation), TRXSDClassHash("TRAttributeGroupRef")), m_name(name)
{
    // Mixes in the one field that hasEqualFields compares, so references with equal names get the
    // same contribution.
    combineHash(TRXSDStringHash(m_name));
}

std::shared_ptr<const TRAttributeGroupRef> TRAttributeGroupRef::attributeGroupRefWithLocationAnnotationName(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name)
{
    return std::make_shared<const TRAttributeGroupRef>(std::move(location), std::move(annotation), name);
}

bool TRAttributeGroupRef::hasEqualFields(const TRXSDAnnotated& other) const
{
    return m_name == static_cast<const TRAttributeGroupRef&>(other).m_name;
}
