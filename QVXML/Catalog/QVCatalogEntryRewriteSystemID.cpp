/*
 * Copies a rewrite entry as its own class, so that a delegate or plain system identifier entry
 * never passes its class test.
 */
#include "QVXML/Catalog/QVCatalogEntryRewriteSystemID.h"

std::shared_ptr<QVCatalogEntry> QVCatalogEntryRewriteSystemID::clone() const { return std::make_shared<QVCatalogEntryRewriteSystemID>(systemID(), URL()); }

bool QVCatalogEntryRewriteSystemID::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryRewriteSystemID*>(&other) != nullptr;
}
