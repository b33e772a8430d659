// What the validators of this folder share: the way one libxml2 problem becomes one line of the
// caller's error record (QVXMLError). Their re-reads of a text go through
// platform::libxml::SilentReader.
//
// Problems are recorded with user names and passwords removed from every URL in them (the
// file and the message), and a message cut to a length limit is cut between UTF-8
// characters, never inside one.
//
// Pure functions; the record belongs to the caller.
#pragma once

#include "platform/Error.h"
#include "platform/LibXMLForward.h"

#include <QByteArray>
#include <QString>

class QVXMLValidationReport {
public:
    // The document URL handed to libxml2: the text itself, else "noname.xml".
    static QByteArray documentURLText(const QString& documentURL);

    // The first `length` bytes of `text` (UTF-8), at most `maxBytes` of them, without a
    // character that is cut off at the end (an incomplete trailing sequence is dropped).
    static QByteArray UTF8PrefixOfLengthAtMost(const char* text, qsizetype length, qsizetype maxBytes);
    // `text` with the "user:password@" part of every URL in it removed.
    static QString stringByStrippingCredentials(const QString& text);

    // Records one problem: `kind`, file (may be null), line and column (not shown when not
    // above 0) and message, into the record in `error` (may be null).
    static void reportProblem(platform::Error* error, const char* kind, const char* file, qint64 line, qint64 column,
                              const char* message);
    // Records a libxml2 error under `kind`.
    static void reportLibxmlError(platform::Error* error, const char* kind, const xmlError& problem);
};
