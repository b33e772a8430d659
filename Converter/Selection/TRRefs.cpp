/*
 * Compares two reference records by who refers to the name, ignoring both flags.
 */
#include "Converter/Selection/TRRefs.h"

bool TRRefs::hasSameReferencesAs(const TRRefs& other) const
{
    return m_referencingDefinitions.hasSameMembersAs(other.m_referencingDefinitions)
        && m_referencingElements.hasSameMembersAs(other.m_referencingElements);
}
