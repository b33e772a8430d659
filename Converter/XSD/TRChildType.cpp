/*
 * Combines content flags with bit operations and holds the six shared instances, which the
 * accessors at the end hand out from one table built on first use.
 */
#include "Converter/XSD/TRChildType.h"

#include <array>

namespace {

// The order must match the table's initialisers, since these values index it.
enum SharedChildTypeIndex { NotAllowedIndex, EmptyIndex, ElementIndex, AttributeIndex, DataIndex, TextIndex };

const TRChildTypePtr& sharedChildType(SharedChildTypeIndex index)
{
    // Deliberately never freed: conversions on any thread may hold them until the process ends.
    static const auto* const table = new std::array<TRChildTypePtr, 6>{
        std::make_shared<const TRChildType>(0),
        std::make_shared<const TRChildType>(TRChildType::Empty),
        std::make_shared<const TRChildType>(TRChildType::Element),
        std::make_shared<const TRChildType>(TRChildType::Attribute),
        std::make_shared<const TRChildType>(TRChildType::Data),
        std::make_shared<const TRChildType>(TRChildType::Text),
    };
    return (*table)[index];
}

}  // namespace

TRChildTypePtr TRChildType::choiceAnd(const TRChildType& a, const TRChildType& b)
{
    // Empty survives when either side has it: Element (2) with Empty (1) gives 3.
    return std::make_shared<const TRChildType>(a.m_flags | b.m_flags);
}

TRChildTypePtr TRChildType::groupAnd(const TRChildType& a, const TRChildType& b)
{
    // Answers the shared object and not a new one with flags 0, because some rules compare the
    // pointer.
    if (a.m_flags == 0 || b.m_flags == 0)
        return TRChildTypeNotAllowed();
    // Empty is taken out of the union and put back only if both sides have it: 17 (Text+Empty)
    // with 5 (Attribute+Empty) gives 20, then 21; 17 with 2 (Element) stays 18.
    const quint64 content = (a.m_flags | b.m_flags) & ~quint64(Empty);
    return std::make_shared<const TRChildType>(content | (a.m_flags & b.m_flags & Empty));
}

const TRChildTypePtr& TRChildTypeNotAllowed() { return sharedChildType(NotAllowedIndex); }
const TRChildTypePtr& TRChildTypeEmpty() { return sharedChildType(EmptyIndex); }
const TRChildTypePtr& TRChildTypeElement() { return sharedChildType(ElementIndex); }
const TRChildTypePtr& TRChildTypeAttribute() { return sharedChildType(AttributeIndex); }
const TRChildTypePtr& TRChildTypeData() { return sharedChildType(DataIndex); }
const TRChildTypePtr& TRChildTypeText() { return sharedChildType(TextIndex); }
