// Writes a property list as an XML document in the common layout: the XML declaration, the
// DOCTYPE of the 1.0 DTD, "<plist version="1.0">", one element per line indented by tabs,
// dictionary keys sorted by code point, data as base64 lines, dates as whole UTC seconds
// ("2001-01-01T00:00:00Z"), reals in their shortest exact form.
//
// Threads: any.
#pragma once

#include "platform/Error.h"
#include "platform/plist/PropertyListValue.h"

#include <QByteArray>
#include <QString>

namespace platform::plist {

class XMLPropertyListWriter {
public:
    // UTF-8 bytes; null with an error when a string holds a character that XML 1.0 cannot
    // (a control character other than tab, LF and CR, a lone surrogate, U+FFFE, U+FFFF).
    static QByteArray dataWithValue(const Value& value, Error* error);

    // "YYYY-MM-DDTHH:MM:SSZ" of seconds since the reference date (fractions dropped).
    static QString dateString(double secondsSinceReferenceDate);

private:
    explicit XMLPropertyListWriter(QString& out) : m_out(out) {}
    bool write(const Value& value, int depth);
    bool writeEscaped(const QString& text);
    void line(int depth, QStringView text);

    QString& m_out;
    QString m_problem;
};

}  // namespace platform::plist
