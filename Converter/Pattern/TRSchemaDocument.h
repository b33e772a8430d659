// One document of a schema collection: a pattern (normally a grammar) and the name of the
// encoding its XML Schema is to be written in. Identity semantics; never copied.
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

#include <QString>

class TRSchemaDocument {
public:
    // No encoding.
    explicit TRSchemaDocument(TRPatternPtr pattern) : m_pattern(std::move(pattern)) {}
    static std::shared_ptr<TRSchemaDocument> schemaDocumentWithPattern(TRPatternPtr pattern)
    {
        return std::make_shared<TRSchemaDocument>(std::move(pattern));
    }
    TRSchemaDocument(const TRSchemaDocument&) = delete;
    TRSchemaDocument& operator=(const TRSchemaDocument&) = delete;

    const TRPatternPtr& pattern() const { return m_pattern; }
    void setPattern(TRPatternPtr pattern) { m_pattern = std::move(pattern); }
    // An encoding name, or null for the default (UTF-8).
    const QString& encoding() const { return m_encoding; }
    void setEncoding(const QString& encoding) { m_encoding = encoding; }

    // "[TRSchemaDocument/<address> encoding: %@; pattern: %@]" (diagnostics).
    QString description() const;

private:
    TRPatternPtr m_pattern;
    QString m_encoding;
};
