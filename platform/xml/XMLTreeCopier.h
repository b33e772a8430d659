// Deep copies and value comparison of platform XML subtrees.
#pragma once

#include "platform/xml/XMLNode.h"

#include <libxml/tree.h>

namespace platform::detail {

class XMLTreeCopier {
public:
    // A parentless copy of `node`'s subtree. Copies of nodes of a document share its name
    // dictionary (they count as its foreign subtrees); a copied document is a new document.
    static XMLRef<XMLNode> copy(const XMLNode* node);
    // A new document holding copies of `doc`'s children, DTD and entity store.
    static xmlDoc* copyDocument(const xmlDoc* doc);
    // See XMLNode::isEqual.
    static bool equal(const XMLNode* a, const XMLNode* b);

private:
    static xmlNode* copySubtree(const xmlNode* source, xmlDoc* doc);
    static xmlNode* copyOne(const xmlNode* source, xmlDoc* doc);
    static xmlAttr* copyAttribute(const xmlAttr* source, xmlDoc* doc);
    static xmlDtd* copyDTD(const xmlDtd* dtd);
};

}  // namespace platform::detail
