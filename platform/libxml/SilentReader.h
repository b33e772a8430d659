// Re-reads of a text into a libxml2 tree of its own, for the grammar queries and validations
// that work on libxml2's tree rather than on the model: nobody wants to hear the text's
// well-formedness problems (the markup parse reports them), so the reading context's SAX
// warning and error callbacks are off; its validity callbacks are the caller's.
//
// The text is handed over as UTF-8 whatever its declaration says (a text declared ISO-8859-1
// or UTF-16 reads correctly), and lines past 65535 are numbered: ReadOptions is added to
// every read. The tree's elements carry the editor's lines (NodeLineScope in SourceLines.h),
// so the validity problems found on it name the lines the text view shows. Never XML_PARSE_HUGE: libxml2's limits on entity expansion stay on.
//
// Threads: any thread; libxml2's thread-wide structured handler, when set, still sees the
// problems (callers that must keep them away open a StructuredErrorScope).
#pragma once

#include "platform/LibXMLForward.h"

#include <QByteArray>

#include <libxml/parser.h>

namespace platform::libxml {

// Where a reading context's validity problems go (a DTD read with the text, or validated while
// reading): `error` and `warning` with `userData` (null: libxml2's default, the context);
// both callbacks null: nowhere.
struct ValidityCallbacks {
    void* userData = nullptr;
    xmlValidityErrorFunc error = nullptr;
    xmlValidityWarningFunc warning = nullptr;
};

class SilentReader {
public:
    static constexpr int ReadOptions = XML_PARSE_IGNORE_ENC | XML_PARSE_BIG_LINES;

    // The stock validity callbacks of a new context (they print through libxml2's generic
    // error function), for the reads that never validate.
    static ValidityCallbacks stockValidity();

    // `bytes` read with `options` (ReadOptions added) under the document URL `URL`.
    // `wellFormed` (may be null) says whether the reading needed no repair. Null for a text
    // libxml2 cannot take (over 2 GiB), cannot read, or no memory.
    static OwnedTree read(const QByteArray& bytes, const QByteArray& URL, int options, bool* wellFormed = nullptr,
                          const ValidityCallbacks& validity = ValidityCallbacks());
    // The same for a validation's instance: the read ends at the next element once the
    // thread's ValidationStop asks for it, and then answers null (the work is stale).
    static OwnedTree readUnlessStopped(const QByteArray& bytes, const QByteArray& URL, int options,
                                       const ValidityCallbacks& validity = ValidityCallbacks());

    // `tree` written out in UTF-8 (libxml2's plain dump); empty when the dump fails.
    static QByteArray dumpUTF8(xmlDocPtr tree);
};

}  // namespace platform::libxml
