// The declarations the namespace manager records and moves: a TRElement or a TRAttribute,
// held by its owning pointer. Sets and maps of them use the model's value equality (two
// equal declarations are one), with the hash each value computed once.
#pragma once

#include "Converter/XSD/TRAttribute.h"
#include "Converter/XSD/TRElement.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

using TRStructurePtr = std::shared_ptr<const TRXSDAnnotated>;

struct TRStructureHash {
    std::size_t operator()(const TRStructurePtr& structure) const { return std::size_t(structure->hash()); }
};
struct TRStructureEqual {
    bool operator()(const TRStructurePtr& a, const TRStructurePtr& b) const { return a->isEqual(*b); }
};

using TRStructureSet = std::unordered_set<TRStructurePtr, TRStructureHash, TRStructureEqual>;
template <typename Value>
using TRStructureMap = std::unordered_map<TRStructurePtr, Value, TRStructureHash, TRStructureEqual>;

// The name of an element or attribute structure.
inline const TRName& TRStructureName(const TRStructurePtr& structure)
{
    return dynamic_cast<const TRStructure&>(*structure).name();
}

inline bool TRStructureIsElement(const TRStructurePtr& structure)
{
    return dynamic_cast<const TRElement*>(structure.get()) != nullptr;
}

// Two possibly absent structures are the same declaration (two absent ones are).
inline bool TRStructureEquals(const TRStructurePtr& a, const TRStructurePtr& b)
{
    return a == b || (a && b && a->isEqual(*b));
}
