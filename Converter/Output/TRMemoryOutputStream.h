// An output stream that keeps its bytes in memory; they are read after the writer closed it.
// Writes to a closed stream are refused.
#pragma once

#include "Converter/Output/TROutputStream.h"

class TRMemoryOutputStream final : public TROutputStream {
public:
    bool write(const QByteArray& bytes) override;
    bool close() override;
    QString errorString() const override { return m_error; }

    // Every byte written so far.
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
    QString m_error;
    bool m_closed = false;
};
