/*
 * Gives delegate URI entries a copy of their own class and a class test stricter than the
 * inherited one.
 */
#include "QVXML/Catalog/QVCatalogEntryDelegateURI.h"

std::shared_ptr<QVCatalogEntry> QVCatalogEntryDelegateURI::clone() const { return std::make_shared<QVCatalogEntryDelegateURI>(URI(), URL()); }

bool QVCatalogEntryDelegateURI::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryDelegateURI*>(&other) != nullptr;
}
