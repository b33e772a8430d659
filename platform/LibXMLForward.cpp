/*
 * Frees trees for OwnedTree here, so its header needs no libxml2 include.
 */
#include "platform/LibXMLForward.h"

#include <libxml/tree.h>

namespace platform::libxml {

void TreeFree::operator()(xmlDoc* tree) const noexcept
{
    if (tree)
        xmlFreeDoc(tree);
}

}  // namespace platform::libxml
