#include "Converter/XSD/TRXSDAnnotated.h"

#include "Converter/XSD/TRAnnotation.h"

#include <typeinfo>

TRXSDAnnotated::TRXSDAnnotated(TRSourceLocationPtr location, TRAnnotationPtr annotation, quint64 classHash)
    : TRLocated(std::move(location)), m_annotation(std::move(annotation)), m_hash(classHash)
{
    if (m_annotation)
        m_hash ^= m_annotation->hash();
}

bool TRXSDAnnotated::isEqual(const TRXSDAnnotated& other) const
{
    if (this == &other)
        return true;
    // Equal objects hash alike, so a differing hash settles it without a deep comparison.
    if (m_hash != other.m_hash || typeid(*this) != typeid(other))
        return false;
    return TRXSDEqual(m_annotation, other.m_annotation) && hasEqualFields(other);
}
