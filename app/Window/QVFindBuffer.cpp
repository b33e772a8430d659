/*
 * Hands out one shared object holding the search text, created on first call and announcing real
 * changes.
 */
#include "app/Window/QVFindBuffer.h"

QVFindBuffer& QVFindBuffer::sharedFindBuffer()
{
    static auto* buffer = new QVFindBuffer;  // lives until the process ends
    return *buffer;
}

void QVFindBuffer::setString(const QString& string)
{
    if (string == m_string)
        return;
    m_string = string;
    emit stringChanged(m_string);
}
