// Reading a DTD on its own (an external subset) through a context's own callbacks.
//
// Stock libxml2's xmlIOParseDTD makes a context of its own whose user data is that context,
// so callbacks never see the caller's parser; this does the same steps on a context we made
// (ParserContext::createDTDParser), with public API only.
#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/parser.h>

namespace platform::libxml {

class DTDParser {
public:
    // Sets up a fresh context (its SAX handler already installed) as xmlIOParseDTD does: DTDs
    // load external parameter entities, the declared encoding is ignored (we feed UTF-8).
    static void prepare(xmlParserCtxtPtr context);

    // Parses `utf8` as an external subset. `url`, when given, is the input's file name (errors
    // name it; relative system IDs resolve against it). The first `skip` bytes, a text
    // declaration naming an encoding, are not fed: libxml2 reports such a declaration as
    // lacking its encoding when told to ignore encodings; offsets still count them. Answers the DTD, detached from any
    // document and owned by the caller, or null when the text is not well-formed. Declaration
    // callbacks see a context document (myDoc) with an external subset named "none", where
    // they may register entities; it is freed before returning.
    static xmlDtdPtr parse(xmlParserCtxtPtr context, const QByteArray& utf8, const QString& url, qint64 skip = 0);
};

}  // namespace platform::libxml
