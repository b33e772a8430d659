// What the validators of this folder share: the libxml2 options of their re-reads of a text,
// and the way one libxml2 problem becomes one line of the caller's error record (QVXMLError).
//
// Problems are recorded with user names and passwords removed from every URL in them (the
// file and the message), and a message cut to a length limit is cut between UTF-8
// characters, never inside one.
//
// Pure functions; the record belongs to the caller.
#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

class QVXMLValidationReport {
public:
    // Added to every re-read of a text: it is handed over as UTF-8 whatever its declaration
    // says (a text declared ISO-8859-1 or UTF-16 reads correctly), and lines past 65535 are
    // numbered. Never XML_PARSE_HUGE: libxml2's limits on entity expansion stay on.
    static constexpr int ReadOptions = XML_PARSE_IGNORE_ENC | XML_PARSE_BIG_LINES;

    // A parser context for a re-read whose well-formedness problems nobody wants to hear: its
    // SAX warning and error callbacks are off. Null when libxml2 has no memory; the caller frees it.
    static xmlParserCtxtPtr newSilentParserContext();
    // `bytes` read again with `options` (ReadOptions added) through a silent context whose
    // validity callbacks are off too. `wellFormed` (may be null) says whether the reading
    // needed no repair. Null for a text libxml2 cannot take (over 2 GiB) or cannot read; the
    // caller frees the tree.
    static xmlDocPtr readSilently(const QByteArray& bytes, const QByteArray& URL, int options,
                                  bool* wellFormed = nullptr);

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
