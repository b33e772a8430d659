#include "QVXML/Catalog/QVCatalogResolver.h"

#include <algorithm>

using Kind = QVCatalogRule::Kind;

namespace {

// Catalogs nested deeper than this are taken for a loop.
constexpr int MaximumDepth = 50;
// Delegate catalogs tried for one identifier, at most.
constexpr size_t MaximumDelegates = 50;

bool startsWith(const QString& identifier, const QString& start) { return identifier.startsWith(start); }

}  // namespace

QVCatalogResolver::QVCatalogResolver(QVCatalogRuleListPtr rules, Loader loader)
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
    if (!m_rules || URI.isNull())
        return QString();
    const Answer answer = resolveURIInCatalog(*m_rules, URI, 0);
    return answer.outcome == Outcome::Found ? answer.url : QString();
}

QVCatalogResolver::Answer QVCatalogResolver::resolveInCatalog(const QVCatalogRuleList& rules, QString publicID,
                                                              QString systemID, int depth) const
{
    if (publicID.isNull() && systemID.isNull())
        return {};
    if (!publicID.isNull()) {
        publicID = QVCatalogRule::normalizePublicID(publicID);
        if (publicID.isEmpty())
            publicID = QString();
    }
    if (publicID.startsWith(QVCatalogRule::PublicIDURNPrefix)) {
        const QString unwrapped = QVCatalogRule::unwrapPublicIDURN(publicID);
        if (systemID == unwrapped)
            return resolveInCatalog(rules, unwrapped, QString(), depth);
        return resolveInCatalog(rules, unwrapped, systemID, depth);
    }
    if (systemID.startsWith(QVCatalogRule::PublicIDURNPrefix)) {
        const QString unwrapped = QVCatalogRule::unwrapPublicIDURN(systemID);
        if (publicID.isNull())
            return resolveInCatalog(rules, unwrapped, QString(), depth);
        if (publicID == unwrapped)
            return resolveInCatalog(rules, publicID, QString(), depth);
        return resolveInCatalog(rules, publicID, unwrapped, depth);
    }
    return resolveEntries(rules, publicID, systemID, depth);
}

template <typename Lookup>
QVCatalogResolver::Answer QVCatalogResolver::delegate(const QVCatalogRuleList& rules,
                                                      std::initializer_list<Kind> kinds, const QString& identifier,
                                                      bool publicOnly, Lookup lookup) const
{
    std::vector<QString> tried;
    for (const QVCatalogRule& rule : rules) {
        if (std::find(kinds.begin(), kinds.end(), rule.kind) == kinds.end() || !startsWith(identifier, rule.name))
            continue;
        if (publicOnly && !rule.preferPublic)
            continue;
        if (std::find(tried.begin(), tried.end(), rule.url) != tried.end())
            continue;
        if (tried.size() < MaximumDelegates)
            tried.push_back(rule.url);
        if (const QVCatalogRuleListPtr children = m_loader(rule.url)) {
            const Answer answer = lookup(*children);
            if (answer.outcome != Outcome::NotFound)
                return answer;
        }
    }
    return {Outcome::Stop, QString()};
}

QVCatalogResolver::Answer QVCatalogResolver::resolveEntries(const QVCatalogRuleList& rules, const QString& publicID,
                                                            const QString& systemID, int depth) const
{
    if (depth > MaximumDepth)
        return {};
    bool haveNext = false;
    if (!systemID.isNull()) {
        const QVCatalogRule* rewrite = nullptr;
        bool haveDelegate = false;
        for (const QVCatalogRule& rule : rules) {
            switch (rule.kind) {
            case Kind::System:
                if (rule.name == systemID)
                    return {Outcome::Found, rule.url};
                break;
            case Kind::RewriteSystem:
                if (startsWith(systemID, rule.name) && (!rewrite || rule.name.size() > rewrite->name.size()))
                    rewrite = &rule;
                break;
            case Kind::DelegateSystem:
                haveDelegate = haveDelegate || startsWith(systemID, rule.name);
                break;
            case Kind::NextCatalog:
                haveNext = true;
                break;
            default:
                break;
            }
        }
        if (rewrite)
            return {Outcome::Found, rewrite->url + systemID.mid(rewrite->name.size())};
        if (haveDelegate)
            return delegate(rules, {Kind::DelegateSystem}, systemID, false, [&](const QVCatalogRuleList& children) {
                return resolveInCatalog(children, QString(), systemID, depth + 1);
            });
    }
    if (!publicID.isNull()) {
        bool haveDelegate = false;
        for (const QVCatalogRule& rule : rules) {
            switch (rule.kind) {
            case Kind::Public:
                if (rule.name == publicID)
                    return {Outcome::Found, rule.url};
                break;
            case Kind::DelegatePublic:
                haveDelegate = haveDelegate || (startsWith(publicID, rule.name) && rule.preferPublic);
                break;
            case Kind::NextCatalog:
                haveNext = haveNext || systemID.isNull();
                break;
            default:
                break;
            }
        }
        if (haveDelegate)
            return delegate(rules, {Kind::DelegatePublic}, publicID, true, [&](const QVCatalogRuleList& children) {
                return resolveInCatalog(children, publicID, QString(), depth + 1);
            });
    }
    if (haveNext) {
        for (const QVCatalogRule& rule : rules) {
            if (rule.kind != Kind::NextCatalog)
                continue;
            if (const QVCatalogRuleListPtr children = m_loader(rule.url)) {
                const Answer answer = resolveInCatalog(*children, publicID, systemID, depth + 1);
                if (answer.outcome != Outcome::NotFound)
                    return answer;
            }
        }
    }
    return {};
}

QVCatalogResolver::Answer QVCatalogResolver::resolveURIInCatalog(const QVCatalogRuleList& rules, const QString& URI,
                                                                 int depth) const
{
    if (URI.startsWith(QVCatalogRule::PublicIDURNPrefix))
        return resolveInCatalog(rules, QVCatalogRule::unwrapPublicIDURN(URI), QString(), depth);
    return resolveURIEntries(rules, URI, depth);
}

QVCatalogResolver::Answer QVCatalogResolver::resolveURIEntries(const QVCatalogRuleList& rules, const QString& URI,
                                                               int depth) const
{
    if (depth > MaximumDepth)
        return {};
    const QVCatalogRule* rewrite = nullptr;
    bool haveDelegate = false;
    bool haveNext = false;
    for (const QVCatalogRule& rule : rules) {
        switch (rule.kind) {
        case Kind::URI:
            if (rule.name == URI)
                return {Outcome::Found, rule.url};
            break;
        case Kind::RewriteURI:
            if (startsWith(URI, rule.name) && (!rewrite || rule.name.size() > rewrite->name.size()))
                rewrite = &rule;
            break;
        case Kind::DelegateURI:
            haveDelegate = haveDelegate || startsWith(URI, rule.name);
            break;
        case Kind::NextCatalog:
            haveNext = true;
            break;
        default:
            break;
        }
    }
    if (rewrite)
        return {Outcome::Found, rewrite->url + URI.mid(rewrite->name.size())};
    if (haveDelegate)
        return delegate(rules, {Kind::DelegateSystem, Kind::DelegateURI}, URI, false,
                        [&](const QVCatalogRuleList& children) { return resolveURIInCatalog(children, URI, depth + 1); });
    if (haveNext) {
        for (const QVCatalogRule& rule : rules) {
            if (rule.kind != Kind::NextCatalog)
                continue;
            if (const QVCatalogRuleListPtr children = m_loader(rule.url)) {
                const Answer answer = resolveURIInCatalog(*children, URI, depth + 1);
                if (answer.outcome != Outcome::NotFound)
                    return answer;
            }
        }
    }
    return {};
}
