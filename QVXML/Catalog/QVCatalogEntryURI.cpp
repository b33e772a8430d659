/*
 * Implements copying, equality, hash and description for URI entries, the last three shared with
 * the delegate and rewrite variants.
 */
#include "QVXML/Catalog/QVCatalogEntryURI.h"

#include "platform/Format.h"

#include <QHash>

QVCatalogEntryURI::QVCatalogEntryURI(const QString& URI, const platform::URL& url) : QVCatalogEntry(url), m_URI(URI) {}

std::shared_ptr<QVCatalogEntry> QVCatalogEntryURI::clone() const { return std::make_shared<QVCatalogEntryURI>(m_URI, URL()); }

bool QVCatalogEntryURI::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryURI*>(&other) != nullptr;
}

bool QVCatalogEntryURI::isEqual(const QVCatalogEntry& other) const
{
    const auto* same = dynamic_cast<const QVCatalogEntryURI*>(&other);
    // The class test comes last, inside isEqualAsEntry, so a rewrite entry does not equal a
    // delegate with the same start string and URL.
    return same && hasURI(same->URI()) && isEqualAsEntry(other);
}

size_t QVCatalogEntryURI::hash() const
{
    return classAndURLHash() ^ (m_URI.isNull() ? 0 : qHash(m_URI));
}

QString QVCatalogEntryURI::description() const
{
    return platform::format("<%@: %@ -> %@>", className(), m_URI, describedURL());
}
