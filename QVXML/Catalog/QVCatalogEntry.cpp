/*
 * Makes catalog entries of the concrete classes and supplies the behaviour they share: copying,
 * equality, hashing and description, all based on the URL. The named factories each fix one class;
 * catalogEntryWithTypeFromURL picks among them by display type at run time. The base class knows
 * only the URL, so whatever depends on an identifier has to come from the subclasses.
 */
#include "QVXML/Catalog/QVCatalogEntry.h"

#include "QVXML/Catalog/QVCatalogEntryDelegatePublicID.h"
#include "QVXML/Catalog/QVCatalogEntryDelegateSystemID.h"
#include "QVXML/Catalog/QVCatalogEntryDelegateURI.h"
#include "QVXML/Catalog/QVCatalogEntryNextCatalog.h"
#include "QVXML/Catalog/QVCatalogEntryRewriteSystemID.h"
#include "QVXML/Catalog/QVCatalogEntryRewriteURI.h"
#include "platform/Format.h"

#include <QHash>
#include <typeindex>

QVCatalogEntry::QVCatalogEntry(const platform::URL& url) : m_URL(url) {}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithPublicIDURL(const QString& publicID,
                                                                            const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryPublicID>(publicID, url);
}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithDelegatePublicIDStartStringURL(
    const QString& startString, const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryDelegatePublicID>(startString, url);
}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithSystemIDURL(const QString& systemID,
                                                                            const platform::URL& url)
{
    return std::make_shared<QVCatalogEntrySystemID>(systemID, url);
}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithDelegateSystemIDStartStringURL(
    const QString& startString, const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryDelegateSystemID>(startString, url);
}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithRewriteSystemIDStartStringURL(
    const QString& startString, const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryRewriteSystemID>(startString, url);
}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithURIURL(const QString& URI, const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryURI>(URI, url);
}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithDelegateURIStartStringURL(const QString& startString,
                                                                                          const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryDelegateURI>(startString, url);
}

std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithRewriteURIStartStringURL(const QString& startString,
                                                                                         const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryRewriteURI>(startString, url);
}

// The one factory without an identifier: a next catalog refers to a whole file and not to a single
// mapping.
std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithNextCatalogURL(const platform::URL& url)
{
    return std::make_shared<QVCatalogEntryNextCatalog>(url);
}

// Takes display types such as "Public ID", not the element names that
// QVCatalog::addMappingOfTypeFromToURL takes: "public" gives null here. For "External Catalog"
// `from` is ignored.
std::shared_ptr<QVCatalogEntry> QVCatalogEntry::catalogEntryWithTypeFromURL(const QString& type, const QString& from,
                                                                            const platform::URL& url)
{
    static const struct {
        const char* type;
        std::shared_ptr<QVCatalogEntry> (*make)(const QString&, const platform::URL&);
    } factories[] = {
        {"Public ID", catalogEntryWithPublicIDURL},
        {"Delegate Public ID", catalogEntryWithDelegatePublicIDStartStringURL},
        {"System ID", catalogEntryWithSystemIDURL},
        {"Delegate System ID", catalogEntryWithDelegateSystemIDStartStringURL},
        {"Rewrite System ID", catalogEntryWithRewriteSystemIDStartStringURL},
        {"URI", catalogEntryWithURIURL},
        {"Delegate URI", catalogEntryWithDelegateURIStartStringURL},
        {"Rewrite URI", catalogEntryWithRewriteURIStartStringURL},
        {"External Catalog", [](const QString&, const platform::URL& u) { return catalogEntryWithNextCatalogURL(u); }},
    };
    for (const auto& f : factories)
        if (type == QLatin1String(f.type))
            return f.make(from, url);
    return nullptr;
}

// Copies the URL and nothing else, and the result is a plain QVCatalogEntry. A subclass that
// relied on this version would lose its identifier and its type in the copies that
// QVCatalog::catalog() hands out.
std::shared_ptr<QVCatalogEntry> QVCatalogEntry::clone() const { return std::make_shared<QVCatalogEntry>(m_URL); }

// The base accepts any entry, since each one is at least a QVCatalogEntry.
bool QVCatalogEntry::isKindOfClassOf(const QVCatalogEntry&) const { return true; }

bool QVCatalogEntry::isEqualAsEntry(const QVCatalogEntry& other) const
{
    // The class test is made by this object on `other`. Identifiers play no part at this level.
    return isKindOfClassOf(other) && other.m_URL == m_URL;
}

bool QVCatalogEntry::isEqual(const QVCatalogEntry& other) const { return isEqualAsEntry(other); }

size_t QVCatalogEntry::classAndURLHash() const
{
    // A null URL counts as 0, which leaves the hash of the class alone.
    const size_t urlHash = m_URL.isNull() ? 0 : qHash(m_URL);
    // typeid on the object gives its actual class, so entries of different classes with one URL
    // normally get different hashes. The standard lets a type's hash code differ from one run to
    // the next, so do not store the value.
    return std::type_index(typeid(*this)).hash_code() ^ urlHash;
}

size_t QVCatalogEntry::hash() const { return classAndURLHash(); }

QString QVCatalogEntry::describedURL() const
{
    // Keeps the description readable without a URL: it then ends in "-> (null)>".
    return m_URL.isNull() ? QStringLiteral("(null)") : m_URL.description();
}

QString QVCatalogEntry::description() const { return platform::format("<%@: -> %@>", className(), describedURL()); }

// Null and empty are kept apart, which QString's == does not do: it calls QString() and "" equal.
// Here null matches null, "" matches "", and null against "" is false whichever side is null.
bool QVCatalogEntry::sameIdentifier(const QString& mine, const QString& given)
{
    if (given.isNull())
        return mine.isNull();
    return !mine.isNull() && mine == given;
}
