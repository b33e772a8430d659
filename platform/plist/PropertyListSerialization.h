// Property lists in their three stored forms, read and written by our own code:
//   - XML ("<plist version="1.0">" documents), read through libxml2;
//   - binary ("bplist00": objects, an offset table and a trailer);
//   - OpenStep text ("{ key = value; }", "( a, b )", "<0fbd77>", quoted and bare strings),
//     read only: nothing writes it.
//
// Readers never load a DTD, an external entity or anything from the network, bound the
// nesting depth and, for binary lists, the values that shared objects expand into, so a
// hostile file gives an error rather than exhausting the stack or memory.
//
// Every reading failure is an error of the Cocoa domain, code 3840, whose failure reason says
// what is wrong (and where, when known); every writing failure code 3851 with a reason.
//
// Threads: any; no state.
#pragma once

#include "platform/Error.h"
#include "platform/plist/PropertyListValue.h"

#include <QByteArray>
#include <optional>

namespace platform::plist {

// The platform's numbers of the forms.
enum class Format { OpenStep = 1, XML = 100, Binary = 200 };

inline constexpr qint64 ReadCorruptErrorCode = 3840;
inline constexpr qint64 WriteInvalidErrorCode = 3851;

// The deepest nesting of arrays and dictionaries a reader accepts.
inline constexpr int MaximumDepth = 512;

// Whether `data` starts like a stored property list: "bplist" or, after an optional
// byte-order mark, XML whose first element is "plist" (the XML declaration, comments,
// processing instructions and a DOCTYPE may come first). OpenStep text has no such mark.
bool startsLikePropertyList(const QByteArray& data);

// Reads `data` in whichever form it is (binary, then XML, then, when `allowOpenStep`,
// OpenStep text); `format` (may be null) receives the form. None with an error otherwise.
std::optional<Value> propertyListWithData(const QByteArray& data, Format* format, Error* error,
                                          bool allowOpenStep = true);

// Reads `data` in one form only.
std::optional<Value> propertyListFromXMLData(const QByteArray& data, Error* error);
std::optional<Value> propertyListFromBinaryData(const QByteArray& data, Error* error);
std::optional<Value> propertyListFromOpenStepData(const QByteArray& data, Error* error);

// `value` written as XML (UTF-8, tab-indented, dictionary keys sorted by code point) or as a
// binary list; OpenStep is not written (an error). A null array with an error when `value`
// holds something the form cannot (a string with a character XML 1.0 forbids).
QByteArray dataWithPropertyList(const Value& value, Format format, Error* error);

// The error records of the readers and writers.
Error readError(const QString& reason);
Error writeError(const QString& reason);

}  // namespace platform::plist
