/*
 * Adapts libxml2's default SAX2 element handlers to callbacks that also carry tag positions. Each
 * method forwards its other arguments in order, and libxml2 adds to or closes elements in the tree
 * held by the parser context.
 */
#include "platform/libxml/TreeBuilder.h"

#include <libxml/SAX2.h>

namespace platform::libxml {

void TreeBuilder::startElement(void* context, const xmlChar* name, qint64, qint64, const xmlChar** attributes,
                               const AttributeRange*)
{
    xmlSAX2StartElement(context, name, attributes);
}

void TreeBuilder::endElement(void* context, const xmlChar* name, qint64, qint64)
{
    xmlSAX2EndElement(context, name);
}

void TreeBuilder::startElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                                 qint64, qint64, int namespaceCount, const xmlChar** namespaces,
                                 int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    // The attribute array goes through untouched: libxml2 lays it out as five pointers per
    // attribute (local name, prefix, URI, value start, value end).
    xmlSAX2StartElementNs(context, localName, prefix, URI, namespaceCount, namespaces, attributeCount,
                          defaultedCount, attributes);
}

void TreeBuilder::endElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                               qint64, qint64)
{
    xmlSAX2EndElementNs(context, localName, prefix, URI);
}

}  // namespace platform::libxml
