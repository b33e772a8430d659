/*
 * Holds an attribute wildcard as an attribute use and bases its hash and equality on the
 * wildcard's value, not on its pointer.
 */
#include "Converter/XSD/TRWildcardAttribute.h"

#include "Converter/XSD/TRWildcard.h"
#include "Converter/XSD/TRXSDHash.h"

TRWildcardAttribute::TRWildcardAttribute(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                         TRWildcardPtr wildcard)
    : TRAttributeUse(std::move(location), std::move(annotation), TRXSDClassHash("TRWildcardAttribute")),
      m_wildcard(std::move(wildcard))
{
    // A null wildcard is accepted and adds nothing to the hash.
    if (m_wildcard)
        combineHash(m_wildcard->hash());
}

std::shared_ptr<const TRWildcardAttribute> TRWildcardAttribute::wildcardAttributeWithLocationAnnotationWildcard(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRWildcardPtr wildcard)
{
    return std::make_shared<const TRWildcardAttribute>(std::move(location), std::move(annotation),
                                                       std::move(wildcard));
}

bool TRWildcardAttribute::hasEqualFields(const TRXSDAnnotated& other) const
{
    // Two null wildcards are equal, one null is not; the cast relies on isEqual having compared
    // the classes.
    return TRXSDEqual(m_wildcard, static_cast<const TRWildcardAttribute&>(other).m_wildcard);
}
