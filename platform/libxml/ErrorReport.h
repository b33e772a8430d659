// Our formatter of a libxml2 error record into the report libxml2's default handler prints:
//   "<file>:<line>: " (or "Entity: line <n>: "), "element <name>: " for an element node,
//   the domain word ("parser ", "validity ", "Schemas parser ", ...), the level
//   ("warning : ", "error : "), the message with a line end, and for errors of a parser
//   context the offending input line with a caret line under the position.
// Stock libxml2 keeps its own reporter internal.
#pragma once

#include <QString>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace platform::libxml {

class ErrorReport {
public:
    // Writes the report of `error` through `channel(data, format, ...)`, in several calls as
    // libxml2 does; `message` is the text to report (normally error->message); `context` is
    // the parser context of the error, or null. A null channel writes to libxml2's generic
    // error channel of this thread.
    static void report(const xmlError* error, xmlParserCtxtPtr context, const char* message,
                       xmlGenericErrorFunc channel, void* data);

    // The whole report as one text (UTF-8 decoded).
    static QString text(const xmlError* error, xmlParserCtxtPtr context);
};

}  // namespace platform::libxml
