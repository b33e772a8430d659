// Serialising a libxml2 document with the formatter's check-for-markup flag: the
// xmlDocDumpFormatMemory call with a fifth argument.
//
// format 0 is libxml2's plain dump. format 1 indents by four spaces per level, every
// element child, comment and processing instruction on a line of its own:
//   checkForMarkup 1 ("Format"): re-indents the elements whose content is elements,
//     comments, processing instructions and white-space-only text; an element holding any
//     other text (CDATA and entity references count as text) is left exactly as it stands,
//     with everything inside it.
//   checkForMarkup 0 ("Force format"): also re-indents elements holding text: each run of
//     text, CDATA and entity references between markup goes on a line of its own with the
//     white space at its two ends removed. An element holding text only stays on one line.
// Under xml:space="preserve" (until an xml:space="default" below it) nothing is touched.
// The document itself is not changed (a copy is formatted). The indentation is our own, so
// libxml2's per-thread indent string does not matter here.
#pragma once

#include <libxml/tree.h>

namespace platform::libxml {

class FormatDump {
public:
    // As xmlDocDumpFormatMemory: a new buffer (free with xmlFree) and its size in bytes,
    // encoded as the document's encoding says; null and 0 on failure.
    static void dumpFormatMemory(xmlDocPtr document, xmlChar** buffer, int* size, int format, int checkForMarkup);

private:
    static void indent(xmlNodePtr element, int level, bool checkForMarkup, bool preserve);
    static void reindentChildren(xmlNodePtr element, int level);
};

}  // namespace platform::libxml
