#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "platform/Paths.h"

#include "QVServices/PreferencesTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace QuorvelTest;
using platform::URL;

namespace {

URL url(const QString& text) { return URL::URLWithString(text); }

QVariantMap item(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(k, v);
    return m;
}

// The stored list as JSON text, so that failures show it.
QString json(const QVariantList& list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact));
}

class PreferencesCatalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_preferences = installPreferences();
        m_preferences->setAutoSynchroniseEnabled(false);
    }
    QVariantList stored() const { return m_preferences->defaults().arrayForKey(QVCatalogKey); }

    std::shared_ptr<TestPreferences> m_preferences;
};

}  // namespace

TEST_F(PreferencesCatalog, TheBuiltInCatalogIsStoredAndResolvesToDebiansCopies)
{
    const std::shared_ptr<QVCatalog> shared = QVCatalog::sharedCatalog();
    // The order matters. The shared catalog outlives a test, so it is emptied first; then the key
    // is removed, since an empty stored list counts as a stored catalog and would keep the
    // unforced registration from filling it.
    shared->removeAllItems();
    m_preferences->defaults().removeObjectForKey(QVCatalogKey);
    QVCatalogPreferences::registerDefaultCatalog(*m_preferences, false);

    ASSERT_EQ(stored().size(), 16);
    EXPECT_EQ(stored()[0].toMap(), item({{QVTypeKey, "Public ID"},
                                         {QVPublicIDKey, "-//Apple//DTD PLIST 1.0//EN"},
                                         {QVURLKey, "quorvel://resource/Catalog/PropertyList-1.0.dtd"}}));
    // Every local target exists, so the table follows what the packages install.
    for (const auto& entry : shared->catalog()) {
        SCOPED_TRACE(entry->description().toStdString());
        // Web targets are passed over here, as they have no file to look for.
        if (entry->URL().isFileURL()) {
            EXPECT_TRUE(QFileInfo::exists(entry->URL().path()));
        }
    }

    struct Case {
        const char* publicID;
        const char* systemID;  // resolved as a URI when there is no public ID
        QString expected;
    } cases[] = {
        {"-//OASIS//DTD DocBook XML V4.5//EN", nullptr, "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd"},
        {nullptr, "http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd",
         "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd"},
        {nullptr, "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd",
         "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd"},
        {"-//OASIS//DTD Entity Resolution XML Catalog V1.0//EN", nullptr, "/usr/share/xml/schema/xml-core/catalog.dtd"},
        {"-//OASIS//DTD DITA Topic//EN", nullptr, "/usr/share/dita-ot/dtd/technicalContent/dtd/topic.dtd"},
        {nullptr, "http://docbook.org/ns/docbook", "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd"},
        {nullptr, "http://www.docbook.org/xml/5.0/xsd/xlink.xsd", "/usr/share/xml/docbook/schema/xsd/5.0/xlink.xsd"},
        {nullptr, "http://www.w3.org/2001/xml.xsd", "/usr/share/xml/docbook/schema/xsd/5.0/xml.xsd"},
        {"-//Apple//DTD PLIST 1.0//EN", nullptr,
         QDir::cleanPath(platform::Paths::resourcesFolder()) + "/Catalog/PropertyList-1.0.dtd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.publicID ? c.publicID : c.systemID);
        // A row with a public identifier is looked up by it with a null system identifier; the
        // others go through the URI lookup, even where the text is a DTD's system identifier.
        const URL mapped = c.publicID ? shared->mappingForPublicIDSystemID(c.publicID, QString())
                                      : shared->mappingForURI(QString::fromLatin1(c.systemID));
        EXPECT_TRUE(mapped.isFileURL());
        EXPECT_EQ(mapped.path(), c.expected);
        // The path comparison alone would pass for a file that isn't installed.
        EXPECT_TRUE(QFileInfo::exists(mapped.path()));
    }
    // Without a local copy the schema's own address is where it comes from.
    EXPECT_EQ(shared->mappingForURI("http://www.w3.org/2001/XMLSchema"), url("http://www.w3.org/2001/XMLSchema.xsd"));
}

TEST_F(PreferencesCatalog, AStoredCatalogIsKeptUnlessForced)
{
    const std::shared_ptr<QVCatalog> shared = QVCatalog::sharedCatalog();
    shared->removeAllItems();
    // An empty list is a value, not a missing key, so the unforced registration leaves both it and
    // the shared catalog empty. Forced registration replaces it with the 16 built-in entries.
    m_preferences->defaults().setObjectForKey(QVariantList{}, QVCatalogKey);
    QVCatalogPreferences::registerDefaultCatalog(*m_preferences, false);
    EXPECT_TRUE(shared->catalog().empty());
    EXPECT_TRUE(stored().isEmpty());
    QVCatalogPreferences::registerDefaultCatalog(*m_preferences, true);
    EXPECT_EQ(shared->catalog().size(), 16u);
    EXPECT_EQ(stored().size(), 16);
}

TEST_F(PreferencesCatalog, EntriesRoundTripWithResourceURLsThroughAMovedInstallation)
{
    QTemporaryDir root;
    // A # left unencoded in a URL starts a fragment, and a space must be written %20, so this
    // folder is recognised in the targets only if paths and URLs are converted properly.
    const QString first = root.filePath("first #1/resources");
    const QString moved = root.filePath("moved/resources");
    QDir().mkpath(first);
    // The resource folder is taken from this variable, so setting it decides which targets below
    // count as resources.
    qputenv("QUORVEL_RESOURCES_DIR", first.toUtf8());

    const QVCatalog::Entries entries = {
        QVCatalogEntry::catalogEntryWithPublicIDURL("-//X//EN", URL::fileURLWithPath(first + "/Catalog/x.dtd")),
        QVCatalogEntry::catalogEntryWithDelegateSystemIDStartStringURL("http://s/", url("file:///usr/share/d.xml")),
        QVCatalogEntry::catalogEntryWithRewriteSystemIDStartStringURL("http://s/", URL::fileURLWithPath(first + "/rw/")),
        QVCatalogEntry::catalogEntryWithURIURL("http://u/", url("http://mirror.example/u.xsd")),
        QVCatalogEntry::catalogEntryWithDelegateURIStartStringURL("http://du/", url("file:///d.xml")),
        QVCatalogEntry::catalogEntryWithRewriteURIStartStringURL("http://ru/", url("file:///ru/")),
        QVCatalogEntry::catalogEntryWithDelegatePublicIDStartStringURL("-//D//", url("file:///dp.xml")),
        QVCatalogEntry::catalogEntryWithSystemIDURL("http://s/x.dtd", url("file:///x.dtd")),
        QVCatalogEntry::catalogEntryWithNextCatalogURL(URL::fileURLWithPath(first + "/Catalog/next catalog.xml")),
        QVCatalogEntry::catalogEntryWithURIURL("http://no-url/", URL()),
    };
    QVCatalogPreferences::setCatalog(*m_preferences, entries);
    const QVariantList expected = {
        item({{QVTypeKey, "Public ID"}, {QVPublicIDKey, "-//X//EN"}, {QVURLKey, "quorvel://resource/Catalog/x.dtd"}}),
        item({{QVTypeKey, "Delegate System ID"}, {QVSystemIDStartStringKey, "http://s/"}, {QVURLKey, "file:///usr/share/d.xml"}}),
        item({{QVTypeKey, "Rewrite System ID"}, {QVSystemIDStartStringKey, "http://s/"}, {QVURLKey, "quorvel://resource/rw/"}}),
        item({{QVTypeKey, "URI"}, {QVURIKey, "http://u/"}, {QVURLKey, "http://mirror.example/u.xsd"}}),
        item({{QVTypeKey, "Delegate URI"}, {QVURIStartStringKey, "http://du/"}, {QVURLKey, "file:///d.xml"}}),
        item({{QVTypeKey, "Rewrite URI"}, {QVURIStartStringKey, "http://ru/"}, {QVURLKey, "file:///ru/"}}),
        item({{QVTypeKey, "Delegate Public ID"}, {QVPublicIDStartStringKey, "-//D//"}, {QVURLKey, "file:///dp.xml"}}),
        item({{QVTypeKey, "System ID"}, {QVSystemIDKey, "http://s/x.dtd"}, {QVURLKey, "file:///x.dtd"}}),
        item({{QVTypeKey, "External Catalog"}, {QVURLKey, "quorvel://resource/Catalog/next%20catalog.xml"}}),
    };
    EXPECT_EQ(json(stored()), json(expected));

    // Another installation reads the stored catalog into its own resource folder.
    QDir().mkpath(moved);
    // From here the same stored text has to resolve below the other folder, so the variable is
    // changed before the catalog is read.
    qputenv("QUORVEL_RESOURCES_DIR", moved.toUtf8());
    const std::shared_ptr<QVCatalog> read = QVCatalogPreferences::catalog(*m_preferences);
    const QVCatalog::Entries back = read->catalog();
    ASSERT_EQ(back.size(), expected.size());
    // The index runs over the nine entries read back. They line up with the first nine given, as
    // the dropped one was last.
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i]->catalogEntryType(), entries[i]->catalogEntryType());
    EXPECT_EQ(back[0]->URL().path(), moved + "/Catalog/x.dtd");
    // The target was stored with a closing slash, but path() gives the folder without it.
    EXPECT_EQ(back[2]->URL().path(), moved + "/rw");
    EXPECT_EQ(back[8]->URL().path(), moved + "/Catalog/next catalog.xml");
    // Targets outside the resource folder come back unchanged by the move.
    EXPECT_TRUE(back[1]->isEqual(*entries[1]) && back[3]->isEqual(*entries[3]));
    // Reading stores what the new catalog holds, still in resource form.
    EXPECT_EQ(json(stored()), json(expected));
    // The environment belongs to the whole process, so the variable would otherwise stay set for
    // later tests.
    qunsetenv("QUORVEL_RESOURCES_DIR");
}

TEST_F(PreferencesCatalog, StoredItemsOfNoKnownTypeOrWithoutAURL)
{
    // Of the four items, the first has an unknown type and gives no entry. The second lacks a URL
    // and the third an identifier, yet both become entries, with a null in that place.
    m_preferences->defaults().setObjectForKey(
        QVariantList{item({{QVTypeKey, "Catalog Entry"}, {QVURLKey, "file:///x"}}),
                     item({{QVTypeKey, "URI"}, {QVURIKey, "http://no-url/"}}),
                     item({{QVTypeKey, "Public ID"}, {QVURLKey, "file:///no-identifier.dtd"}}),
                     item({{QVTypeKey, "System ID"}, {QVSystemIDKey, "http://s/"}, {QVURLKey, "file:///s.dtd"}})},
        QVCatalogKey);
    const std::shared_ptr<QVCatalog> read = QVCatalogPreferences::catalog(*m_preferences);
    const QVCatalog::Entries entries = read->catalog();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0]->URL().isNull());
    EXPECT_TRUE(entries[1]->publicID().isNull());
    EXPECT_EQ(read->mappingForPublicIDSystemID(QString(), "http://s/"), url("file:///s.dtd"));
    // Reading wrote the list back: the item of unknown type and the one without a URL are gone, so
    // three entries in memory leave two stored.
    EXPECT_EQ(json(stored()), json(QVariantList{item({{QVTypeKey, "Public ID"}, {QVURLKey, "file:///no-identifier.dtd"}}),
                                      item({{QVTypeKey, "System ID"}, {QVSystemIDKey, "http://s/"}, {QVURLKey, "file:///s.dtd"}})}));

    // Nothing stored: nothing is written back, so the built-in catalog can still be registered.
    m_preferences->defaults().removeObjectForKey(QVCatalogKey);
    EXPECT_TRUE(QVCatalogPreferences::catalog(*m_preferences)->catalog().empty());
    EXPECT_FALSE(m_preferences->defaults().objectForKey(QVCatalogKey).isValid());
}
