// Serialisation of the platform XML tree: element subtrees, texts, comments and processing
// instructions through libxml2's writer; the document frame (XML declaration), DTDs,
// declarations, attributes and namespaces written here. Canonical form through libxml2's
// C14N.
#pragma once

#include "platform/xml/XMLNode.h"

#include <libxml/tree.h>

namespace platform::detail {

class XMLSerializer {
public:
    static QString XMLString(const XMLNode* node, quint64 options);
    static QString canonicalString(const XMLNode* node, bool comments);
    // An attribute value escaped for double quotes.
    static QString escapedAttributeValue(const QString& value);

private:
    static QString subtree(xmlNode* node, quint64 options);
    static QString documentString(xmlDoc* doc, quint64 options);
    static QString DTDString(xmlDtd* dtd, quint64 options);
    static QString attributeString(const xmlAttr* attribute);
};

}  // namespace platform::detail
