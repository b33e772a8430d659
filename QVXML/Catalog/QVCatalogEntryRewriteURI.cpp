/*
 * Keeps the rewrite class in copies of a URI entry and limits its class test to rewrite entries.
 */
#include "QVXML/Catalog/QVCatalogEntryRewriteURI.h"

std::shared_ptr<QVCatalogEntry> QVCatalogEntryRewriteURI::clone() const { return std::make_shared<QVCatalogEntryRewriteURI>(URI(), URL()); }

bool QVCatalogEntryRewriteURI::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryRewriteURI*>(&other) != nullptr;
}
