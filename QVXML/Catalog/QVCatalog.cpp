/*
 * Keeps an editable list of catalog entries, the lookup rules derived from it and the stored
 * preferences in step, and resolves identifiers against those rules. Adds made directly, by
 * setCatalog or by an import all pass through addMappingOfTypeFromToURL, which changes the entries
 * and rebuilds the rules under m_mutex, then announces and stores with the mutex released. A
 * lookup takes the current rule index, resolves without holding the lock, and comes back to
 * catalogFileRules when another catalog file has to be consulted. Results travel as strings and
 * become URLs just before they are returned.
 */
#include "QVXML/Catalog/QVCatalog.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"
#include "QVXML/Catalog/QVCatalogFile.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Catalog/QVCatalogResolver.h"

using platform::URL;
using Kind = QVCatalogRule::Kind;

namespace {

// The add operations by type: the catalog file's element name, the display type of the entry
// made, the rule kind, and the factory of the entry.
struct MappingKind {
    const char* type;
    const char* displayType;
    Kind kind;
    // A plain function pointer: the static factories fit it, and so does a lambda that captures
    // nothing.
    std::shared_ptr<QVCatalogEntry> (*make)(const QString& from, const URL& url);
};

// Both names are search keys: callers pass `type`, while an entry already made is recognised by
// `displayType`. A display type must therefore equal what the entry's catalogEntryType() answers,
// and it also has to agree with the table in QVCatalogEntry::catalogEntryWithTypeFromURL. A new
// kind needs a row in both tables.
const MappingKind mappingKinds[] = {
    {"public", "Public ID", Kind::Public, QVCatalogEntry::catalogEntryWithPublicIDURL},
    {"delegatePublic", "Delegate Public ID", Kind::DelegatePublic,
     QVCatalogEntry::catalogEntryWithDelegatePublicIDStartStringURL},
    {"system", "System ID", Kind::System, QVCatalogEntry::catalogEntryWithSystemIDURL},
    {"delegateSystem", "Delegate System ID", Kind::DelegateSystem,
     QVCatalogEntry::catalogEntryWithDelegateSystemIDStartStringURL},
    {"rewriteSystem", "Rewrite System ID", Kind::RewriteSystem,
     QVCatalogEntry::catalogEntryWithRewriteSystemIDStartStringURL},
    {"uri", "URI", Kind::URI, QVCatalogEntry::catalogEntryWithURIURL},
    {"delegateURI", "Delegate URI", Kind::DelegateURI, QVCatalogEntry::catalogEntryWithDelegateURIStartStringURL},
    {"rewriteURI", "Rewrite URI", Kind::RewriteURI, QVCatalogEntry::catalogEntryWithRewriteURIStartStringURL},
    {"nextCatalog", "External Catalog", Kind::NextCatalog,
     [](const QString&, const URL& url) { return QVCatalogEntry::catalogEntryWithNextCatalogURL(url); }},
};

// The comparison is exact and case-sensitive: "delegatePublic" finds its row, while
// "delegatepublic" and the display type "Delegate Public ID" give null.
const MappingKind* mappingKindOfType(const QString& type)
{
    for (const MappingKind& k : mappingKinds)
        if (type == QLatin1String(k.type))
            return &k;
    return nullptr;
}

// Answers a pointer into mappingKinds, so two entries are of one kind exactly when their pointers
// are equal; insertEntry compares them that way.
const MappingKind* mappingKindOfEntry(const QVCatalogEntry& entry)
{
    const QString displayType = entry.catalogEntryType();
    for (const MappingKind& k : mappingKinds)
        if (displayType == QLatin1String(k.displayType))
            return &k;
    return nullptr;
}

bool isPublicKind(Kind kind) { return kind == Kind::Public || kind == Kind::DelegatePublic; }

// A copy that shares no data with `text`. Rules and the results made from them live on
// looking-up threads; owning their text keeps them apart from the entries' strings, which the
// main thread hands to the preferences.
QString detached(const QString& text) { return text.isNull() ? text : QString(text.constData(), text.size()); }

// The identifier by which two entries of one kind are the same mapping.
QString identityOf(const QVCatalogEntry& entry, Kind kind)
{
    return isPublicKind(kind) ? QVCatalogRule::normalizePublicID(entry.mapFrom()) : entry.mapFrom();
}

// A file URL for a URL or a path written without a scheme.
URL fileURLOf(const URL& url)
{
    // A null URL also leaves here, so callers have to test the result before using it as a file.
    if (url.isNull() || !url.scheme().isEmpty())
        return url.absoluteURL();
    // The text is still percent-encoded, while a path is made of plain characters:
    // "/tmp/a%20b.xml" has to become "/tmp/a b.xml" first, or the percent sign itself would be
    // taken as part of the file name. Text that cannot be decoded is used as it stands.
    const QString decoded = URL::percentDecode(url.absoluteString());
    return URL::fileURLWithPath(decoded.isNull() ? url.absoluteString() : decoded);
}

// The loader is shared by the whole process while m_mutex belongs to one catalog, so it needs a
// mutex of its own.
std::mutex g_remoteLoaderMutex;
QVCatalog::RemoteCatalogLoader g_remoteLoader;  // guarded by g_remoteLoaderMutex

}  // namespace

// m_rules starts as an empty index, not null, so a lookup made before the first add has rules to
// work with.
QVCatalog::QVCatalog() : m_rules(std::make_shared<QVCatalogRuleIndex>())
{
    // On the making (main) thread, before any lookup reads a catalog file.
    QVCatalogFile::initializeParser();
}

QVCatalog::~QVCatalog() = default;

std::shared_ptr<QVCatalog> QVCatalog::sharedCatalog()
{
    static std::recursive_mutex mutex;
    // Never destroyed: loading threads may resolve during exit.
    static auto* shared = new std::shared_ptr<QVCatalog>();
    // Held while the catalog is built, so threads that arrive together wait for one instance.
    // Preferences that yield no catalog lead to an empty one.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!*shared) {
        std::shared_ptr<QVCatalog> catalog = QVCatalogPreferences::catalog(*QVSPreferences::sharedPreferences());
        *shared = catalog ? catalog : std::make_shared<QVCatalog>();
    }
    return *shared;
}

QVCatalog::Entries QVCatalog::catalog() const
{
    // Clones are made under the lock, so the caller can keep or alter them while the catalog
    // changes; an edit to a clone reaches the catalog only through setCatalog or
    // setCatalogEntryAtIndex.
    std::lock_guard<std::mutex> lock(m_mutex);
    Entries copies;
    copies.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        copies.push_back(entry->clone());
    return copies;
}

std::shared_ptr<QVCatalogEntry> QVCatalog::catalogEntryAtIndex(quint64 index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The range is checked on the 64-bit value, before the cast to size_t. Where size_t has 32
    // bits, an index of 4294967296 would otherwise be cut to 0 and answer the first entry.
    if (index == platform::NotFound || index >= m_entries.size())
        return nullptr;
    return m_entries[size_t(index)]->clone();
}

// An unknown type or the placeholder leaves the entries alone, but the change is still announced
// and the preferences are still written.
void QVCatalog::addMappingOfTypeFromToURL(const QString& type, const QString& from, const URL& url)
{
    willChangeValueForKey(catalogKey);
    const MappingKind* kind = mappingKindOfType(type);
    const bool placeholder = kind && kind->kind == Kind::NextCatalog && from.isNull() &&
                             url.absoluteString() == QLatin1String("file:///empty-catalog");
    if (kind && !placeholder) {
        // The lock covers the insertion and the rebuild together, so no lookup sees entries and
        // rules that disagree. It ends before didChangeValueForKey and updatePreferences, because
        // observers may call back and catalog() locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        insertEntry(kind->make(from, url));
        rebuildRules();
    }
    didChangeValueForKey(catalogKey);
    updatePreferences();
}

void QVCatalog::insertEntry(const std::shared_ptr<QVCatalogEntry>& entry)
{
    // Relies on an entry that came from a mappingKinds factory: `kind` is used below without a
    // null test.
    const MappingKind* kind = mappingKindOfEntry(*entry);
    for (auto& existing : m_entries) {
        if (mappingKindOfEntry(*existing) != kind)
            continue;
        if (kind->kind == Kind::NextCatalog) {
            // Next catalogs have no identifier, so the URL alone decides whether one is already
            // listed.
            if (existing->URL() == entry->URL())
                return;
        } else if (!entry->mapFrom().isNull() && identityOf(*existing, kind->kind) == identityOf(*entry, kind->kind)) {
            // The new entry takes the old one's position. For public kinds the normalised
            // identifiers are compared, so two spellings that normalise to the same text count as
            // one mapping. An entry with a null identifier is not matched and goes to the end.
            existing = entry;
            return;
        }
    }
    m_entries.push_back(entry);
}

// Call with m_mutex held. The whole index is made anew at each change and swapped in; the old one
// is not edited, because a running lookup may still hold it through its shared pointer.
void QVCatalog::rebuildRules()
{
    QVCatalogRuleList rules;
    rules.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        const MappingKind* kind = mappingKindOfEntry(*entry);
        // An entry without a URL stays in the list, and so in the preferences and exports, but has
        // nothing to map to and makes no rule.
        if (!kind || entry->URL().isNull())
            continue;
        QVCatalogRule rule;
        rule.kind = kind->kind;
        rule.name = detached(isPublicKind(kind->kind) ? QVCatalogRule::normalizePublicID(entry->mapFrom())
                                                     : entry->mapFrom());
        rule.url = detached(entry->URL().absoluteString());
        rules.push_back(std::move(rule));
    }
    m_rules = std::make_shared<QVCatalogRuleIndex>(std::move(rules));
}

void QVCatalog::addMappingFromPublicIDToURL(const QString& publicID, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("public"), publicID, url);
}

void QVCatalog::addMappingFromDelegatePublicIDStartStringToURL(const QString& startString, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("delegatePublic"), startString, url);
}

void QVCatalog::addMappingFromSystemIDToURL(const QString& systemID, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("system"), systemID, url);
}

void QVCatalog::addMappingFromDelegateSystemIDStartStringToURL(const QString& startString, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("delegateSystem"), startString, url);
}

void QVCatalog::addMappingFromRewriteSystemIDStartStringToURL(const QString& startString, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("rewriteSystem"), startString, url);
}

void QVCatalog::addMappingFromURIToURL(const QString& URI, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("uri"), URI, url);
}

void QVCatalog::addMappingFromDelegateURIToURL(const QString& startString, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("delegateURI"), startString, url);
}

void QVCatalog::addMappingFromRewriteURIToURL(const QString& startString, const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("rewriteURI"), startString, url);
}

void QVCatalog::addNextCatalogURL(const URL& url)
{
    addMappingOfTypeFromToURL(QStringLiteral("nextCatalog"), QString(), url);
}

void QVCatalog::removeAllItems()
{
    willChangeValueForKey(catalogKey);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
        rebuildRules();
        // Catalog files are read again on their next use, so edits to them take effect.
        m_catalogFiles.clear();
    }
    didChangeValueForKey(catalogKey);
    updatePreferences();
}

// The list is refilled through the add operation, which makes new entries, so the caller's objects
// are not kept. Duplicates in `entries` merge as they do for single adds. The opening
// removeAllItems also drops the catalog files already read.
void QVCatalog::setCatalog(const Entries& entries)
{
    willChangeValueForKey(catalogKey);
    // Raised before removeAllItems, which would otherwise store an empty catalog. It is a counter
    // and not a flag so that calls can nest: setCatalog inside performChanges takes it from 1 to 2
    // and back to 1, and the write waits until performChanges brings it to 0.
    ++m_deferPreferences;
    removeAllItems();
    for (const auto& entry : entries) {
        const MappingKind* kind = entry ? mappingKindOfEntry(*entry) : nullptr;
        if (kind)
            addMappingOfTypeFromToURL(QLatin1String(kind->type), entry->mapFrom(), entry->URL());
    }
    --m_deferPreferences;
    didChangeValueForKey(catalogKey);
    updatePreferences();
}

bool QVCatalog::setCatalogEntryAtIndex(const std::shared_ptr<QVCatalogEntry>& entry, quint64 index)
{
    // Edits a copy and rebuilds from it, so a changed identifier can merge with another entry.
    // With entries A, B, C, putting a second A at index 2 adds A and B, then replaces the first A,
    // which leaves two entries.
    Entries entries = catalog();
    if (index == platform::NotFound)
        entries.push_back(entry);
    else if (index < entries.size())
        entries[size_t(index)] = entry;
    else
        return false;
    setCatalog(entries);
    return true;
}

void QVCatalog::performChanges(const std::function<void()>& changes)
{
    willChangeValueForKey(catalogKey);
    ++m_deferPreferences;
    changes();
    // Has to come before updatePreferences, which returns early while the counter is above zero.
    --m_deferPreferences;
    didChangeValueForKey(catalogKey);
    updatePreferences();
}

void QVCatalog::updatePreferences()
{
    if (m_deferPreferences > 0)
        return;
    QVCatalogPreferences::setCatalog(*QVSPreferences::sharedPreferences(), catalog());
}

// ---- Resolution ------------------------------------------------------------------------------

QVCatalogResolver QVCatalog::resolver() const
{
    QVCatalogRuleIndexPtr rules;
    {
        // Copying the shared pointer is all that needs the lock. The lookup then works on that
        // index even if rebuildRules replaces m_rules meanwhile.
        std::lock_guard<std::mutex> lock(m_mutex);
        rules = m_rules;
    }
    // The callback captures `this`, so a resolver must not outlive its catalog; the lookups below
    // use it as a temporary. It also takes m_mutex itself, so resolve with the mutex released.
    return QVCatalogResolver(std::move(rules), [this](const QString& url) { return catalogFileRules(url); });
}

// The key is the text as given, so two spellings of one address are read and kept separately. A
// null result is kept too: a file that failed is not tried again until removeAllItems clears the
// map.
QVCatalogRuleIndexPtr QVCatalog::catalogFileRules(const QString& url) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_catalogFiles.find(url);
        if (it != m_catalogFiles.end())
            return it->second;
    }
    QVCatalogRuleIndexPtr rules = readCatalogFile(url);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Another thread may have read it meanwhile: keep the first.
    return m_catalogFiles.emplace(url, std::move(rules)).first->second;
}

QVCatalogRuleIndexPtr QVCatalog::readCatalogFile(const QString& text) const
{
    // A path without a scheme becomes a file URL here, so catalogs may be named by path as well as
    // by URL.
    const URL url = fileURLOf(URL::URLWithString(text));
    QVCatalogRuleList rules;
    platform::Error error;
    bool read = false;
    if (url.isFileURL()) {
        read = QVCatalogFile::readRules(url, &rules, &error);
    } else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        RemoteCatalogLoader loader;
        {
            std::lock_guard<std::mutex> lock(g_remoteLoaderMutex);
            loader = g_remoteLoader;
        }
        // Calling an empty std::function throws, hence the test. Only a missing value means that
        // loading failed; zero bytes still go to the parser, which decides.
        const std::optional<QByteArray> data = loader ? loader(url) : std::nullopt;
        if (data)
            read = QVCatalogFile::parseRules(*data, url.absoluteString(), &rules, &error);
        else
            error = platform::errorWithDescription(QVErrorDomain, -1, QStringLiteral("The catalog was not loaded."));
    } else {
        error = platform::errorWithDescription(QVErrorDomain, -1, QStringLiteral("Only local and web catalogs are read."));
    }
    if (read)
        return std::make_shared<QVCatalogRuleIndex>(std::move(rules));
    const QString reason = error.localizedFailureReason();
    // The address may carry a user name and password, which must not reach the log.
    QVLog(QVLogLevelInformation, "catalog %@ is skipped: %@%@", URL::stringByStrippingCredentials(text),
          error.localizedDescription(), reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
    return nullptr;
}

// Files already kept are not read again when the loader changes, so install it before the first
// lookup that needs a web catalog.
void QVCatalog::setRemoteCatalogLoader(RemoteCatalogLoader loader)
{
    std::lock_guard<std::mutex> lock(g_remoteLoaderMutex);
    g_remoteLoader = std::move(loader);
}

URL QVCatalog::URLFromResolvedString(const QString& text)
{
    if (text.isNull())
        return URL();
    const URL url = URL::URLWithString(text);
    // Escaping is only the second attempt, so text that already forms a URL keeps its own escapes.
    return url.isNull() ? URL::URLWithString(NSURLExtensions::escapedURLString(text)) : url;
}

URL QVCatalog::URLForPublicIDSystemIDReturnSystemIDIfNoMapping(const QString& publicID, const QString& systemID,
                                                               bool returnSystemID) const
{
    const URL mapped = URLFromResolvedString(resolver().resolve(publicID, systemID));
    // A null here means either that nothing maps or that the mapped text forms no URL; both take
    // the fallback.
    if (!mapped.isNull())
        return mapped;
    if (returnSystemID && !systemID.isNull())
        return URLFromResolvedString(systemID);
    return URL();
}

URL QVCatalog::URLForURIReturnURIIfNoMapping(const QString& URI, bool returnURI) const
{
    const URL mapped = URLFromResolvedString(resolver().resolveURI(URI));
    if (!mapped.isNull())
        return mapped;
    // The URI rules were asked first, so a uri entry wins over a system entry for the same text.
    // The flag is passed on, which makes this call supply the URI itself when neither maps.
    return URLForPublicIDSystemIDReturnSystemIDIfNoMapping(QString(), URI, returnURI);
}

URL QVCatalog::URLForPublicIDSystemID(const QString& publicID, const QString& systemID) const
{
    return URLForPublicIDSystemIDReturnSystemIDIfNoMapping(publicID, systemID, true);
}

URL QVCatalog::mappingForPublicIDSystemID(const QString& publicID, const QString& systemID) const
{
    return URLForPublicIDSystemIDReturnSystemIDIfNoMapping(publicID, systemID, false);
}

URL QVCatalog::URLForURI(const QString& URI) const { return URLForURIReturnURIIfNoMapping(URI, true); }

URL QVCatalog::mappingForURI(const QString& URI) const { return URLForURIReturnURIIfNoMapping(URI, false); }

// ---- Catalog files ---------------------------------------------------------------------------

bool QVCatalog::importCatalogWithURL(const URL& url, platform::Error* error)
{
    const URL file = fileURLOf(url);
    if (file.isNull() || file.absoluteString().isEmpty() || !file.isFileURL())
        return platform::setError(error, platform::errorWithDescription(
                                             QVErrorDomain, -1, QStringLiteral("Only catalog files on this computer can be imported."),
                                             url.displayString()));
    QVCatalogRuleList rules;
    // The file is read completely before the entries are touched, so a failure leaves nothing half
    // imported.
    if (!QVCatalogFile::readRules(file, &rules, error))
        return false;
    // Imported entries follow the existing ones, and setCatalog then merges them. If the list
    // holds system "a.dtd" to X and uri "b" to Y, importing system "a.dtd" to Z gives "a.dtd" to
    // Z, still first, and then "b" to Y.
    Entries entries = catalog();
    for (const QVCatalogRule& rule : rules) {
        // Entries carry no preference: a delegatePublic entry under prefer="system" never
        // takes effect where it stands, and would once imported, so it is left out.
        if (rule.kind == Kind::DelegatePublic && !rule.preferPublic) {
            QVLog(QVLogLevelInformation, "delegatePublic %@ under prefer=\"system\" is not imported", rule.name);
            continue;
        }
        entries.push_back(QVCatalogFile::entryForRule(rule));
    }
    willChangeValueForKey(catalogKey);
    setCatalog(entries);
    didChangeValueForKey(catalogKey);
    return true;
}

bool QVCatalog::exportCatalogToURL(const URL& url, platform::Error* error) const
{
    const URL file = fileURLOf(url);
    if (file.isNull() || !file.isFileURL() || file.path().isEmpty())
        return platform::setError(error, platform::errorWithDescription(
                                             QVErrorDomain, -1, QStringLiteral("A catalog can only be exported to a file on this computer."),
                                             url.displayString()));
    // Works on copies, so m_mutex is free while the file is written.
    return QVCatalogFile::write(catalog(), file.path(), error);
}
