/*
 * Builds list types from an item type and a range of item counts. Both are fixed at construction,
 * and both take part in hash and equality.
 */
#include "Converter/XSD/TRSimpleTypeList.h"

#include "Converter/XSD/TRXSDHash.h"

TRSimpleTypeList::TRSimpleTypeList(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                   TRSimpleTypePtr itemType, const TROccurs& occurs)
    : TRSimpleType(std::move(location), std::move(annotation), TRXSDClassHash("TRSimpleTypeList")),
      m_itemType(std::move(itemType)), m_occurs(occurs)
{
    // A null item type is tolerated and just contributes nothing to the hash.
    if (m_itemType)
        combineHash(m_itemType->hash());
    // The range hash is min xor max, so {1, 1} and {2, 2} both give 0; hasEqualFields has to tell
    // such lists apart.
    combineHash(m_occurs.hash());
}

std::shared_ptr<const TRSimpleTypeList> TRSimpleTypeList::simpleTypeListWithLocationAnnotationItemTypeOccurs(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypePtr itemType, const TROccurs& occurs)
{
    return std::make_shared<const TRSimpleTypeList>(std::move(location), std::move(annotation), std::move(itemType),
                                                    occurs);
}

bool TRSimpleTypeList::hasEqualFields(const TRXSDAnnotated& other) const
{
    const auto& list = static_cast<const TRSimpleTypeList&>(other);
    return m_occurs == list.m_occurs && TRXSDEqual(m_itemType, list.m_itemType);
}
