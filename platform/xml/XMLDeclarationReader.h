// Reads the text of a few markup declarations into a libxml2 DTD of its own: the "holder"
// that owns a declaration node of the platform tree (see XMLDeclarations.h).
//
// libxml2's own reading of a DTD text (xmlIOParseDTD) makes a parser context and a document
// for every call, and the DTD it makes gives each table it fills room for 256 entries. A
// large DTD read into the node model makes a holder for each of its thousands of
// declarations, on every parse of a document that names it, so this reader keeps one parser
// context per thread, reads the caller's bytes in place (no input buffer), and gives the
// holder tables of one entry, which grow as libxml2 adds to them.
//
// Threads: any; each thread uses a context of its own.
#pragma once

#include <QByteArray>

struct _xmlDtd;

namespace platform::detail {

class XMLDeclarationReader {
public:
    // The declarations of `text` (UTF-8, an external subset's syntax; nothing external is
    // loaded) in a new DTD that the caller frees (xmlFreeDtd); null on a well-formedness
    // error. Errors go to the thread's structured error handler (XMLErrorCapture).
    static _xmlDtd* readHolder(const QByteArray& text);
};

}  // namespace platform::detail
