#include "Converter/Selection/TRRefs.h"

namespace {

template <typename Set>
bool setsHaveSameMembers(const Set& a, const Set& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& member : a) {
        if (!b.contains(member))
            return false;
    }
    return true;
}

}  // namespace

bool TRRefs::hasSameReferencesAs(const TRRefs& other) const
{
    return setsHaveSameMembers(m_referencingDefinitions, other.m_referencingDefinitions)
        && setsHaveSameMembers(m_referencingElements, other.m_referencingElements);
}
