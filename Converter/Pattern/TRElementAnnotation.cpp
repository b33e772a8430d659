/*
 * Gives each new element annotation two empty lists of its own, so the accessors can dereference
 * them without a null test.
 */
#include "Converter/Pattern/TRElementAnnotation.h"

TRElementAnnotation::TRElementAnnotation(const QString& namespaceURI, const QString& localName)
    : m_namespaceURI(namespaceURI),
      m_localName(localName),
      m_attributes(std::make_shared<TRAttributeAnnotationList>()),
      m_children(std::make_shared<TRAnnotationChildList>())
{
}
