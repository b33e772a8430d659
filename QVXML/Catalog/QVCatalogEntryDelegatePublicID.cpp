/*
 * Copies a delegate entry as its own class and narrows the equality inherited from the public
 * identifier entry to delegates.
 */
#include "QVXML/Catalog/QVCatalogEntryDelegatePublicID.h"

std::shared_ptr<QVCatalogEntry> QVCatalogEntryDelegatePublicID::clone() const { return std::make_shared<QVCatalogEntryDelegatePublicID>(publicID(), URL()); }

bool QVCatalogEntryDelegatePublicID::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryDelegatePublicID*>(&other) != nullptr;
}
