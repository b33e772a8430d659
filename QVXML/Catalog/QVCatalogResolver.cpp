/*
 * Looks up a public ID, system ID or URI in a catalog and the catalogs it refers to, and gives
 * back the mapped URL text. The work alternates between two steps: the InCatalog methods unwrap
 * and tidy identifiers, and the Entries methods match them against one catalog's rules before
 * going on, one depth further, to delegate or next catalogs fetched through m_loader. A Found
 * answer ends the search, Stop ends it without a URL, and NotFound lets the caller try its next
 * catalog.
 */
#include "QVXML/Catalog/QVCatalogResolver.h"

#include <algorithm>

using Kind = QVCatalogRule::Kind;

namespace {

// Catalogs nested deeper than this are taken for a loop.
constexpr int MaximumDepth = 50;
// Delegate catalogs tried for one identifier, at most.
constexpr size_t MaximumDelegates = 50;

}  // namespace

QVCatalogResolver::QVCatalogResolver(QVCatalogRuleIndexPtr rules, Loader loader)
    : m_rules(std::move(rules)), m_loader(std::move(loader))
{
}

QString QVCatalogResolver::resolve(const QString& publicID, const QString& systemID) const
{
    if (!m_rules)
        return QString();
    const Answer answer = resolveInCatalog(*m_rules, publicID, systemID, 0);
    return answer.outcome == Outcome::Found ? answer.url : QString();
}

QString QVCatalogResolver::resolveURI(const QString& URI) const
{
    // The null test is made here because the URI methods below have none. An empty URI is not null
    // and is still looked up.
    if (!m_rules || URI.isNull())
        return QString();
    const Answer answer = resolveURIInCatalog(*m_rules, URI, 0);
    return answer.outcome == Outcome::Found ? answer.url : QString();
}

QVCatalogResolver::Answer QVCatalogResolver::resolveInCatalog(const QVCatalogRuleIndex& rules, QString publicID,
                                                              QString systemID, int depth) const
{
    if (publicID.isNull() && systemID.isNull())
        return {};
    if (!publicID.isNull()) {
        publicID = QVCatalogRule::normalizePublicID(publicID);
        // A public ID left empty by normalising counts as not given, so it is not matched against
        // the public entries.
        if (publicID.isEmpty())
            publicID = QString();
    }
    // Unwrapping restarts the method at the same depth, since no further catalog has been entered,
    // and the unwrapped name is normalised in its turn.
    if (publicID.startsWith(QVCatalogRule::PublicIDURNPrefix)) {
        const QString unwrapped = QVCatalogRule::unwrapPublicIDURN(publicID);
        // A system ID that merely repeats the public ID is dropped; otherwise it would be tried
        // against the system entries first.
        if (systemID == unwrapped)
            return resolveInCatalog(rules, unwrapped, QString(), depth);
        return resolveInCatalog(rules, unwrapped, systemID, depth);
    }
    if (systemID.startsWith(QVCatalogRule::PublicIDURNPrefix)) {
        const QString unwrapped = QVCatalogRule::unwrapPublicIDURN(systemID);
        // With no public ID given, the unwrapped name takes its place and is matched against the
        // public entries instead of the system ones.
        if (publicID.isNull())
            return resolveInCatalog(rules, unwrapped, QString(), depth);
        if (publicID == unwrapped)
            return resolveInCatalog(rules, publicID, QString(), depth);
        // The two names differ, so the given public ID stays and the unwrapped name is tried
        // before it as the system ID.
        return resolveInCatalog(rules, publicID, unwrapped, depth);
    }
    return resolveEntries(rules, publicID, systemID, depth);
}

// Searches the catalogs named by matching delegate rules, in the order rules.delegates() gives
// them, until lookup returns something other than NotFound. The lookup is a template parameter so
// that system, public and URI searches share this loop, each passing its own recursion.
template <typename Lookup>
QVCatalogResolver::Answer QVCatalogResolver::delegate(const QVCatalogRuleIndex& rules,
                                                      std::initializer_list<Kind> kinds, const QString& identifier,
                                                      bool publicOnly, Lookup lookup) const
{
    std::vector<QString> tried;
    for (const QVCatalogRule* delegateRule : rules.delegates()) {
        const QVCatalogRule& rule = *delegateRule;
        if (std::find(kinds.begin(), kinds.end(), rule.kind) == kinds.end() || !identifier.startsWith(rule.name))
            continue;
        if (publicOnly && !rule.preferPublic)
            continue;
        if (std::find(tried.begin(), tried.end(), rule.url) != tried.end())
            continue;
        if (tried.size() < MaximumDelegates)
            tried.push_back(rule.url);
        if (const QVCatalogRuleIndexPtr children = m_loader(rule.url)) {
            const Answer answer = lookup(*children);
            if (answer.outcome != Outcome::NotFound)
                return answer;
        }
    }
    // Delegation is final: when the matching catalogs lack the identifier or cannot be loaded, the
    // search stops. For a system ID this means that the public entries and the next catalogs are
    // not consulted.
    return {Outcome::Stop, QString()};
}

QVCatalogResolver::Answer QVCatalogResolver::resolveEntries(const QVCatalogRuleIndex& rules, const QString& publicID,
                                                            const QString& systemID, int depth) const
{
    // The first catalog has depth 0, so one that names itself as its next catalog is searched at
    // depths 0 to 50, and the call with 51 returns here.
    if (depth > MaximumDepth)
        return {};
    if (!systemID.isNull()) {
        if (const QVCatalogRule* rule = rules.exact(Kind::System, systemID))
            return {Outcome::Found, rule->url};
        // Only the matched prefix is replaced. If the rule's name has 31 characters, mid(31) keeps
        // what follows it, such as /xhtml1-strict.dtd, to go after the rule's URL.
        if (const QVCatalogRule* rewrite = rules.longestRewrite(Kind::RewriteSystem, systemID))
            return {Outcome::Found, rewrite->url + systemID.mid(rewrite->name.size())};
        if (rules.hasDelegate(Kind::DelegateSystem, systemID, false))
            return delegate(rules, {Kind::DelegateSystem}, systemID, false, [&](const QVCatalogRuleIndex& children) {
                return resolveInCatalog(children, QString(), systemID, depth + 1);
            });
    }
    // Reached only when the system ID had no exact, rewrite or delegate match, so system entries
    // win over public ones within a catalog.
    if (!publicID.isNull()) {
        if (const QVCatalogRule* rule = rules.exact(Kind::Public, publicID))
            return {Outcome::Found, rule->url};
        if (rules.hasDelegate(Kind::DelegatePublic, publicID, true))
            return delegate(rules, {Kind::DelegatePublic}, publicID, true, [&](const QVCatalogRuleIndex& children) {
                return resolveInCatalog(children, publicID, QString(), depth + 1);
            });
    }
    // Next catalogs receive both identifiers, unlike delegates, which receive only the one that
    // matched. A catalog that cannot be loaded is passed over.
    for (const QVCatalogRule* rule : rules.nextCatalogs()) {
        if (const QVCatalogRuleIndexPtr children = m_loader(rule->url)) {
            const Answer answer = resolveInCatalog(*children, publicID, systemID, depth + 1);
            if (answer.outcome != Outcome::NotFound)
                return answer;
        }
    }
    return {};
}

QVCatalogResolver::Answer QVCatalogResolver::resolveURIInCatalog(const QVCatalogRuleIndex& rules, const QString& URI,
                                                                 int depth) const
{
    // A URI that wraps a public ID leaves the URI search for good: the public entries are
    // consulted, here and in further catalogs.
    if (URI.startsWith(QVCatalogRule::PublicIDURNPrefix))
        return resolveInCatalog(rules, QVCatalogRule::unwrapPublicIDURN(URI), QString(), depth);
    return resolveURIEntries(rules, URI, depth);
}

QVCatalogResolver::Answer QVCatalogResolver::resolveURIEntries(const QVCatalogRuleIndex& rules, const QString& URI,
                                                               int depth) const
{
    if (depth > MaximumDepth)
        return {};
    if (const QVCatalogRule* rule = rules.exact(Kind::URI, URI))
        return {Outcome::Found, rule->url};
    if (const QVCatalogRule* rewrite = rules.longestRewrite(Kind::RewriteURI, URI))
        return {Outcome::Found, rewrite->url + URI.mid(rewrite->name.size())};
    // A DelegateURI rule opens this branch; once open, DelegateSystem rules whose name begins the
    // URI are followed too.
    if (rules.hasDelegate(Kind::DelegateURI, URI, false))
        return delegate(rules, {Kind::DelegateSystem, Kind::DelegateURI}, URI, false,
                        [&](const QVCatalogRuleIndex& children) { return resolveURIInCatalog(children, URI, depth + 1); });
    // A Stop from a nested catalog is passed up like a result, so the catalogs listed after it are
    // not tried.
    for (const QVCatalogRule* rule : rules.nextCatalogs()) {
        if (const QVCatalogRuleIndexPtr children = m_loader(rule->url)) {
            const Answer answer = resolveURIInCatalog(*children, URI, depth + 1);
            if (answer.outcome != Outcome::NotFound)
                return answer;
        }
    }
    return {};
}
