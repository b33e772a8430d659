/*
 * Implements value behaviour for system identifier entries; the delegate and rewrite variants
 * override only the copy and the class test here.
 */
#include "QVXML/Catalog/QVCatalogEntrySystemID.h"

#include "platform/Format.h"

#include <QHash>

QVCatalogEntrySystemID::QVCatalogEntrySystemID(const QString& systemID, const platform::URL& url) : QVCatalogEntry(url), m_systemID(systemID) {}

std::shared_ptr<QVCatalogEntry> QVCatalogEntrySystemID::clone() const { return std::make_shared<QVCatalogEntrySystemID>(m_systemID, URL()); }

bool QVCatalogEntrySystemID::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntrySystemID*>(&other) != nullptr;
}

bool QVCatalogEntrySystemID::isEqual(const QVCatalogEntry& other) const
{
    // Delegate and rewrite entries both pass this cast; isEqualAsEntry tells them apart by the
    // class of the entry being asked.
    const auto* same = dynamic_cast<const QVCatalogEntrySystemID*>(&other);
    return same && hasSystemID(same->systemID()) && isEqualAsEntry(other);
}

size_t QVCatalogEntrySystemID::hash() const
{
    // A null identifier adds nothing, leaving the class and URL hash.
    return classAndURLHash() ^ (m_systemID.isNull() ? 0 : qHash(m_systemID));
}

QString QVCatalogEntrySystemID::description() const
{
    return platform::format("<%@: %@ -> %@>", className(), m_systemID, describedURL());
}
