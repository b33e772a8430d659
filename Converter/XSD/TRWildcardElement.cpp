/*
 * Holds an element wildcard as a particle and bases its hash and equality on the wildcard's value,
 * so separately built but equal wildcards compare equal.
 */
#include "Converter/XSD/TRWildcardElement.h"

#include "Converter/XSD/TRWildcard.h"
#include "Converter/XSD/TRXSDHash.h"

TRWildcardElement::TRWildcardElement(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                     TRWildcardPtr wildcard)
    : TRXSDParticle(std::move(location), std::move(annotation), TRXSDClassHash("TRWildcardElement")),
      m_wildcard(std::move(wildcard))
{
    // A null wildcard leaves the hash at what the class and annotation gave.
    if (m_wildcard)
        combineHash(m_wildcard->hash());
}

std::shared_ptr<const TRWildcardElement> TRWildcardElement::wildcardElementWithLocationAnnotationWildcard(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRWildcardPtr wildcard)
{
    return std::make_shared<const TRWildcardElement>(std::move(location), std::move(annotation),
                                                     std::move(wildcard));
}

bool TRWildcardElement::hasEqualFields(const TRXSDAnnotated& other) const
{
    // Called after isEqual has matched the classes, which the cast needs; two null wildcards are
    // equal.
    return TRXSDEqual(m_wildcard, static_cast<const TRWildcardElement&>(other).m_wildcard);
}
