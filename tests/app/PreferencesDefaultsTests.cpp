// The class set-up of the application's preferences on a fresh account: what it registers,
// what it stores, and how its plain keys read and write.
#include "AppPreferencesTestSupport.h"

#include <QJsonArray>
#include <QJsonValue>
#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

const QDateTime Launch(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);

QJsonValue json(const QVariant& v)
{
    return QJsonValue::fromVariant(v);
}

QStringList sortedKeys(const QVariantMap& map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}

}  // namespace

TEST(AppPreferencesSetUp, FreshAccountRegistersTheDefaultsAndStoresOnlyTheFirstRunValues)
{
    FixedClock clock(Launch);
    auto preferences = launchAppPreferences();
    EXPECT_EQ(QVSPreferences::sharedPreferences(), preferences.get());
    EXPECT_EQ(QVPreferences::sharedPreferences(), preferences.get());
    EXPECT_EQ(preferences->preferencesSuiteName(), testSuiteName());
    EXPECT_EQ(QVPreferences().preferencesSuiteName(), "org.quorvel.Quorvel.Preferences");

    const QVariantMap registered = preferences->defaults().registeredDefaults();
    const QVariantMap plainKeys = {
        // The services library's.
        {"QVSPreferencesVersion", "1.1 20120605"},
        {"QVDownloadTimeout", 30.0},
        {"QVStats.ActiveRunTime", 0},
        {"QVStats.TotalRunTime", 0},
        // The application's 28.
        {"QVPreferencesVersion", "1.7.2 20151012"},
        {"QVUpdate.CheckForCuttingEdgeUpdates", false},
        {"QVDocumentFrame", "{{0, 0}, {0, 0}}"},
        {"QVDocumentTree.Show", "YES"},
        {"QVDocumentTree.Width", 200},
        {"QVDocumentMap.Show", "YES"},
        {"QVDocumentMap.Width", 80},
        {"QVDocumentMessages.Show", "YES"},
        {"QVDocumentMessages.Height", 100},
        {"QVDocumentCursorReferenceType", 0},
        {"QVWebPreview.Frame", "{{0, 0}, {0, 0}}"},
        {"QVWebPreview.Show", "NO"},
        {"QVNodeInspector.Show", "YES"},
        {"QVDocument.IndentSize", 4},
        {"QVDocument.UseSoftTabs", false},
        {"QVDocument.LineWrap", true},
        {"QVDocument.WordWrap", false},
        {"QVDocument.SearchFilterMask", 15},
        {"QVDocument.SearchUsesRegex", true},
        {"QVMaxFileSize", 26214400},
        {"NodeDisplayNameMaxLength", 0},
        {"SearchFilterMask", 15},
        {"SearchUsesRegex", true},
        {"QVAutoInitiateAutoCompletion", false},
        {"QVOpenUntitledDocument", "YES"},
        {"QVRestoreWorkspace", "YES"},
        {"XPathWindow.Alpha", 1.0},
    };
    for (auto it = plainKeys.begin(); it != plainKeys.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(registered.contains(it.key()));
        EXPECT_EQ(json(registered.value(it.key())), json(it.value()));
    }
    // Booleans stay booleans and yes/no switches stay texts, so stored files keep their shape.
    EXPECT_EQ(registered.value("QVDocument.LineWrap").metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(registered.value("QVXSLTransformersQVSaxonCDylibPath").toString().endsWith(
        "/lib/quorvel/QVSaxon/libQVSaxonC.so"));

    const platform::Font editor = preferences->defaultEditorFont();
    EXPECT_EQ(registered.value("QVEditor.Font.Name"), editor.name);
    EXPECT_EQ(registered.value("QVEditor.Font.Size").toDouble(), editor.pointSize);
    EXPECT_EQ(registered.value("QVOutline.Font.Size").toDouble(), 11.0);
    EXPECT_EQ(registered.value("QVUI.Font.Size").toDouble(), 11.0);
    EXPECT_EQ(registered.value("QVCurrentColourScheme"), "Solarized, by @paledrift");
    EXPECT_EQ(registered.value("QVColourSchemes").toList().size(), 5);
    // 4 of the services library, 6 font keys, 2 scheme keys and 28 plain keys: nothing else.
    EXPECT_EQ(registered.size(), 40) << sortedKeys(registered).join(", ").toStdString();

    // Stored: the first-run statistics, the final version, the update switch, and the
    // catalog and transformers that the libraries store rather than register.
    const QVariantMap stored = preferences->defaults().persistentDomain();
    EXPECT_EQ(sortedKeys(stored), QStringList({"QVCatalog", "QVSPreferencesVersion", "QVStats.ActiveRunTime",
                                               "QVStats.FirstRunTime", "QVStats.LastRunTime", "QVStats.TotalRunCount",
                                               "QVStats.TotalRunDays", "QVStats.TotalRunTime",
                                               "QVUpdate.CheckForCuttingEdgeUpdates", "QVXSLTransformers",
                                               "QVXSLTransformersDefault"}));
    EXPECT_EQ(stored.value("QVSPreferencesVersion"), "1.7.5 20160101");
    EXPECT_EQ(stored.value("QVStats.FirstRunTime").toDateTime(), Launch);
    EXPECT_EQ(stored.value("QVStats.LastRunTime").toDateTime(), Launch);
    EXPECT_EQ(stored.value("QVStats.TotalRunCount").toULongLong(), 1u);
    EXPECT_EQ(stored.value("QVStats.TotalRunDays").toULongLong(), 1u);
    EXPECT_EQ(stored.value("QVStats.TotalRunTime").toDouble(), 0.0);
    EXPECT_EQ(stored.value("QVUpdate.CheckForCuttingEdgeUpdates"), false);
    EXPECT_EQ(stored.value("QVXSLTransformersDefault"), "LibXSLT");
    EXPECT_EQ(stored.value("QVXSLTransformers").toList().size(), 1);
    EXPECT_EQ(stored.value("QVCatalog").toList().size(), 16);

    // The next launch keeps the user's values and upgrades nothing.
    const QJsonObject before = storedJson(*preferences);
    auto next = launchAppPreferences();
    QJsonObject after = storedJson(*next);
    EXPECT_EQ(after.value("QVStats.TotalRunCount").toInt(), 2);
    after.insert("QVStats.TotalRunCount", 1);
    EXPECT_EQ(after, before);
}

TEST(AppPreferencesSetUp, FirstRunTurnsOnNoUpdateChecksOrProfileSending)
{
    auto updater = RecordingUpdater::install();
    launchAppPreferences();
    EXPECT_TRUE(updater->calls.isEmpty()) << updater->calls.join(", ").toStdString();
    RecordingUpdater::uninstall();
}

TEST(AppPreferencesKeys, SettersRoundTripAndYesNoSwitchesAreTexts)
{
    auto preferences = launchAppPreferences();
    const platform::UserDefaults& d = preferences->defaults();

    QVPreferences::setDocumentFrame({10, 20.5, 800, 600});
    EXPECT_EQ(d.objectForKey("QVDocumentFrame"), "{{10, 20.5}, {800, 600}}");
    EXPECT_EQ(QVPreferences::documentFrame(), (platform::Rect{10, 20.5, 800, 600}));
    QVPreferences::setWebPreviewFrame({1, 2, 3, 4});
    EXPECT_EQ(QVPreferences::webPreviewFrame(), (platform::Rect{1, 2, 3, 4}));

    // Sizes are registered as integers, written as doubles and read in single precision.
    EXPECT_EQ(QVPreferences::documentTreeWidth(), 200.0f);
    QVPreferences::setDocumentTreeWidth(0.1);
    EXPECT_EQ(d.objectForKey("QVDocumentTree.Width").metaType().id(), QMetaType::Double);
    EXPECT_EQ(QVPreferences::documentTreeWidth(), 0.1f);
    QVPreferences::setDocumentMapWidth(90);
    QVPreferences::setDocumentMessagesHeight(120);
    EXPECT_EQ(QVPreferences::documentMapWidth(), 90.0f);
    EXPECT_EQ(QVPreferences::documentMessagesHeight(), 120.0f);
    QVPreferences::setDocumentCursorReferenceType(2);
    EXPECT_EQ(QVPreferences::documentCursorReferenceType(), 2u);

    const struct {
        const char* key;
        std::function<bool()> get;
        std::function<void(bool)> set;
        bool registered;
    } switches[] = {
        {"QVDocumentTree.Show", &QVPreferences::showDocumentTree, &QVPreferences::setShowDocumentTree, true},
        {"QVDocumentMap.Show", &QVPreferences::showDocumentMap, &QVPreferences::setShowDocumentMap, true},
        {"QVDocumentMessages.Show", &QVPreferences::showDocumentMessages, &QVPreferences::setShowDocumentMessages,
         true},
        {"QVWebPreview.Show", &QVPreferences::showWebPreview, &QVPreferences::setShowWebPreview, false},
        {"QVNodeInspector.Show", &QVPreferences::showNodeInspector, &QVPreferences::setShowNodeInspector, true},
        {"QVOpenUntitledDocument", &QVPreferences::openUntitledDocument, &QVPreferences::setOpenUntitledDocument, true},
        {"QVRestoreWorkspace", &QVPreferences::restoreWorkspace, &QVPreferences::setRestoreWorkspace, true},
        {"QVShowHiddenFiles", &QVPreferences::showHiddenFiles, &QVPreferences::setShowHiddenFiles, false},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.get(), s.registered);
        s.set(!s.registered);
        EXPECT_EQ(d.objectForKey(s.key), s.registered ? "NO" : "YES");
        EXPECT_EQ(s.get(), !s.registered);
        // Any text but "YES" reads NO, whatever the case.
        preferences->defaults().setObjectForKey("yes", s.key);
        EXPECT_FALSE(s.get());
    }
    // Other inspectors have keys of their own.
    QVPreferences::setInspectorShow("Schema", true);
    EXPECT_EQ(d.objectForKey("QVSchemaInspector.Show"), "YES");
    EXPECT_TRUE(QVPreferences::showInspector("Schema"));
    EXPECT_FALSE(QVPreferences::showNodeInspector());

    preferences->setMaxFileSize(qint64(1) << 40);
    EXPECT_EQ(preferences->maxFileSize(), qint64(1) << 40);
    preferences->setXPathWindowAlpha(0.9f);
    EXPECT_EQ(preferences->XPathWindowAlpha(), 0.9f);
    EXPECT_EQ(preferences->searchFilterMask(), 15);
    preferences->setSearchFilterMask(-1);  // every bit
    EXPECT_EQ(preferences->searchFilterMask(), -1);
    preferences->setSearchUsesRegex(false);
    EXPECT_FALSE(preferences->searchUsesRegex());
    preferences->setAutoInitiateAutoCompletion(true);
    EXPECT_TRUE(preferences->autoInitiateAutoCompletion());

    QVPreferences::setWorkspaceURLs({"file:///a/b.xml", "file:///c%20d.xml"});
    EXPECT_EQ(QVPreferences::workspaceURLs(), QStringList({"file:///a/b.xml", "file:///c%20d.xml"}));
    QVPreferences::setRecentTransformations({QVariantMap{{"Stylesheet", "file:///s.xsl"}}, "junk"});
    EXPECT_EQ(QVPreferences::recentTransformations().size(), 1);

    // Each setter wrote the suite at once.
    auto next = launchAppPreferences();
    EXPECT_EQ(QVPreferences::documentFrame(), (platform::Rect{10, 20.5, 800, 600}));
    EXPECT_EQ(next->searchFilterMask(), -1);
}

TEST(AppPreferencesKeys, StoredValuesOfTheWrongTypeReadAsTheirDefaultsWithALogLine)
{
    seedStore(testSuiteName(), {
                                   {"QVDocumentTree.Show", true},
                                   {"QVDocumentFrame", 42},
                                   {"QVDocumentTree.Width", "wide"},
                                   {"QVMaxFileSize", QVariantList{1, 2}},
                                   {"XPathWindow.Alpha", QVariantMap{{"a", 1}}},
                                   {"SearchUsesRegex", QVariantList{}},
                                   {"QVWorkspaceURLs", "file:///a.xml"},
                                   {"QVRecentURLs", 7},
                                   {"QVDocumentState", "junk"},
                               });
    LogCapture log;
    auto preferences = launchAppPreferences();

    EXPECT_TRUE(QVPreferences::showDocumentTree());
    EXPECT_TRUE(log.contains("\"QVDocumentTree.Show\""));
    EXPECT_EQ(QVPreferences::documentFrame(), platform::Rect{});
    EXPECT_TRUE(log.contains("\"QVDocumentFrame\""));
    EXPECT_EQ(QVPreferences::documentTreeWidth(), 200.0f);
    EXPECT_EQ(preferences->maxFileSize(), 26214400);
    EXPECT_EQ(preferences->XPathWindowAlpha(), 1.0f);
    EXPECT_TRUE(preferences->searchUsesRegex());
    EXPECT_TRUE(QVPreferences::workspaceURLs().isEmpty());
    EXPECT_TRUE(QVPreferences::recentURLs().isEmpty());
    QVPreferences::DocumentState state;
    EXPECT_FALSE(QVPreferences::stateForDocumentURL(platform::URL::URLWithString("file:///a.xml"), state));
    EXPECT_TRUE(log.contains("\"QVDocumentState\""));
}
