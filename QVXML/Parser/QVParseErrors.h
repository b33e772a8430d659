// How a parse puts its problems into its one accumulated error record (QVXMLError). The
// parsers (QVParser and its subclasses) and the HTML converter, which is not a QVParser, take
// these steps alike, so that a problem reads the same whichever of them met it.
//
// Stateless: safe on any thread; each call touches only the record it is given.
#pragma once

#include "platform/Error.h"
#include "platform/LibXMLForward.h"
#include "platform/StringEncoding.h"

#include <QString>

class QVParseErrors {
public:
    // Adds one problem to `record`; the first problem makes the record. `file` may be null;
    // `line` and `column` are -1 when unknown.
    static void addProblem(platform::Error& record, const QString& kind, const QString& file, qint64 line,
                           qint64 column, const QString& message);

    // The object a libxml2 structured error (the serror slot) is for: `userData` when given
    // (our layer passes the caller's), else the user data of the error's parser context.
    // Null, with the first missing piece logged at level 3 under "parse_error" ("%s is NULL!":
    // "error", "error->ctxt", "error->ctxt->userData"), when there is none.
    static void* receiverOfLibXMLError(void* userData, const xmlError* error);
    // The kind of a libxml2 error by its level: "Parse Error" for an error or a fatal error,
    // "Parse Warning" for a warning, "Error" for anything else.
    static QString kindForLevel(int level);
    // Adds a libxml2 error as one problem of `kind`: its file, line, column (libxml2 keeps it
    // in int2) and message; the file and the message are null when missing.
    static void addLibXMLError(platform::Error& record, const QString& kind, const xmlError& error);

    // Whether `text` can be written in the encoding its XML declaration names (UTF-8 without
    // one); when not, adds the encoding problem (addEncodingError) and answers false.
    static bool checkDeclaredEncoding(platform::Error& record, const QString& text, const char* textName);
    // The problem of a text that cannot be written in `encoding`, the one its declaration
    // names: logs "unable to convert <textName> string to requested encoding (<name>)..." and
    // adds an "Encoding Error" at line 1, column -1. The name is the encoding's IANA name, else
    // the one the declaration gives (an encoding nobody knows).
    static void addEncodingError(platform::Error& record, const QString& text, platform::StringEncoding encoding,
                                 const char* textName);
};
