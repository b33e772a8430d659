/*
 * Collects bytes until closed; closing keeps them readable, and closing again succeeds too.
 */
#include "Converter/Output/TRMemoryOutputStream.h"

bool TRMemoryOutputStream::write(const QByteArray& bytes)
{
    if (m_closed) {
        m_error = QStringLiteral("The stream is closed");
        return false;
    }
    m_data.append(bytes);
    return true;
}

bool TRMemoryOutputStream::close()
{
    m_closed = true;
    return true;
}
