// Where a model object stands in the source it was read from. Nothing in the converter
// reads a source, so every location held by a model object is absent today; the builders
// of the XML Schema model and the warning reporter still carry them through.
//
// Immutable; held as std::shared_ptr<const TRSourceLocation>; safe to share between threads.
#pragma once

#include <QString>

#include <memory>

class TRSourceLocation {
public:
    TRSourceLocation(const QString& URI, qint32 line, qint32 column) : m_URI(URI), m_line(line), m_column(column) {}

    const QString& URI() const { return m_URI; }
    qint32 line() const { return m_line; }
    qint32 column() const { return m_column; }

    // "[TRSourceLocation/<address> URI: %@; line: %d; column: %d]" (diagnostics).
    QString description() const;

private:
    QString m_URI;
    qint32 m_line;
    qint32 m_column;
};

using TRSourceLocationPtr = std::shared_ptr<const TRSourceLocation>;
