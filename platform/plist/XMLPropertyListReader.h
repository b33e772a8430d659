// Reads an XML property list through libxml2: a document whose root is "plist" holding one
// value (array, dict, string, data, date, real, integer, true, false). The document is parsed
// as it declares itself (its own encoding); no DTD or external entity is loaded and nothing
// comes from the network. Whitespace between elements of arrays and dictionaries is ignored;
// anything else unexpected is an error that names the element and its line.
//
// Threads: any (libxml2's per-thread error handler is cleared for the parse).
#pragma once

#include "platform/Error.h"
#include "platform/plist/PropertyListValue.h"

#include <QByteArray>
#include <optional>

namespace platform::plist {

class XMLPropertyListReader {
public:
    static std::optional<Value> valueWithData(const QByteArray& data, Error* error);

    // Seconds since the reference date of "YYYY-MM-DDTHH:MM:SSZ" (fewer fields allowed from
    // the end, as "2001-01-01"); none when the text is not such a date.
    static std::optional<double> dateFromString(const QString& text);
};

}  // namespace platform::plist
