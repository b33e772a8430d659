/*
 * Stores only the exceptions to the default: with a default of true, setting "a" to false records
 * it, and "a" then answers false.
 */
#include "Converter/Build/TRGuide.h"

bool TRGuide::groupEnableAbstractElementWithName(const QString& name) const
{
    const bool recorded = m_nonDefaultGroupSet.contains(name);
    return recorded ? !m_defaultGroupEnableAbstractElements : m_defaultGroupEnableAbstractElements;
}

void TRGuide::setGroupEnableAbstractElementWithNameEnable(const QString& name, bool enable)
{
    if (enable != m_defaultGroupEnableAbstractElements)
        m_nonDefaultGroupSet.insert(name);
}
