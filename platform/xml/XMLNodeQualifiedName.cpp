// XMLNode: the qualified name as bytes, for comparisons over many nodes.
#include "platform/xml/XMLNode.h"
#include "platform/xml/XMLTree.h"

namespace platform {

using detail::XMLTree;

bool XMLNode::appendQualifiedNameUTF8(std::string& out) const
{
    if (kind() != XMLNodeKind::Element && kind() != XMLNodeKind::Attribute)
        return false;
    // As XMLNamespaces::qualifiedName: the bound prefix, when there is one, before the name.
    const xmlNode* node = XMLTree::xmlNodeOf(this);
    if (node->ns && node->ns->prefix && *node->ns->prefix)
        out.append(reinterpret_cast<const char*>(node->ns->prefix)).push_back(':');
    if (node->name)
        out.append(reinterpret_cast<const char*>(node->name));
    return true;
}

}  // namespace platform
