/*
 * Keeps the delegate class when a system identifier entry is copied, and supplies the class test
 * that inherited equality needs.
 */
#include "QVXML/Catalog/QVCatalogEntryDelegateSystemID.h"

std::shared_ptr<QVCatalogEntry> QVCatalogEntryDelegateSystemID::clone() const { return std::make_shared<QVCatalogEntryDelegateSystemID>(systemID(), URL()); }

bool QVCatalogEntryDelegateSystemID::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryDelegateSystemID*>(&other) != nullptr;
}
