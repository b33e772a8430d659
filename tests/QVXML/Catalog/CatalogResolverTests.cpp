// Resolution order over rule lists held in memory: an exact system identifier beats any
// rewrite, the longest rewrite start string wins (the first of equal ones), the system
// identifier is tried before the public one, a delegatePublic entry counts only under
// prefer="public", a matching delegate ends the resolution even when its catalogs map
// nothing, next catalogs come last; URIs likewise. The rules are listed so that a walk that
// stops at the first plausible rule would answer differently.
#include "QVXML/Catalog/QVCatalogResolver.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Kind = QVCatalogRule::Kind;

// Builds a rule in memory. A null name gives a null string, as for a next catalog, which has
// nothing to match. preferPublic defaults to true, so a rule has to ask for the other preference.
QVCatalogRule rule(Kind kind, const char* name, const char* url, bool preferPublic = true)
{
    QVCatalogRule r;
    r.kind = kind;
    r.name = name ? QString::fromUtf8(name) : QString();
    r.url = QString::fromUtf8(url);
    r.preferPublic = preferPublic;
    return r;
}

QVCatalogRuleIndexPtr index(QVCatalogRuleList rules) { return std::make_shared<QVCatalogRuleIndex>(std::move(rules)); }

}  // namespace

TEST(CatalogResolver, ResolutionOrder)
{
    const QVCatalogRuleIndexPtr top = index({
        rule(Kind::RewriteSystem, "http://x/", "file:///rw/"),
        rule(Kind::System, "http://x/exact.dtd", "file:///exact.dtd"),
        rule(Kind::System, "http://x/exact.dtd", "file:///second.dtd"),
        rule(Kind::RewriteSystem, "http://x/a/", "file:///mid-first/"),
        rule(Kind::RewriteSystem, "http://x/a/b/", "file:///long/"),
        rule(Kind::RewriteSystem, "http://x/a/", "file:///mid-second/"),
        rule(Kind::DelegatePublic, "-//Sys//", "delegate-public.xml", false),
        rule(Kind::Public, "-//X//A//EN", "file:///public-a.dtd"),
        rule(Kind::NextCatalog, nullptr, "next.xml"),
        rule(Kind::DelegateSystem, "http://d/", "delegate.xml"),
        rule(Kind::RewriteURI, "http://x/ns/", "file:///ns-rw/"),
        rule(Kind::URI, "http://x/ns/main", "file:///main.xsd"),
        rule(Kind::RewriteURI, "http://x/ns/sub/", "file:///sub/"),
    });
    const std::map<QString, QVCatalogRuleIndexPtr> files = {
        {"next.xml", index({
                         rule(Kind::Public, "-//Sys//B//EN", "file:///next-b.dtd"),
                         rule(Kind::System, "http://n/next.dtd", "file:///next.dtd"),
                         rule(Kind::System, "http://d/two.dtd", "file:///not-reached.dtd"),
                         rule(Kind::URI, "http://n/ns", "file:///next-ns.xsd"),
                     })},
        {"delegate.xml", index({rule(Kind::System, "http://d/one.dtd", "file:///d1.dtd")})},
        {"delegate-public.xml", index({rule(Kind::Public, "-//Sys//B//EN", "file:///ignored.dtd")})},
    };
    // Takes the place of reading files: the resolver asks for a catalog by the URL in its rule,
    // and gets null for a name not in the map. files is captured by reference, so it must outlive
    // the resolver.
    const QVCatalogResolver resolver(top, [&](const QString& url) {
        const auto it = files.find(url);
        return it == files.end() ? nullptr : it->second;
    });

    struct Case {
        const char* publicID;
        const char* systemID;
        const char* expected;  // null: no mapping
    } cases[] = {
        {nullptr, "http://x/exact.dtd", "file:///exact.dtd"},
        {nullptr, "http://x/a/b/c.dtd", "file:///long/c.dtd"},
        {nullptr, "http://x/a/c.dtd", "file:///mid-first/c.dtd"},
        {nullptr, "http://x/other.dtd", "file:///rw/other.dtd"},
        {"-//X//A//EN", "http://x/other.dtd", "file:///rw/other.dtd"},
        {"-//X//A//EN", "http://unmapped/a.dtd", "file:///public-a.dtd"},
        {"  -//X//A//EN\n", nullptr, "file:///public-a.dtd"},
        {"-//Sys//B//EN", nullptr, "file:///next-b.dtd"},
        {nullptr, "http://n/next.dtd", "file:///next.dtd"},
        {nullptr, "http://d/one.dtd", "file:///d1.dtd"},
        {nullptr, "http://d/two.dtd", nullptr},
        {"-//Y//Unmapped//EN", "http://unmapped/b.dtd", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.publicID ? c.publicID : "-") + " " + (c.systemID ? c.systemID : "-"));
        const QString publicID = c.publicID ? QString::fromUtf8(c.publicID) : QString();
        const QString systemID = c.systemID ? QString::fromUtf8(c.systemID) : QString();
        // Null and empty strings compare equal, so an unmapped case accepts either.
        EXPECT_EQ(resolver.resolve(publicID, systemID), c.expected ? QString::fromUtf8(c.expected) : QString());
    }

    const std::pair<const char*, const char*> URIs[] = {
        {"http://x/ns/main", "file:///main.xsd"},
        {"http://x/ns/a.xsd", "file:///ns-rw/a.xsd"},
        {"http://x/ns/sub/a.xsd", "file:///sub/a.xsd"},
        {"http://n/ns", "file:///next-ns.xsd"},
        {"http://x/unmapped", nullptr},
    };
    for (const auto& [URI, expected] : URIs) {
        SCOPED_TRACE(URI);
        EXPECT_EQ(resolver.resolveURI(QString::fromUtf8(URI)), expected ? QString::fromUtf8(expected) : QString());
    }
}
