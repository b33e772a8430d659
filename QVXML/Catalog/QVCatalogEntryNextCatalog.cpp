/*
 * Copies a next-catalog entry from its URL, the one value it holds, and tests for its class.
 */
#include "QVXML/Catalog/QVCatalogEntryNextCatalog.h"

std::shared_ptr<QVCatalogEntry> QVCatalogEntryNextCatalog::clone() const { return std::make_shared<QVCatalogEntryNextCatalog>(URL()); }

bool QVCatalogEntryNextCatalog::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryNextCatalog*>(&other) != nullptr;
}
