/*
 * Drives a QVCatalog as its callers do: adding mappings, looking identifiers up, editing entries
 * by index, and reading and writing catalog files. A change shows in three places, the entry list,
 * the announcements to observers and the list stored in the preferences, and the tests compare
 * these. Lookups come in two forms: the mappingFor methods give null when nothing maps, the URLFor
 * methods fall back to the address they were given. Two tests compare answers with the xmlcatalog
 * tool, and the last one does lookups on four threads while the catalog changes.
 */
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogEntryNextCatalog.h"

#include "QVServices/PreferencesTestSupport.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace QuorvelTest;
using platform::URL;

namespace {

URL url(const QString& text) { return URL::URLWithString(text); }

QString fixture(const char* name) { return dataPath(QStringLiteral("catalog/") + QLatin1String(name)); }

// A catalog over preferences of the test's own, written without synchronising to disk.
class Catalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_preferences = installPreferences();
        m_preferences->setAutoSynchroniseEnabled(false);
    }
    QVariantList stored() const { return m_preferences->defaults().arrayForKey(QVCatalogKey); }
    static QStringList types(const QVCatalog::Entries& entries)
    {
        QStringList t;
        for (const auto& e : entries)
            t << e->catalogEntryType() + QLatin1Char(' ') + e->mapFrom() + QLatin1String(" -> ") + e->URL().absoluteString();
        return t;
    }

    std::shared_ptr<TestPreferences> m_preferences;
    // Constructed with the fixture, before SetUp installs the preferences. The tests find its
    // changes in those preferences, so a catalog mustn't settle on a store when it is constructed.
    QVCatalog m_catalog;
};

}  // namespace

TEST_F(Catalog, LookupsAndTheirFallbacks)
{
    m_catalog.addMappingFromPublicIDToURL("-//X//DTD A//EN", url("file:///dtd/a.dtd"));
    m_catalog.addMappingFromSystemIDToURL("http://x/only-as-system.xsd", url("file:///xsd/s.xsd"));
    m_catalog.addMappingFromURIToURL("http://x/ns", url("file:///xsd/ns.xsd"));
    m_catalog.addMappingFromRewriteSystemIDStartStringToURL("http://x/rw/", url("file:///short/"));
    m_catalog.addMappingFromRewriteSystemIDStartStringToURL("http://x/rw/long/", url("file:///long/"));
    m_catalog.addMappingFromRewriteURIToURL("http://x/schemas", url("file:///schemas"));

    // Blanks in the query are normalised before matching: the tab becomes a space and the outer
    // blanks go, leaving -//X//DTD A//EN.
    EXPECT_EQ(m_catalog.URLForPublicIDSystemID(" -//X//DTD\tA//EN\n", QString()), url("file:///dtd/a.dtd"));
    EXPECT_EQ(m_catalog.URLForPublicIDSystemID("-//X//DTD A//EN", "http://x/unmapped.dtd"), url("file:///dtd/a.dtd"));
    // A publicid URN is unwrapped first: here : stands for // and + for a space, which gives
    // -//X//DTD A//EN.
    EXPECT_EQ(m_catalog.URLForPublicIDSystemID("urn:publicid:-:X:DTD+A:EN", QString()), url("file:///dtd/a.dtd"));
    EXPECT_TRUE(m_catalog.URLForPublicIDSystemID("-//X//DTD Unmapped//EN", QString()).isNull());
    // With nothing mapped, URLForPublicIDSystemID returns the system identifier as the URL;
    // without one, as above, the result is null. mappingForPublicIDSystemID gives null in both
    // cases, so a caller can tell a catalog hit from the fallback.
    EXPECT_EQ(m_catalog.URLForPublicIDSystemID("-//X//DTD Unmapped//EN", "http://x/b.dtd"), url("http://x/b.dtd"));
    EXPECT_TRUE(m_catalog.mappingForPublicIDSystemID("-//X//DTD Unmapped//EN", "http://x/b.dtd").isNull());
    EXPECT_EQ(m_catalog.URLForPublicIDSystemID(QString(), "http://x/rw/a.dtd"), url("file:///short/a.dtd"));
    EXPECT_EQ(m_catalog.URLForPublicIDSystemID(QString(), "http://x/rw/long/a.dtd"), url("file:///long/a.dtd"));
    EXPECT_EQ(m_catalog.URLForPublicIDSystemID(QString(), "http://x/rw/with space.dtd"),
              url("file:///short/with%20space.dtd"));

    EXPECT_EQ(m_catalog.URLForURI("http://x/ns"), url("file:///xsd/ns.xsd"));
    EXPECT_EQ(m_catalog.URLForURI("http://x/schemas/a/b.xsd"), url("file:///schemas/a/b.xsd"));
    EXPECT_EQ(m_catalog.URLForURI("http://x/unmapped"), url("http://x/unmapped"));
    EXPECT_TRUE(m_catalog.mappingForURI("http://x/unmapped").isNull());
    // A URI mapped only as a system identifier is found either way.
    EXPECT_EQ(m_catalog.URLForURI("http://x/only-as-system.xsd"), url("file:///xsd/s.xsd"));
    EXPECT_EQ(m_catalog.mappingForURI("http://x/only-as-system.xsd"), url("file:///xsd/s.xsd"));
}

TEST_F(Catalog, EveryChangeIsAnnouncedAndStored)
{
    Announcements announcements(m_catalog, {QVCatalog::catalogKey});
    m_catalog.addMappingFromURIToURL("http://x/ns", url("file:///ns.xsd"));
    EXPECT_EQ(announcements.heard, QStringList({"will catalog", "did catalog"}));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].toMap().value(QVURIKey), "http://x/ns");

    announcements.heard.clear();
    m_catalog.setCatalog({QVCatalogEntry::catalogEntryWithPublicIDURL("-//X//EN", url("file:///x.dtd")),
                          QVCatalogEntry::catalogEntryWithNextCatalogURL(url("file:///next.xml"))});
    // setCatalog announces one outer change with three complete ones inside it, which makes 1 + 6
    // + 1 = 8 calls. An observer must therefore expect nested pairs and not take the first "did"
    // for the end of the change.
    EXPECT_EQ(announcements.heard, QStringList({"will catalog", "will catalog", "did catalog", "will catalog",
                                                "did catalog", "will catalog", "did catalog", "did catalog"}));
    EXPECT_EQ(stored().size(), 2);

    // The placeholder next catalog of earlier versions is no entry, yet the store is written.
    m_preferences->defaults().setObjectForKey(QVariantList{}, QVCatalogKey);
    // The stored list was emptied behind the catalog's back, so its return to two items proves
    // that this call wrote it.
    m_catalog.addNextCatalogURL(url("file:///empty-catalog"));
    EXPECT_EQ(m_catalog.catalog().size(), 2u);
    EXPECT_EQ(stored().size(), 2);

    announcements.heard.clear();
    m_catalog.removeAllItems();
    EXPECT_EQ(announcements.heard, QStringList({"will catalog", "did catalog"}));
    EXPECT_TRUE(m_catalog.catalog().empty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(m_catalog.mappingForPublicIDSystemID("-//X//EN", QString()).isNull());
}

TEST_F(Catalog, ASecondMappingOfAnIdentifierReplacesTheFirst)
{
    m_catalog.addMappingFromPublicIDToURL("-//X//EN", url("file:///first.dtd"));
    m_catalog.addMappingFromSystemIDToURL("-//X//EN", url("file:///system.dtd"));
    m_catalog.addNextCatalogURL(url("file:///next.xml"));
    // A mapping is replaced when both kind and identifier agree, and the new target takes the old
    // place in the list. The system and delegate entries with the same text stay apart, and a next
    // catalog whose URL is already listed adds nothing, so six calls leave four entries.
    m_catalog.addMappingFromPublicIDToURL("-//X//EN", url("file:///second.dtd"));
    m_catalog.addNextCatalogURL(url("file:///next.xml"));
    m_catalog.addMappingFromDelegatePublicIDStartStringToURL("-//X//EN", url("file:///delegate.xml"));
    EXPECT_EQ(types(m_catalog.catalog()),
              QStringList({"Public ID -//X//EN -> file:///second.dtd", "System ID -//X//EN -> file:///system.dtd",
                           "External Catalog  -> file:///next.xml",
                           "Delegate Public ID -//X//EN -> file:///delegate.xml"}));
    EXPECT_EQ(m_catalog.mappingForPublicIDSystemID("-//X//EN", QString()), url("file:///second.dtd"));
    EXPECT_EQ(stored().size(), 4);
}

TEST_F(Catalog, EntriesByIndex)
{
    m_catalog.addMappingFromURIToURL("a", url("file:///a"));
    m_catalog.addMappingFromURIToURL("b", url("file:///b"));
    EXPECT_EQ(m_catalog.catalogEntryAtIndex(1)->mapFrom(), "b");
    EXPECT_EQ(m_catalog.catalogEntryAtIndex(platform::NotFound), nullptr);
    EXPECT_EQ(m_catalog.catalogEntryAtIndex(2), nullptr);
    // Entries handed out are copies.
    m_catalog.catalogEntryAtIndex(0)->setURL(url("file:///changed"));
    // setURL went to a copy, so the catalog still gives the old target; changes have to go through
    // setCatalogEntryAtIndex.
    EXPECT_EQ(m_catalog.mappingForURI("a"), url("file:///a"));

    // NotFound as an index means append, and the call succeeds. Index 0 replaces the entry there,
    // even with another kind, so the mapping for "a" goes away. Index 9 lies beyond the three
    // entries: the call returns false and leaves the list as it was.
    EXPECT_TRUE(m_catalog.setCatalogEntryAtIndex(QVCatalogEntry::catalogEntryWithURIURL("c", url("file:///c")),
                                                 platform::NotFound));
    EXPECT_TRUE(m_catalog.setCatalogEntryAtIndex(QVCatalogEntry::catalogEntryWithSystemIDURL("s", url("file:///s")), 0));
    EXPECT_FALSE(m_catalog.setCatalogEntryAtIndex(QVCatalogEntry::catalogEntryWithURIURL("d", url("file:///d")), 9));
    EXPECT_EQ(types(m_catalog.catalog()),
              QStringList({"System ID s -> file:///s", "URI b -> file:///b", "URI c -> file:///c"}));
    EXPECT_TRUE(m_catalog.mappingForURI("a").isNull());
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(Catalog, AnImportedCatalogResolvesAsXmlcatalogDoes)
{
    const QString file = fixture("main.xml");
    ASSERT_TRUE(m_catalog.importCatalogWithURL(URL::fileURLWithPath(file), nullptr));
    struct Case {
        const char* identifier;
        bool isPublic;  // as xmlcatalog reads it: text that is no URI
    } cases[] = {
        {"-//Test//DTD Plain//EN", true},
        {"-//Test//DTD Spaced//EN", true},
        {"http://example.org/sys/a.dtd", false},
        {"http://example.org/rw/x.dtd", false},
        {"http://example.org/rw/deep/y.dtd", false},
        {"-//Delegated//DTD One//EN", true},
        {"-//Delegated//DTD Zero//EN", true},
        {"http://delegated.example/two.dtd", false},
        {"http://delegated.example/none.dtd", false},
        {"http://example.org/ns", false},
        {"http://example.org/schemas/a/b.xsd", false},
        {"http://delegated.example/uri/three", false},
        {"-//Test//DTD Grouped//EN", true},
        {"-//SystemPreferred//DTD Two//EN", true},
        {"-//Test//DTD Next//EN", true},
        {"http://example.org/next.dtd", false},
        {"http://example.org/next-ns", false},
        {"urn:publicid:-:Test:DTD+Plain:EN", false},
        {"http://nowhere.example/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString id = QString::fromUtf8(c.identifier);
        QProcess tool;
        // libxml2's command line tool serves as the reference, so it has to be installed where the
        // process can find it. It reads the catalog file itself, while m_catalog answers from the
        // imported entries.
        tool.start(QStringLiteral("xmlcatalog"), {file, id});
        ASSERT_TRUE(tool.waitForFinished(30000));
        // The answer is the last line printed. A "No entry for" line becomes a null string, so it
        // compares equal to a null mapping below.
        const QString output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last();
        const QString expected = output.startsWith(QLatin1String("No entry for")) ? QString() : output;

        URL mapped = c.isPublic ? m_catalog.mappingForPublicIDSystemID(id, QString())
                                : m_catalog.mappingForPublicIDSystemID(QString(), id);
        // An identifier that is no public one may be mapped as a system identifier or as a URI, so
        // the URI lookup is the second try.
        if (mapped.isNull() && !c.isPublic)
            mapped = m_catalog.mappingForURI(id);
        // The tool prints targets below the catalog's folder as paths.
        const QString ours = mapped.isNull() ? QString() : mapped.isFileURL() ? mapped.path() : mapped.absoluteString();
        EXPECT_EQ(ours, expected);
    }
}

TEST_F(Catalog, ImportFlattensGroupsAfterTheEntriesThatWereThere)
{
    m_catalog.addMappingFromURIToURL("http://kept/", url("file:///kept.xsd"));
    Announcements announcements(m_catalog, {QVCatalog::catalogKey});
    ASSERT_TRUE(m_catalog.importCatalogWithURL(URL::fileURLWithPath(fixture("main.xml")), nullptr));
    EXPECT_EQ(announcements.heard.first(), "will catalog");
    EXPECT_EQ(announcements.heard.last(), "did catalog");

    const QString base = URL::fileURLWithPath(fixture("")).absoluteString();
    const QVCatalog::Entries entries = m_catalog.catalog();
    const QStringList expected = {
        "URI http://kept/ -> file:///kept.xsd",
        "Public ID -//Test//DTD Plain//EN -> " + base + "dtd/plain.dtd",
        "Public ID -//Test//DTD Spaced//EN -> " + base + "dtd/spaced.dtd",
        "System ID http://example.org/sys/a.dtd -> " + base + "dtd/a.dtd",
        "Rewrite System ID http://example.org/rw/ -> " + base + "rewritten/",
        "Rewrite System ID http://example.org/rw/deep/ -> " + base + "deeper/",
        "Delegate Public ID -//Delegated// -> " + base + "sub/delegate.xml",
        "Delegate System ID http://delegated.example/ -> " + base + "sub/delegate.xml",
        "URI http://example.org/ns -> " + base + "xsd/ns.xsd",
        "Rewrite URI http://example.org/schemas/ -> " + base + "xsd/",
        "Delegate URI http://delegated.example/uri/ -> " + base + "sub/delegate.xml",
        "Public ID -//Test//DTD Grouped//EN -> http://mirror.example/g/grouped.dtd",
        "External Catalog  -> " + base + "sub/next.xml",
        "External Catalog  -> " + base + "sub/missing.xml",
    };
    // The entry that was there stays first and the 13 imported ones follow, which makes 14 in the
    // list and in the store.
    EXPECT_EQ(types(entries), expected);
    EXPECT_EQ(stored().size(), expected.size());
}

TEST_F(Catalog, ExportThenImportGivesTheSameEntries)
{
    QTemporaryDir dir;
    // One entry of each kind, some with awkward characters: & and " have to be escaped in XML
    // attributes, and the %20 and %23 in the targets have to survive as they are, since a decoded
    // %23 would become a # and start a fragment.
    const QVCatalog::Entries entries = {
        QVCatalogEntry::catalogEntryWithPublicIDURL("-//X//DTD A & B//EN", url("file:///dtd/a%20b.dtd")),
        QVCatalogEntry::catalogEntryWithDelegatePublicIDStartStringURL("-//D//", url("file:///d.xml")),
        QVCatalogEntry::catalogEntryWithSystemIDURL("http://x/s.dtd?v=1&w=\"2\"", url("file:///s%23.dtd")),
        QVCatalogEntry::catalogEntryWithDelegateSystemIDStartStringURL("http://d/", url("file:///d.xml")),
        QVCatalogEntry::catalogEntryWithRewriteSystemIDStartStringURL("http://r/", url("file:///r/")),
        QVCatalogEntry::catalogEntryWithURIURL("http://x/ns", url("http://mirror.example/ns.xsd")),
        QVCatalogEntry::catalogEntryWithDelegateURIStartStringURL("http://du/", url("file:///d.xml")),
        QVCatalogEntry::catalogEntryWithRewriteURIStartStringURL("http://ru/", url("file:///ru/")),
        QVCatalogEntry::catalogEntryWithNextCatalogURL(url("file:///nonexistent/next.xml")),
    };
    m_catalog.setCatalog(entries);
    const QString file = dir.filePath(QStringLiteral("exported catalog #1.xml"));
    ASSERT_TRUE(m_catalog.exportCatalogToURL(URL::fileURLWithPath(file), nullptr));

    QVCatalog imported;
    ASSERT_TRUE(imported.importCatalogWithURL(URL::fileURLWithPath(file), nullptr));
    const QVCatalog::Entries back = imported.catalog();
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i]->description().toStdString());
        // Asked both ways because a plain entry accepts its delegate variant with the same
        // identifier and URL; one direction could miss a changed kind.
        EXPECT_TRUE(entries[i]->isEqual(*back[i]) && back[i]->isEqual(*entries[i])) << back[i]->description().toStdString();
    }
    // libxml2 reads the exported file the same way.
    QProcess tool;
    tool.start(QStringLiteral("xmlcatalog"), {file, QStringLiteral("-//X//DTD A & B//EN")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), "file:///dtd/a%20b.dtd");
}

TEST_F(Catalog, BadCatalogFilesGiveAnErrorAndChangeNothing)
{
    QTemporaryDir dir;
    m_catalog.addMappingFromURIToURL("http://kept/", url("file:///kept.xsd"));
    const QStringList before = types(m_catalog.catalog());
    struct Case {
        URL file;
        const char* description;
    } cases[] = {
        {URL::fileURLWithPath(fixture("missing.xml")), "could not be read"},
        {URL::fileURLWithPath(dir.path()), "could not be read"},
        {URL::fileURLWithPath(fixture("malformed.xml")), "is not well-formed"},
        {URL::fileURLWithPath(fixture("not-a-catalog.xml")), "is not an XML catalog"},
        {url("http://catalogs.example/catalog.xml"), "Only catalog files on this computer"},
        {URL(), "Only catalog files on this computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Announcements announcements(m_catalog, {QVCatalog::catalogKey});
        platform::Error error;
        EXPECT_FALSE(m_catalog.importCatalogWithURL(c.file, &error));
        EXPECT_TRUE(error.localizedDescription().contains(QLatin1String(c.description)))
            << error.localizedDescription().toStdString();
        // A refused import leaves no trace: not even a "will" is announced, and the entries are
        // the same as before.
        EXPECT_TRUE(announcements.heard.isEmpty());
        EXPECT_EQ(types(m_catalog.catalog()), before);
    }
    platform::Error error;
    EXPECT_FALSE(m_catalog.importCatalogWithURL(URL::fileURLWithPath(fixture("malformed.xml")), &error));
    EXPECT_TRUE(error.localizedFailureReason().startsWith(QLatin1String("Line 5:")))
        << error.localizedFailureReason().toStdString();

    EXPECT_FALSE(m_catalog.exportCatalogToURL(URL::fileURLWithPath(dir.filePath("no/such/folder/c.xml")), &error));
    EXPECT_TRUE(error.localizedDescription().contains(QLatin1String("could not be written")));
}

TEST_F(Catalog, CatalogFilesOnTheWebComeThroughTheLoader)
{
    const URL remote = url("http://catalogs.example/next.xml");
    m_catalog.addNextCatalogURL(remote);
    EXPECT_TRUE(m_catalog.mappingForPublicIDSystemID("-//Remote//EN", QString()).isNull());  // no loader: skipped

    // A fresh catalog does the lookups with a loader, so they don't depend on what the first one
    // kept from its lookup without.
    QVCatalog second;
    second.addNextCatalogURL(remote);
    std::atomic<int> loads = 0;
    // The loader is static, so it isn't tied to one catalog. It captures loads and remote by
    // reference, which is why it must be taken out again before the test returns and those locals
    // are gone.
    QVCatalog::setRemoteCatalogLoader([&](const URL& u) -> std::optional<QByteArray> {
        ++loads;
        EXPECT_EQ(u, remote);
        return QByteArray("<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
                          "<public publicId='-//Remote//EN' uri='remote.dtd'/></catalog>");
    });
    // The relative remote.dtd is resolved against the address the file was loaded from.
    EXPECT_EQ(second.mappingForPublicIDSystemID("-//Remote//EN", QString()), url("http://catalogs.example/remote.dtd"));
    EXPECT_EQ(second.mappingForPublicIDSystemID("-//Remote//EN", QString()), url("http://catalogs.example/remote.dtd"));
    EXPECT_EQ(loads, 1);  // read once, then kept
    QVCatalog::setRemoteCatalogLoader(nullptr);
}

TEST_F(Catalog, LookupsOnOtherThreadsWhileTheCatalogChanges)
{
    const URL next = URL::fileURLWithPath(fixture("sub/next.xml"));
    const URL expectedNext = URL::fileURLWithPath(fixture("sub/next.dtd"));
    m_catalog.addNextCatalogURL(next);
    std::atomic<bool> done = false;
    std::atomic<int> wrong = 0;
    std::atomic<int> lookups = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            while (!done) {
                // Null is a right answer, as the writer may have just removed the mapping. What
                // must not turn up is a different URL.
                const URL a = m_catalog.mappingForPublicIDSystemID("-//Stress//DTD A//EN", QString());
                if (!a.isNull() && a != url("file:///stress/a.dtd"))
                    ++wrong;
                const URL n = m_catalog.mappingForPublicIDSystemID("-//Test//DTD Next//EN", QString());
                if (!n.isNull() && n != expectedNext)
                    ++wrong;
                // This one can't be null: without a mapping the fallback gives the URI itself.
                const URL u = m_catalog.URLForURI(QStringLiteral("http://stress/%1").arg(t));
                if (u.isNull())
                    ++wrong;
                (void)m_catalog.catalog();
                (void)m_catalog.catalogEntryAtIndex(1);
                ++lookups;
            }
        });
    }
    // i % 4 covers the four URIs the readers ask for. At 0, 10, 20 and so on the list is emptied;
    // after 10 the next catalog stays away until 14, the next multiple of 7, so readers can meet
    // both states. At 0, 25, 50 and so on setCatalog leaves just the next catalog.
    for (int i = 0; i < 150; ++i) {
        m_catalog.addMappingFromPublicIDToURL("-//Stress//DTD A//EN", url("file:///stress/a.dtd"));
        m_catalog.addMappingFromURIToURL(QStringLiteral("http://stress/%1").arg(i % 4), url("file:///stress/u.xsd"));
        if (i % 10 == 0)
            m_catalog.removeAllItems();
        if (i % 25 == 0)
            m_catalog.setCatalog({QVCatalogEntry::catalogEntryWithNextCatalogURL(next)});
        if (i % 7 == 0)
            m_catalog.addNextCatalogURL(next);
    }
    // Keeps the readers going until they have made 200 lookups between them; setting done right
    // after the loop could stop slow threads before they had looked anything up.
    while (lookups < 200)
        std::this_thread::yield();
    done = true;
    // Joined before the locals they refer to go out of scope; destroying a std::thread that is
    // still joinable would also end the program.
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong, 0);
}
