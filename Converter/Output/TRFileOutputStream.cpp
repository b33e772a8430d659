/*
 * Opens the file on construction and keeps a failure as text, which later calls report instead of
 * throwing.
 */
#include "Converter/Output/TRFileOutputStream.h"

TRFileOutputStream::TRFileOutputStream(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_error = path + QStringLiteral(": ") + m_file.errorString();
}

bool TRFileOutputStream::write(const QByteArray& bytes)
{
    if (!m_file.isOpen()) {
        // An earlier reason, such as a failed open, is kept rather than replaced.
        if (m_error.isEmpty())
            m_error = m_file.fileName() + QStringLiteral(": the file is closed");
        return false;
    }
    if (m_file.write(bytes) == bytes.size())
        return true;
    m_error = m_file.fileName() + QStringLiteral(": ") + m_file.errorString();
    return false;
}

bool TRFileOutputStream::close()
{
    if (!m_file.isOpen())
        return m_error.isEmpty();
    // QFile::close() ignores flush errors, so flushing separately is what reveals a failed last
    // write.
    const bool flushed = m_file.flush();
    if (!flushed)
        m_error = m_file.fileName() + QStringLiteral(": ") + m_file.errorString();
    m_file.close();
    return flushed;
}
