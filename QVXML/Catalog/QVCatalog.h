// The XML catalog: maps public identifiers, system identifiers and URIs (whole, or by start
// string through delegate and rewrite entries) to local copies, and defers to further catalog
// files, by the OASIS XML Catalogs rules (QVCatalogResolver). Its list of entries is the one
// source of truth: lookups read rules made from it, and catalog files that next-catalog and
// delegate entries name are read when first consulted.
//
// Every change is announced under the key "catalog" (will/did change, nested for
// setCatalog) and written to the preferences (QVSPreferences::setCatalog of the shared
// preferences). Adding an entry with the type and identifier of an existing one replaces
// that entry in place; a next catalog already listed is not added again.
//
// Thread contract: changes come from the main thread; lookups (URLFor..., mappingFor...) may
// run on any thread at the same time. One mutex guards the entries, the rules made from them
// and the catalog files read; it is never held while announcing, writing the preferences,
// reading a file or calling the remote loader.
#pragma once

#include "QVServices/QVSURLCacheXMLCatalog.h"
#include "QVXML/Catalog/QVCatalogEntry.h"
#include "QVXML/Catalog/QVCatalogRuleIndex.h"
#include "platform/Error.h"
#include "platform/PropertyObservable.h"
#include "platform/Range.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QVCatalogResolver;

class QVCatalog : public platform::PropertyObservable, public QVSURLCacheXMLCatalog {
public:
    using Entries = std::vector<std::shared_ptr<QVCatalogEntry>>;

    // The key under which changes are announced.
    inline static const QString catalogKey = QStringLiteral("catalog");

    QVCatalog();
    ~QVCatalog() override;

    // The process-wide catalog, built from the preferences on first use; lives until exit.
    static std::shared_ptr<QVCatalog> sharedCatalog();

    // Copies of the entries, in order.
    Entries catalog() const;
    // Rebuilds the catalog from `entries` (through the add operations, by display type; an
    // entry of no known type is skipped). The preferences are written once, at the end.
    void setCatalog(const Entries& entries);
    // Replaces the entry at `index`, or appends it for platform::NotFound. False (and nothing
    // changes) for an index beyond the entries.
    bool setCatalogEntryAtIndex(const std::shared_ptr<QVCatalogEntry>& entry, quint64 index);
    void removeAllItems();
    // A copy of the entry at `index`; null for platform::NotFound or an index beyond the entries.
    std::shared_ptr<QVCatalogEntry> catalogEntryAtIndex(quint64 index) const;

    // Resolution. The URLFor... forms fall back to the URL of the system identifier or URI
    // itself; the mappingFor... forms answer null when nothing maps. A URI is also looked up
    // as a system identifier.
    platform::URL URLForPublicIDSystemID(const QString& publicID, const QString& systemID) const override;
    platform::URL mappingForPublicIDSystemID(const QString& publicID, const QString& systemID) const;
    platform::URL URLForURI(const QString& URI) const override;
    platform::URL mappingForURI(const QString& URI) const;
    platform::URL URLForPublicIDSystemIDReturnSystemIDIfNoMapping(const QString& publicID, const QString& systemID,
                                                                  bool returnSystemID) const;
    platform::URL URLForURIReturnURIIfNoMapping(const QString& URI, bool returnURI) const;

    // `type` is the catalog file's element name: "public", "delegatePublic", "system",
    // "delegateSystem", "rewriteSystem", "uri", "delegateURI", "rewriteURI" or "nextCatalog"
    // (`from` null). Another type adds nothing. A next catalog "file:///empty-catalog" is no
    // entry (stored catalogs of earlier versions hold it).
    void addMappingOfTypeFromToURL(const QString& type, const QString& from, const platform::URL& url);
    void addMappingFromPublicIDToURL(const QString& publicID, const platform::URL& url);
    void addMappingFromDelegatePublicIDStartStringToURL(const QString& startString, const platform::URL& url);
    void addMappingFromSystemIDToURL(const QString& systemID, const platform::URL& url);
    void addMappingFromDelegateSystemIDStartStringToURL(const QString& startString, const platform::URL& url);
    void addMappingFromRewriteSystemIDStartStringToURL(const QString& startString, const platform::URL& url);
    void addMappingFromURIToURL(const QString& URI, const platform::URL& url);
    void addMappingFromDelegateURIToURL(const QString& startString, const platform::URL& url);
    void addMappingFromRewriteURIToURL(const QString& startString, const platform::URL& url);
    void addNextCatalogURL(const platform::URL& url);

    // Appends the entries of the OASIS catalog file at `url` (a file URL or path): groups
    // flattened, next catalogs kept as references, delegatePublic entries under
    // prefer="system" left out (they never apply where they stand). A file that cannot be read or is no
    // catalog gives false and `error`, and the entries stay as they were.
    bool importCatalogWithURL(const platform::URL& url, platform::Error* error);
    // Writes the entries as an OASIS catalog file at `url` (a file URL or path).
    bool exportCatalogToURL(const platform::URL& url, platform::Error* error) const;

    // Stores the entries in the shared preferences.
    void updatePreferences();
    // Runs `changes` (add and remove operations of this catalog) as one nested change, with
    // one write of the preferences at the end instead of one per operation.
    void performChanges(const std::function<void()>& changes);

    // Where catalog files that are not local (http, https) come from: the resource cache
    // installs a loader answering a file's bytes (null when it cannot be had). Without one,
    // such catalogs are skipped. The loader runs on the looking-up thread, without any lock of
    // the catalog held.
    using RemoteCatalogLoader = std::function<std::optional<QByteArray>(const platform::URL& url)>;
    static void setRemoteCatalogLoader(RemoteCatalogLoader loader);

private:
    QVCatalogResolver resolver() const;
    // The rules of the catalog file at `url` (read once, then kept); null when unusable.
    QVCatalogRuleIndexPtr catalogFileRules(const QString& url) const;
    QVCatalogRuleIndexPtr readCatalogFile(const QString& url) const;
    // Inserts into the entries with the mutex held; replaces an entry of the same kind and
    // identifier, and keeps a next catalog only once.
    void insertEntry(const std::shared_ptr<QVCatalogEntry>& entry);
    void rebuildRules();
    static platform::URL URLFromResolvedString(const QString& text);

    mutable std::mutex m_mutex;  // guards the three members below
    Entries m_entries;
    QVCatalogRuleIndexPtr m_rules;
    mutable std::map<QString, QVCatalogRuleIndexPtr> m_catalogFiles;  // null: unusable

    std::atomic<int> m_deferPreferences{0};  // > 0 inside setCatalog
};
