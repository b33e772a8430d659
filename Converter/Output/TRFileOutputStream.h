// An output stream on a local file, whose contents it replaces (never appends). A file that
// cannot be opened makes every write fail with the reason, so the refusal reaches the writer.
#pragma once

#include "Converter/Output/TROutputStream.h"

#include <QFile>

class TRFileOutputStream final : public TROutputStream {
public:
    explicit TRFileOutputStream(const QString& path);

    bool write(const QByteArray& bytes) override;
    bool close() override;
    QString errorString() const override { return m_error; }

private:
    QFile m_file;
    QString m_error;
};
