// Versioned upgrades: stores left by earlier releases (tests/data/preferences/upgrade-*.json)
// go through one launch and must come out exactly as their fixture says.
#include "AppPreferencesTestSupport.h"
#include "common/TestEnvironment.h"

#include "platform/Paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonValue>
#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// The one instant the whole run agrees on: the clock is frozen to it, the $now placeholder expands
// to it and the seeded first run is counted back from it. UTC keeps the result independent of the
// machine's time zone.
const QDateTime Launch(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);

// Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. An unreadable or
// malformed fixture is reported by name and the test goes on with an empty document.
QJsonDocument readJson(const QString& fixture)
{
    QFile file(dataPath("preferences/" + fixture));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fixture.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << fixture.toStdString();
    return document;
}

// Replaces the fixtures' placeholders (see tests/data/preferences/README.md).
class Placeholders {
public:
    // The preferences may be null and are not owned; they must outlive this object. With null,
    // scheme placeholders are left as plain text.
    explicit Placeholders(QVPreferences* preferences)
        : m_builtIns(readJson("builtin-catalog.json").array()), m_preferences(preferences)
    {
    }

    // Walks arrays and objects recursively and returns an expanded copy. Only values are replaced,
    // never keys, and a placeholder must be a string value of its own.
    QJsonValue expand(const QJsonValue& value) const
    {
        if (value.isArray()) {
            QJsonArray array;
            for (const QJsonValue& item : value.toArray())
                array.append(expand(item));
            return array;
        }
        if (value.isObject()) {
            QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                it.value() = expand(it.value());
            return object;
        }
        // Numbers, booleans and null give no text here, so they match no placeholder and are
        // returned unchanged.
        const QString text = value.toString();
        if (text == "$now")
            return QJsonObject{{"$date", Launch.toString(Qt::ISODateWithMs)}};
        // Placeholders count from 1 and the array from 0: "$builtIn:3" leaves "3" after its
        // nine-character prefix and takes element 2.
        if (text.startsWith("$builtIn:"))
            return m_builtIns.at(text.mid(9).toInt() - 1);
        if (text.startsWith("$scheme:") && m_preferences)
            return QJsonValue::fromVariant(schemeNamed(text.mid(8)));
        return value;
    }

private:
    // An unknown name fails the test but still returns an empty map, so the remaining differences
    // are reported too.
    QVariantMap schemeNamed(const QString& name) const
    {
        for (const QVariant& scheme : m_preferences->defaultColourSchemes())
            if (scheme.toMap().value("Name") == name)
                return scheme.toMap();
        ADD_FAILURE() << "no built-in scheme " << name.toStdString();
        return {};
    }

    QJsonArray m_builtIns;
    QVPreferences* m_preferences;
};

// Writes the store where the launch will look for it, creating the folder first. The ASSERT leaves
// only this helper, not the calling test.
void writeStore(const QString& suite, const QJsonObject& stored)
{
    QDir().mkpath(platform::Paths::configFolder());
    QFile file(platform::Paths::configFolder() + "/" + suite + ".json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(stored).toJson());
}

// Comparing the key lists first catches keys that appeared as well as keys that vanished; the loop
// then reports every differing value instead of stopping at the first.
void expectSameStore(const QJsonObject& got, const QJsonObject& want)
{
    QStringList gotKeys = got.keys(), wantKeys = want.keys();
    EXPECT_EQ(gotKeys, wantKeys);
    for (const QString& key : wantKeys) {
        // The values are wrapped in an array for printing because QJsonDocument holds only an
        // array or an object at its top level.
        if (got.value(key) != want.value(key))
            ADD_FAILURE() << key.toStdString() << "\n  got:  "
                          << QJsonDocument(QJsonArray{got.value(key)}).toJson(QJsonDocument::Compact).toStdString()
                          << "\n  want: "
                          << QJsonDocument(QJsonArray{want.value(key)}).toJson(QJsonDocument::Compact).toStdString();
    }
}

}  // namespace

TEST(PreferenceUpgrades, StoresOfEarlierReleasesComeOutExactly)
{
    FixedClock clock(Launch);
    const char* fixtures[] = {
        "upgrade-0.9.json",   "upgrade-1.0.5.json",  "upgrade-no-version.json", "upgrade-1.6.0-20140925.json",
        "upgrade-1.10.json",  "upgrade-current.json", "upgrade-first-run.json",
    };
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        const QJsonObject fixture = readJson(name).object();
        // Dropping the five characters of ".json" turns upgrade-1.10.json into upgrade-1.10. Each
        // fixture gets a suite of its own, so no store sees another's keys.
        const QString suite = testSuiteName() + "." + QString::fromLatin1(name).chopped(5);
        // The old store has to be on disk before the launch. No preferences exist yet, hence the
        // null.
        writeStore(suite, Placeholders(nullptr).expand(fixture.value("before")).toObject());

        // Starts before the launch so that the messages of the upgrade steps are caught.
        LogCapture log;
        auto preferences = launchAppPreferences(suite);
        const QJsonObject after = storedJson(*preferences);
        expectSameStore(after, Placeholders(preferences.get()).expand(fixture.value("after")).toObject());
        for (const QJsonValue& fragment : fixture.value("log").toArray())
            EXPECT_TRUE(log.contains(fragment.toString())) << fragment.toString().toStdString();

        // A second launch runs no step: only the run statistics move.
        auto next = launchAppPreferences(suite);
        QJsonObject again = storedJson(*next);
        EXPECT_EQ(again.value("QVStats.TotalRunCount").toInt(), after.value("QVStats.TotalRunCount").toInt() + 1);
        // The count is put back after its own check, so the two stores can be compared whole. The
        // frozen clock keeps times from differing.
        again.insert("QVStats.TotalRunCount", after.value("QVStats.TotalRunCount"));
        expectSameStore(again, after);
    }
}

TEST(PreferenceUpgrades, AnOldStoreHandsTheChosenFeedToTheUpdaterAndTurnsNothingOn)
{
    // Installed before the launch, since the recorder can only note calls made after it is in
    // place.
    auto updater = RecordingUpdater::install("https://example.org/feed.xml", "https://example.org/beta.xml");
    seedStore(testSuiteName(), {{"QVSPreferencesVersion", "1.3 20121222"},
                                {"QVStats.FirstRunTime", Launch.addDays(-400)},
                                {"QVUpdate.CheckForCuttingEdgeUpdates", true}});
    launchAppPreferences();
    // The full list is compared: choosing the beta feed is the only call, so any further call,
    // such as one switching checks on, would fail here.
    EXPECT_EQ(updater->calls, QStringList({"feed https://example.org/beta.xml"}));
    RecordingUpdater::uninstall();
}
