// Serialising a libxml2 document with the formatter's check-for-markup flag: the
// xmlDocDumpFormatMemory call with a fifth argument.
//
// format 0 is libxml2's plain dump. format 1 indents by an indent unit per level (four spaces
// unless the caller names another of spaces and tabs), every
// element child, comment and processing instruction on a line of its own:
//   checkForMarkup 1 ("Format"): re-indents the elements whose content is elements,
//     comments, processing instructions and white-space-only text; an element holding any
//     other text (CDATA and entity references count as text) is left exactly as it stands,
//     with everything inside it.
//   checkForMarkup 0 ("Force format"): also re-indents elements holding text: each run of
//     text, CDATA and entity references between markup goes on a line of its own with the
//     white space at its two ends removed. An element holding text only stays on one line.
// Under xml:space="preserve" (until an xml:space="default" below it) nothing is touched.
// The indentation is our own, so libxml2's per-thread indent string does not matter here.
// Format 1 writes a document that declares no encoding in UTF-8 with its characters as they
// are, and declares none either (libxml2 would write every non-ASCII character as a
// character reference); an HTML document is written as XML, and so is a document whose
// DOCTYPE names an XHTML DTD (libxml2's XHTML rules would add a <meta> element).
#pragma once

#include <QByteArray>

#include <functional>

#include <libxml/tree.h>

namespace platform::libxml {

class FormatDump {
public:
    // Receives the bytes of a dump in pieces, in order; answers false to stop the dump.
    using Writer = std::function<bool(const char* bytes, int length)>;

    // How the bytes of a format 1 dump are encoded.
    enum class Encoding {
        Declared,  // in the encoding the document declares, by libxml2's encoder (UTF-8 without one)
        // In UTF-8 with every character as it is, while the XML declaration still names the
        // document's encoding: for callers that take the dump as text and leave writing it in
        // that encoding to a converter of their own (libxml2's encoder may lack characters
        // theirs has, and then writes character references, even into comments and CDATA).
        UTF8,
    };

    // As xmlDocDumpFormatMemory: a new buffer (free with xmlFree) and its size in bytes,
    // encoded as the document's encoding says; null and 0 on failure. The document itself
    // is not changed.
    static void dumpFormatMemory(xmlDocPtr document, xmlChar** buffer, int* size, int format, int checkForMarkup);
    // Format 1, the bytes to `write`; the document is not changed. False when the dump failed
    // (an encoding libxml2 cannot write, or `write` refused) or `indentUnit` is not an indent
    // unit. UTF-8 (Encoding::UTF8, or a document that declares no encoding) is written by
    // FormatWriter, which indents as it writes; another declared encoding by the older route
    // below, on a copy of the tree.
    static bool writeFormatted(xmlDocPtr document, int checkForMarkup, const Writer& write,
                               Encoding encoding = Encoding::Declared,
                               const QByteArray& indentUnit = DefaultIndentUnit);
    // The same for a caller that frees the document next: the older route lays out the
    // document's own white space instead of a copy's.
    static bool writeFormattedInPlace(xmlDocPtr document, int checkForMarkup, const Writer& write,
                                      Encoding encoding = Encoding::Declared,
                                      const QByteArray& indentUnit = DefaultIndentUnit);
    // The older route in any encoding: indentation nodes added to the document's tree, then
    // libxml2's serializer. FormatWriter's output is held to it byte for byte.
    static bool writeLaidOutInPlace(xmlDocPtr document, int checkForMarkup, const Writer& write,
                                    Encoding encoding = Encoding::Declared,
                                    const QByteArray& indentUnit = DefaultIndentUnit);

    // libxml2's XML declaration of `document` with its line end, naming `encoding` (null: none):
    // what a dump in UTF-8 starts with.
    static QByteArray xmlDeclaration(xmlDocPtr document, const char* encoding);

    // One level of indentation: only spaces and tabs (anything else would be content).
    static inline const QByteArray DefaultIndentUnit = QByteArrayLiteral("    ");
    static bool isIndentUnit(const QByteArray& unit);
};

}  // namespace platform::libxml
