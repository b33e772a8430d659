/*
 * Hashes the documentation text once, at construction, so that isEqual can turn away differing
 * hashes before it compares texts.
 */
#include "Converter/XSD/TRAnnotation.h"

#include "Converter/Base/TREqual.h"
#include "Converter/XSD/TRXSDHash.h"

TRAnnotation::TRAnnotation(const QString& documentation)
    : m_documentation(documentation),
      m_hash(documentation.isNull() ? TRXSDClassHash("TRAnnotation") : TRXSDStringHash(documentation))
{
}

TRAnnotationPtr TRAnnotation::annotationWithDocumentation(const QString& documentation)
{
    return std::make_shared<const TRAnnotation>(documentation);
}

bool TRAnnotation::isEqual(const TRAnnotation& other) const
{
    // Equal hashes alone prove nothing, since two different texts may collide.
    return m_hash == other.m_hash && TREqual::objectIsEqualToObject(m_documentation, other.m_documentation);
}
