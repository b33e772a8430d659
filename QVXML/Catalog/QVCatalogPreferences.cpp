/*
 * Converts catalog entries between a built-in table, the dictionaries kept in the preferences, and
 * live entries or a QVCatalog. Reading and writing stored entries both go through
 * identifierKeyOfType, so an identifier is found again under the key it was stored with. Targets
 * are translated out of the resource URL form on reading and into it on writing. The built-in
 * table feeds the shared catalog directly, while reading the preferences fills a separate catalog.
 */
#include "QVXML/Catalog/QVCatalogPreferences.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSPreferences.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "platform/Paths.h"

using platform::URL;

namespace {

// The key of the identifier stored with each display type (none for next catalogs).
QString identifierKeyOfType(const QString& type)
{
    // Some types share a key: Delegate System ID and Rewrite System ID both use
    // QVSystemIDStartStringKey, so the key alone cannot tell an entry's type. The table holds the
    // addresses of the keys, whose values are read only when the function is called.
    static const struct {
        const char* type;
        const QString* key;
    } keys[] = {
        {"Public ID", &QVPublicIDKey},
        {"Delegate Public ID", &QVPublicIDStartStringKey},
        {"System ID", &QVSystemIDKey},
        {"Delegate System ID", &QVSystemIDStartStringKey},
        {"Rewrite System ID", &QVSystemIDStartStringKey},
        {"URI", &QVURIKey},
        {"Delegate URI", &QVURIStartStringKey},
        {"Rewrite URI", &QVURIStartStringKey},
    };
    for (const auto& k : keys)
        if (type == QLatin1String(k.type))
            return *k.key;
    // A null string tells both callers that there is no identifier to read or store. Unknown types
    // end here as well as External Catalog.
    return QString();
}

// The built-in mappings. Standard DTDs and schemas are not shipped: the entries point at the
// copies Debian's packages install (docbook-xml, docbook5-xml, w3c-sgml-lib, xml-core,
// dita-ot). The XML Schema files have no local copy and map to their web address, which the
// download cache serves; the property-list DTD is our own, in the resource folder.
struct BuiltInMapping {
    // builtInCatalogEntries uses these values as indexes into its list of type names, so both must
    // keep the same order.
    enum Operation { Public, System, RewriteSystem, NextCatalog, URI, RewriteURI };
    Operation operation;
    // Null for next catalogs, which match no identifier; both loops over the table turn it into a
    // null QString.
    const char* from;
    QString target;  // a URL text
};

std::vector<BuiltInMapping> builtInMappings()
{
    // The folder is percent-encoded before it goes into the URL text, because a path may hold
    // characters, such as spaces, that a URL cannot.
    const QString catalogFolder =
        QStringLiteral("file://") + URL::percentEncodePath(platform::Paths::resourcesFolder() + QStringLiteral("/Catalog"));
    const QString share = QStringLiteral("file:///usr/share");
    const QString propertyListDTD = catalogFolder + QStringLiteral("/PropertyList-1.0.dtd");
    const QString catalogDTD = share + QStringLiteral("/xml/schema/xml-core/catalog.dtd");
    const QString docBook5XSD = share + QStringLiteral("/xml/docbook/schema/xsd/5.0");
    using M = BuiltInMapping;
    // Rewrite entries give a prefix and its replacement, both without a final slash. A system ID
    // that continues the XHTML prefix with /xhtml1-strict.dtd keeps that part, slash included,
    // after the w3c-sgml-lib folder.
    return {
        {M::Public, "-//Apple//DTD PLIST 1.0//EN", propertyListDTD},
        {M::System, "http://www.apple.com/DTDs/PropertyList-1.0.dtd", propertyListDTD},
        {M::RewriteSystem, "http://www.w3.org/TR/xhtml1/DTD",
         share + QStringLiteral("/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801")},
        {M::Public, "-//OASIS//DTD Entity Resolution XML Catalog V1.0//EN", catalogDTD},
        {M::System, "http://www.oasis-open.org/committees/entity/release/1.0/catalog.dtd", catalogDTD},
        {M::NextCatalog, nullptr, share + QStringLiteral("/dita-ot/catalog-dita.xml")},
        {M::NextCatalog, nullptr, share + QStringLiteral("/dita-ot/schema/catalog.xml")},
        {M::NextCatalog, nullptr, share + QStringLiteral("/xml/docbook/schema/dtd/4.5/catalog.xml")},
        {M::NextCatalog, nullptr, share + QStringLiteral("/xml/docbook/schema/catalog-docbook5.xml")},
        {M::URI, "http://docbook.org/ns/docbook", docBook5XSD + QStringLiteral("/docbook.xsd")},
        {M::RewriteURI, "http://www.docbook.org/xml/5.0/xsd", docBook5XSD},
        {M::URI, "http://www.w3.org/2001/XMLSchema", QStringLiteral("http://www.w3.org/2001/XMLSchema.xsd")},
        {M::URI, "http://www.w3.org/2001/XMLSchema.xsd", QStringLiteral("http://www.w3.org/2001/XMLSchema.xsd")},
        {M::URI, "http://www.w3.org/2001/XMLSchema.dtd", QStringLiteral("http://www.w3.org/2001/XMLSchema.dtd")},
        {M::URI, "http://www.w3.org/2001/datatypes.dtd", QStringLiteral("http://www.w3.org/2001/datatypes.dtd")},
        {M::URI, "http://www.w3.org/2001/xml.xsd", docBook5XSD + QStringLiteral("/xml.xsd")},
    };
}

}  // namespace

void QVCatalogPreferences::registerDefaultCatalog(const QVSPreferences& preferences, bool force)
{
    // Setting force skips this check but clears nothing here: the table is added to whatever the
    // shared catalog already holds.
    if (!force && preferences.defaults().objectForKey(QVCatalogKey).isValid())
        return;
    const std::shared_ptr<QVCatalog> catalog = QVCatalog::sharedCatalog();
    // One write of the preferences for the whole table (the launch waits for it).
    catalog->performChanges([&] {
        for (const BuiltInMapping& m : builtInMappings()) {
            const QString from = m.from ? QString::fromLatin1(m.from) : QString();
            const URL url = URL::URLWithString(m.target);
            // There is no default case, so a compiler that warns about unhandled enumerators can
            // point here when an operation is added.
            switch (m.operation) {
            case BuiltInMapping::Public: catalog->addMappingFromPublicIDToURL(from, url); break;
            case BuiltInMapping::System: catalog->addMappingFromSystemIDToURL(from, url); break;
            case BuiltInMapping::RewriteSystem:
                catalog->addMappingFromRewriteSystemIDStartStringToURL(from, url);
                break;
            case BuiltInMapping::NextCatalog: catalog->addNextCatalogURL(url); break;
            case BuiltInMapping::URI: catalog->addMappingFromURIToURL(from, url); break;
            case BuiltInMapping::RewriteURI: catalog->addMappingFromRewriteURIToURL(from, url); break;
            }
        }
    });
}

std::vector<std::shared_ptr<QVCatalogEntry>> QVCatalogPreferences::builtInCatalogEntries()
{
    // Indexed by BuiltInMapping::Operation: RewriteSystem is 2 and gives Rewrite System ID,
    // NextCatalog is 3 and gives External Catalog.
    static const char* const types[] = {"Public ID", "System ID", "Rewrite System ID", "External Catalog", "URI",
                                        "Rewrite URI"};
    std::vector<std::shared_ptr<QVCatalogEntry>> entries;
    for (const BuiltInMapping& m : builtInMappings())
        entries.push_back(QVCatalogEntry::catalogEntryWithTypeFromURL(
            QString::fromLatin1(types[m.operation]), m.from ? QString::fromLatin1(m.from) : QString(),
            URL::URLWithString(m.target)));
    return entries;
}

std::shared_ptr<QVCatalog> QVCatalogPreferences::catalog(const QVSPreferences& preferences)
{
    auto catalog = std::make_shared<QVCatalog>();
    QVCatalog::Entries entries;
    for (const QVariant& item : preferences.storedCatalog()) {
        // An item that is not a dictionary becomes an empty map, and so reaches the factory below
        // with an empty type, a null identifier and an empty URL.
        const QVariantMap stored = item.toMap();
        const QString type = stored.value(QVTypeKey).toString();
        const QString urlText = stored.value(QVURLKey).toString();
        // The stored text is escaped into a URL first, because the resource translation works on a
        // URL and not on text.
        const URL url = urlText.isEmpty() ? URL()
                                          : NSURLExtensions::translateFromQuorvelResourceURL(
                                                NSURLExtensions::URLWithStringRequiringPercentEscaping(urlText));
        const QString identifierKey = identifierKeyOfType(type);
        const QVariant identifier = identifierKey.isNull() ? QVariant() : stored.value(identifierKey);
        const QString from = identifier.isValid() ? identifier.toString() : QString();
        // A null entry from the factory is dropped, and the remaining items are still read.
        if (auto entry = QVCatalogEntry::catalogEntryWithTypeFromURL(type, from, url))
            entries.push_back(std::move(entry));
    }
    // Built through the add operations, which store what the catalog accepted; with nothing to
    // add, nothing is stored, so a missing value stays missing.
    if (!entries.empty())
        catalog->setCatalog(entries);
    return catalog;
}

void QVCatalogPreferences::setCatalog(QVSPreferences& preferences,
                                      const std::vector<std::shared_ptr<QVCatalogEntry>>& entries)
{
    QVariantList stored;
    for (const auto& entry : entries) {
        if (!entry)
            continue;
        const QString type = entry->catalogEntryType();
        if (type.isEmpty())
            continue;
        // The emptiness test is made on the translated text, so it also drops an entry whose
        // translation yields nothing.
        const QString url = NSURLExtensions::translateToQuorvelResourceURL(entry->URL()).absoluteString();
        if (url.isEmpty())
            continue;
        QVariantMap item{{QVTypeKey, type}, {QVURLKey, url}};
        const QString identifierKey = identifierKeyOfType(type);
        // A null identifier is left out while an empty one is stored, so a key missing on reading
        // stands for null.
        if (!identifierKey.isNull() && !entry->mapFrom().isNull())
            item.insert(identifierKey, entry->mapFrom());
        stored.append(item);
    }
    // The call is made even when no entry passed the tests, so emptying the catalog is handed to
    // the preferences too.
    preferences.setStoredCatalog(stored);
}
