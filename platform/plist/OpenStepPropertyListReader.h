// Reads an old-style (OpenStep) text property list: one value, which is a dictionary
// "{ key = value; ... }", an array "( a, b, )", data "<0fbd 77>" or a string, quoted ("...",
// with \n \t \" \\ \Uxxxx and octal escapes) or bare (letters, digits and _$+/:.-). Comments
// (// and /* */) count as blanks. Every string stays a string: the form has no numbers.
//
// The bytes are read as UTF-8 (after an optional byte-order mark), else as UTF-16 when they
// start with a UTF-16 mark.
//
// Threads: any.
#pragma once

#include "platform/Error.h"
#include "platform/plist/PropertyListValue.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::plist {

class OpenStepPropertyListReader {
public:
    static std::optional<Value> valueWithData(const QByteArray& data, Error* error);

private:
    explicit OpenStepPropertyListReader(QString text) : m_text(std::move(text)) {}
    std::optional<Value> readValue(int depth);
    std::optional<QString> readQuoted();
    std::optional<QString> readBare();
    std::optional<Value> readData();
    bool skipBlanks();  // false inside an unterminated comment
    bool fail(const QString& what);
    bool atEnd() const { return m_at >= m_text.size(); }
    int line() const;

    QString m_text;
    qsizetype m_at = 0;
    QString m_problem;
};

}  // namespace platform::plist
