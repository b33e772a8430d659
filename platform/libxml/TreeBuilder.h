// libxml2's SAX2 tree-builder element functions in the signatures of our callback table:
// they take the tag positions and drop them. `context` is the libxml2 parser context
// (ParserContext::context()), as for every xmlSAX2* function.
#pragma once

#include "platform/libxml/CallbackTable.h"

namespace platform::libxml {

class TreeBuilder {
public:
    static void startElement(void* context, const xmlChar* name, qint64 tagLocation, qint64 tagLength,
                             const xmlChar** attributes, const AttributeRange* attributeRanges);
    static void endElement(void* context, const xmlChar* name, qint64 tagLocation, qint64 tagLength);
    static void startElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                               qint64 tagLocation, qint64 tagLength, int namespaceCount,
                               const xmlChar** namespaces, int attributeCount, int defaultedCount,
                               const xmlChar** attributes);
    static void endElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                             qint64 tagLocation, qint64 tagLength);
};

}  // namespace platform::libxml
