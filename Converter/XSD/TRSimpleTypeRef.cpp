/*
 * Builds references that know a simple type only by name. Two of them compare by that name,
 * without looking at the type it stands for.
 */
#include "Converter/XSD/TRSimpleTypeRef.h"

#include "Converter/XSD/TRXSDHash.h"

TRSimpleTypeRef::TRSimpleTypeRef(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name)
    : TRSimpleType(std::move(location), std::move(annotation), TRXSDClassHash("TRSimpleTypeRef")), m_name(name)
{
    combineHash(TRXSDStringHash(m_name));
}

std::shared_ptr<const TRSimpleTypeRef> TRSimpleTypeRef::simpleTypeRefWithLocationAnnotationName(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name)
{
    return std::make_shared<const TRSimpleTypeRef>(std::move(location), std::move(annotation), name);
}

// Called with an object of the same class only; the static_cast does not verify it.
bool TRSimpleTypeRef::hasEqualFields(const TRXSDAnnotated& other) const
{
    return m_name == static_cast<const TRSimpleTypeRef&>(other).m_name;
}
