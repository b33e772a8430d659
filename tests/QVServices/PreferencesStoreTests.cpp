/*
 * Checks how preferences persist, how they treat stored values of the wrong type, how run counts
 * and times add up, and how a font falls back. Each installPreferences() call plays the part of a
 * process start: a second call in the same test gets a new instance over the same suite and sees
 * what was written before. The run statistics take their time from a static date source, which
 * ManualClock replaces where the test must control time. It has to be in place before the instance
 * is created, since running time counts from the start. Wrong types are put in through defaults(),
 * past the typed setters.
 */
#include "QVServices/PreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

using namespace QuorvelTest;

namespace {

// Local time matters because run days are counted by local calendar days and the date texts are
// compared in local time.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// A clock the test moves by hand.
class ManualClock {
public:
    // The installed function captures this object's address, so the clock must stay where it is
    // while it is in use. It reads m_now at each call, which is how set() and advance() take
    // effect at once.
    explicit ManualClock(QDateTime start) : m_now(std::move(start))
    {
        QVSPreferences::setCurrentDateSource([this] { return m_now; });
    }
    // The source is static and would outlive the object, so it is taken out before m_now goes
    // away.
    ~ManualClock() { QVSPreferences::setCurrentDateSource(nullptr); }
    // May also move backwards, which RunDaysFollowCalendarDaysInLocalTime uses.
    void set(const QDateTime& now) { m_now = now; }
    void advance(int seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

}  // namespace

TEST(PreferencesStore, ValuesSurviveARestartAndRegisteredDefaultsShowThrough)
{
    {
        // The block drops this test's reference to the first instance before the second one is
        // installed.
        auto first = installPreferences();
        first->setDownloadTimeout(12.5);
        first->setPreferencesVersion(QStringLiteral("1.7.5 20160101"));
        first->setTotalCrashCount(3);
        first->setFirstRunTime(local(2016, 1, 2, 3, 4, 5));
        // Stored without synchronising: only a later synchronisation writes it.
        first->setColourSchemes({QVariantMap{{QStringLiteral("Name"), QStringLiteral("Mine")}}});
    }
    {
        auto second = installPreferences();
        EXPECT_EQ(second->downloadTimeout(), 12.5);
        EXPECT_EQ(second->preferencesVersion(), "1.7.5 20160101");
        EXPECT_EQ(second->totalCrashCount(), 3u);
        EXPECT_EQ(second->firstRunTime(), local(2016, 1, 2, 3, 4, 5));
        // The schemes were set last in the block above; a setter after them that writes at once
        // could have carried them into the store.
        EXPECT_TRUE(second->colourSchemes().isEmpty());
        EXPECT_EQ(second->totalRunTime(), 0.0);  // registered
        EXPECT_FALSE(second->lastRunTime().isValid());

        // From here on changes stay pending until synchronise() is called, so the third instance
        // proves that this one call writes both the new timeout and the removal.
        second->setAutoSynchroniseEnabled(false);
        second->setDownloadTimeout(99);
        // Removing the stored value uncovers the registered default, which answers from then on,
        // also after the restart.
        second->defaults().removeObjectForKey(QVSPreferencesVersionKey);
        EXPECT_EQ(second->preferencesVersion(), "1.1 20120605");
        QVSPreferences::synchronise();
    }
    auto third = installPreferences();
    EXPECT_EQ(third->downloadTimeout(), 99.0);
    EXPECT_EQ(third->preferencesVersion(), "1.1 20120605");
}

TEST(PreferencesStore, SettersAnnounceOnlyRealChanges)
{
    auto preferences = installPreferences();
    // The six setter calls below must yield three pairs of announcements. Two repeat the value in
    // force, 30.0 from the registered default and true for automatic synchronising, and one
    // repeats the 5 just set.
    Announcements announcements(*preferences, {QStringLiteral("downloadTimeout"), QStringLiteral("totalRunCount"),
                                               QStringLiteral("autoSynchroniseEnabled")});
    preferences->setDownloadTimeout(30.0);  // the registered value: nothing changes
    preferences->setDownloadTimeout(5);
    preferences->setDownloadTimeout(5);
    preferences->setTotalRunCount(1);
    preferences->setAutoSynchroniseEnabled(true);
    preferences->setAutoSynchroniseEnabled(false);
    EXPECT_EQ(announcements.heard,
              QStringList({"will downloadTimeout", "did downloadTimeout", "will totalRunCount", "did totalRunCount",
                           "will autoSynchroniseEnabled", "did autoSynchroniseEnabled"}));
}

TEST(PreferencesStore, StoredValuesOfTheWrongTypeReadAsTheRegisteredDefault)
{
    auto preferences = installPreferences();
    // A registered true and a registered scheme differ from the plain false and empty list, so the
    // checks can tell the registered default from a bare zero value.
    preferences->defaults().registerDefaults({{QVColourSchemesKey, QVariantList{QVariantMap{{"Name", "Registered"}}}},
                                              {QVDocumentLineWrapKey, true},
                                              {NodeDisplayNameMaxLengthKey, 0}});
    LogCapture log;
    // Writes the raw value under the key, since the typed setters could not store a wrong type.
    // The order is key first here, but value first in setObjectForKey.
    auto store = [&](const QString& key, const QVariant& value) { preferences->defaults().setObjectForKey(value, key); };

    store(QVDownloadTimeoutKey, QStringLiteral("soon"));
    EXPECT_EQ(preferences->downloadTimeout(), 30.0);
    EXPECT_TRUE(log.contains("preference \"QVDownloadTimeout\" holds QString \"soon\" of the wrong type"));

    store(QVStatsTotalRunCountKey, QStringLiteral("many"));
    EXPECT_EQ(preferences->totalRunCount(), 0u);
    // A number, but not a possible count: converted straight to unsigned it would wrap to a huge
    // value, so it reads as the registered 0.
    store(QVStatsTotalRunCountKey, -3);
    EXPECT_EQ(preferences->totalRunCount(), 0u);
    store(QVStatsTotalRunCountKey, QStringLiteral("7"));  // a number text reads as the number
    EXPECT_EQ(preferences->totalRunCount(), 7u);

    // An unreadable date gives an invalid time, and the formatted text is then null instead of
    // some made-up date.
    store(QVStatsFirstRunTimeKey, QStringLiteral("yesterday"));
    EXPECT_FALSE(preferences->firstRunTime().isValid());
    EXPECT_TRUE(preferences->formattedFirstRunDate().isNull());

    store(QVColourSchemesKey, QStringLiteral("not a list"));
    // An assertion that stops the test, because the next line indexes the first element.
    ASSERT_EQ(preferences->colourSchemes().size(), 1);
    EXPECT_EQ(preferences->colourSchemes()[0].toMap().value("Name"), "Registered");
    // A list where a scheme is expected is left out; the other schemes stay.
    store(QVColourSchemesKey, QVariantList{QVariantList{1, 2}, QVariantMap{{"Name", "Kept"}}});
    ASSERT_EQ(preferences->colourSchemes().size(), 1);
    EXPECT_EQ(preferences->colourSchemes()[0].toMap().value("Name"), "Kept");

    store(QVDocumentLineWrapKey, QVariantList{});
    EXPECT_TRUE(preferences->lineWrap());
    store(NodeDisplayNameMaxLengthKey, QVariantMap{});
    EXPECT_EQ(preferences->nodeDisplayNameMaxLength(), 0u);
    // Converting a double outside the integer range is undefined in C++, so the reader has to
    // limit it first. The result is the largest qint64, 9223372036854775807, and not the default.
    store(QVDocumentIndentSizeKey, 1e300);  // a number, but beyond any integer: clamped, not undefined
    EXPECT_EQ(preferences->indentSize(), std::numeric_limits<qint64>::max());
}

TEST(PreferencesStore, UnhandledErrorFlagIsYesOnlyForTheExactText)
{
    auto preferences = installPreferences();
    // The flag is kept as text and compared with "YES" including case. A stored true or 1
    // therefore reads as false, although either would convert to a true boolean.
    const struct {
        QVariant stored;
        bool expected;
    } cases[] = {{QVariant(), false}, {"YES", true}, {"yes", false}, {"NO", false}, {true, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::describe(c.stored).toStdString());
        preferences->defaults().setObjectForKey(c.stored, QVUnhandledErrorEncounteredOnPreviousInvocationKey);
        EXPECT_EQ(QVSPreferences::unhandledErrorEncounteredOnPreviousInvocation(), c.expected);
    }
    // The setter has to store this very text; a stored boolean would be read back as false.
    QVSPreferences::setUnhandledErrorEncounteredOnPreviousInvocation(true);
    EXPECT_EQ(preferences->defaults().objectForKey(QVUnhandledErrorEncounteredOnPreviousInvocationKey), "YES");
}

TEST(RunStatistics, AFreshStoreCountsOneRunOnOneDay)
{
    ManualClock clock(local(2020, 3, 1, 10, 0));
    auto preferences = installPreferences();
    preferences->updateRunCounters();
    preferences->updateRunTimes();
    // The repeated call leaves the count at 1. The guard belongs to the instance, as the new one
    // below counts again within the same test process.
    preferences->updateRunCounters();  // once per process
    EXPECT_EQ(preferences->totalRunCount(), 1u);
    EXPECT_EQ(preferences->totalRunDays(), 1u);
    EXPECT_EQ(preferences->firstRunTime(), local(2020, 3, 1, 10, 0));
    EXPECT_EQ(preferences->lastRunTime(), local(2020, 3, 1, 10, 0));
    EXPECT_EQ(preferences->formattedFirstRunDate(), "2020-03-01");

    // The next process of the same installation counts a second run.
    auto next = installPreferences();
    next->updateRunCounters();
    EXPECT_EQ(next->totalRunCount(), 2u);
    // A later run must leave the first run time as it was.
    EXPECT_EQ(next->firstRunTime(), local(2020, 3, 1, 10, 0));
}

TEST(RunStatistics, RunDaysFollowCalendarDaysInLocalTime)
{
    ManualClock clock(local(2020, 3, 1, 23, 0));
    auto preferences = installPreferences();
    // The first update makes 1 March the last run and counts day 1, the starting point for the
    // table.
    preferences->updateRunTimes();
    // The rows build on each other, because an update stores its time as the last run even when
    // the clock went back. After the step to 27 February, the 28th is a later day again and raises
    // the count from 2 to 3. The jump to 2021 adds one day, not the number of days between.
    const struct {
        QDateTime now;
        quint64 days;
    } steps[] = {
        {local(2020, 3, 1, 23, 50), 1},  // the same day
        {local(2020, 3, 2, 0, 30), 2},   // less than a day later, but the next calendar day
        {local(2020, 3, 2, 18, 0), 2},
        {local(2020, 2, 27, 9, 0), 2},   // the clock was set back: the last run lies ahead
        {local(2020, 2, 28, 9, 0), 3},   // a day after the last update, even though earlier than before
        {local(2021, 1, 1, 9, 0), 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now.toString().toStdString());
        clock.set(step.now);
        preferences->updateRunTimes();
        EXPECT_EQ(preferences->totalRunDays(), step.days);
        EXPECT_EQ(preferences->lastRunTime(), step.now);
    }
}

TEST(RunStatistics, ActiveTimeCountsOnlyWhileActive)
{
    // Created first, so that the instance takes its start from 10:00:00 and the first 90 seconds
    // are counted in full.
    ManualClock clock(local(2020, 3, 1, 10, 0));
    auto preferences = installPreferences();
    clock.advance(90);
    preferences->updateRunTimes();
    EXPECT_EQ(preferences->totalRunTime(), 90.0);
    EXPECT_EQ(preferences->activeRunTime(), 90.0);

    clock.advance(10);
    // The update comes before the suspension so that the 10 seconds up to here enter the active
    // time, making 100. The next 50 seconds then reach the total alone: 150 against 100.
    preferences->updateRunTimes();  // resigning active
    preferences->suspendActiveRunTime();
    clock.advance(50);
    preferences->updateRunTimes();
    preferences->suspendActiveRunTime();  // already suspended: nothing
    EXPECT_EQ(preferences->totalRunTime(), 150.0);
    EXPECT_EQ(preferences->activeRunTime(), 100.0);

    preferences->resumeActiveRunTime();
    clock.advance(20);
    // If this call restarted the count, the 20 seconds before it would be lost and the active time
    // would end at 105. With the start kept, 20 + 5 are added and it ends at 125.
    preferences->resumeActiveRunTime();  // already counting: the start stays
    clock.advance(5);
    preferences->updateRunTimes();
    EXPECT_EQ(preferences->totalRunTime(), 175.0);
    EXPECT_EQ(preferences->activeRunTime(), 125.0);
}

TEST(RunStatistics, FirstRunTimeIsFormattedWithSecondsAndOffset)
{
    auto preferences = installPreferences();
    EXPECT_TRUE(preferences->formattedFirstRunTime().isNull());
    // The extra 678 milliseconds show that the seconds are cut and not rounded: 5.678 prints as
    // 05.
    const QDateTime first = local(2016, 1, 2, 3, 4, 5).addMSecs(678);
    preferences->setFirstRunTime(first);
    // Taken in minutes from the tested date itself, so the expectation holds in any time zone and
    // with the offset valid on that day.
    const int offset = first.offsetFromUtc() / 60;
    // The sign is printed apart from the absolute values: -210 minutes give "-0330", and an offset
    // of -30 would lose its sign in the hour, which is 0.
    const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                                           std::abs(offset) % 60);
    EXPECT_EQ(preferences->formattedFirstRunTime(), "2016-01-02T03:04:05" + zone);
    EXPECT_EQ(preferences->formattedFirstRunDate(), "2016-01-02");
}

TEST(PreferencesFonts, AFontTheSystemLacksFallsBackToTheRegisteredOne)
{
    // The registered font must exist on the machine that runs the test, so its name comes from the
    // system's own list.
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    auto preferences = installPreferences();
    preferences->registerDefaultFontForKey({families.first(), 11}, QVEditorFontKey);
    EXPECT_EQ(preferences->editorFont(), platform::Font({families.first(), 11}));

    preferences->setEditorFont({QStringLiteral("No Such Family 4711"), 10.3});
    // The getter does more than read: on meeting the missing family it also removes the stored
    // name, so this call must come before the check of the persistent value.
    const auto font = preferences->editorFont();
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->name, families.first());
    // Only the name falls back; the size stays the user's and not the registered 11. Passing
    // through float turns 10.3 into about 10.30000019, so comparing with the double 10.3 would
    // fail.
    EXPECT_EQ(font->pointSize, double(10.3f));  // the size is read in single precision
    // The user's name is removed for good.
    EXPECT_FALSE(preferences->defaults().persistentObjectForKey(QVSFontNameKey(QVEditorFontKey)).isValid());

    // Without a usable registered name there is no font.
    preferences->registerDefaultFontForKey({QStringLiteral("No Such Family 4712"), 11}, QVUIFontKey);
    // The fallback stops at the registered name: if the system lacks that one too, the result is
    // empty and no other font is chosen.
    EXPECT_FALSE(preferences->UIFont().has_value());
}
