// The workspace (saved front to back, restored back to front), the crash question with the
// crash count, libxml2's per-thread set-up, and the run statistics of the update feed.
#include "ShellTestSupport.h"

#include "QVServices/QVErrorRecoveryAttempter.h"

#include <QApplication>
#include <QEvent>
#include <QRegularExpression>

#include <libxml/globals.h>
#include <libxml/parser.h>

#include <thread>

using namespace QuorvelTest;

namespace {

class Workspace : public ShellTest {};

}  // namespace

TEST_F(Workspace, IsSavedFrontToBackAndRestoredBackToFront)
{
    const platform::URL a = file("A.xml"), c = file("C.xml");
    open(c);
    // B, untitled, in the middle; edited, so that opening A does not replace it.
    std::static_pointer_cast<FakeDocument>(controller->newDocument())->edited = true;
    open(a);
    ASSERT_EQ(order(), QStringList({"A.xml", "Untitled", "C.xml"}));

    controller->saveWorkspaceURLs();
    EXPECT_EQ(QVPreferences::workspaceURLs(), QStringList({a.absoluteString(), c.absoluteString()}));

    // The next launch.
    controller = std::make_unique<QVDocumentController>(factory);
    factory->events.clear();
    controller->restoreWorkspace();
    EXPECT_EQ(factory->events, QStringList({"read C.xml", "read A.xml"}));
    EXPECT_EQ(order(), QStringList({"A.xml", "C.xml"}));
    EXPECT_FALSE(controller->applicationShouldOpenUntitledFile());
    controller->openUntitledDocumentIfNeeded();
    EXPECT_EQ(order().size(), 2);
}

TEST_F(Workspace, ActivatingAWindowMovesItsDocumentToTheFront)
{
    const auto a = open(file("A.xml"));
    const auto b = open(file("B.xml"));
    ASSERT_EQ(order(), QStringList({"B.xml", "A.xml"}));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(a->window(), &activate);
    EXPECT_EQ(order(), QStringList({"A.xml", "B.xml"}));
}

TEST_F(Workspace, AnEntryThatNoLongerOpensIsDroppedSilentlyWithItsState)
{
    const platform::URL a = file("A.xml"), gone = file("gone.xml");
    QVPreferences::DocumentState state;
    QVPreferences::setStateForDocumentURL(gone, state);
    QFile::remove(gone.path());
    QVPreferences::setWorkspaceURLs({a.absoluteString(), gone.absoluteString()});

    controller->restoreWorkspace();
    EXPECT_EQ(order(), QStringList({"A.xml"}));
    EXPECT_TRUE(alert->shown.isEmpty());
    EXPECT_FALSE(QVPreferences::stateForDocumentURL(gone, state).has_value());
    EXPECT_EQ(QVPreferences::workspaceURLs().size(), 2);  // rewritten only at the next quit
}

TEST_F(Workspace, TheRestoreSwitchOffOpensAnUntitledDocumentInstead)
{
    QVPreferences::setWorkspaceURLs({file("A.xml").absoluteString()});
    QVPreferences::setRestoreWorkspace(false);
    const QString domain = QVErrorDomain;
    controller->applicationWillFinishLaunching();
    QVErrorDomain = domain;
    EXPECT_TRUE(order().isEmpty());
    controller->openUntitledDocumentIfNeeded();
    EXPECT_EQ(order(), QStringList({"Untitled"}));
}

TEST_F(Workspace, CredentialsOfAWorkspaceURLAreNotStored)
{
    auto document = std::make_shared<FakeDocument>(
        platform::URL::URLWithString(QStringLiteral("https://user:secret@example.org/a.xml")), QString(), "a", nullptr);
    controller->documentList().addDocument(document);
    controller->saveWorkspaceURLs();
    EXPECT_EQ(QVPreferences::workspaceURLs(), QStringList({"https://example.org/a.xml"}));
}

// ---- The crash question ----------------------------------------------------------------

TEST_F(Workspace, APreviousUnhandledErrorCountsACrashAndAsksAboutTheWorkspace)
{
    const struct {
        const char* name;
        bool crashed;
        bool restorePreference;
        int answer;  // 1 "OK", 0 "Restore my workspace"
        bool asked;
        bool restores;
        bool opensUntitled;
    } cases[] = {
        {"no crash", false, true, 1, false, true, true},
        {"OK skips the workspace", true, true, 1, true, false, true},
        {"restore anyway", true, true, 0, true, true, false},
        {"restore switched off: counted, not asked", true, false, 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences = launchAppPreferences(testSuiteName() + QString::fromLatin1(c.name));
        controller = std::make_unique<QVDocumentController>(factory);
        controller->setCrashReportingInitialiser([] { return false; });
        alert->shown.clear();
        alert->answers = {c.answer};
        QVPreferences::setRestoreWorkspace(c.restorePreference);
        QVPreferences::setUnhandledErrorEncounteredOnPreviousInvocation(c.crashed);
        controller->setApplicationShouldRestoreSavedWorkspace(c.restorePreference);
        controller->setApplicationShouldOpenUntitledFile(true);
        const quint64 crashes = preferences->totalCrashCount();

        controller->crashCheck();
        EXPECT_EQ(preferences->totalCrashCount(), crashes + (c.crashed ? 1 : 0));
        EXPECT_FALSE(QVPreferences::unhandledErrorEncounteredOnPreviousInvocation());
        EXPECT_EQ(controller->applicationShouldRestoreSavedWorkspace(), c.restores && c.restorePreference);
        EXPECT_EQ(controller->applicationShouldOpenUntitledFile(), c.opensUntitled);
        if (c.asked) {
            EXPECT_EQ(alert->shown,
                      QStringList({
                          "Quorvel encountered an unexpected error last time it ran. | As a "
                          "precaution, Quorvel will skip restoring your previous document workspace. "
                          "Click \"Restore my workspace\" to reload your previously opened documents "
                          "anyway.\n | OK | Restore my workspace | ",
                      }));
        } else {
            EXPECT_TRUE(alert->shown.isEmpty());
        }
    }
}

TEST_F(Workspace, ACrashReportOfTheCaptureLayerCountsLikeTheErrorFlag)
{
    controller->setCrashReportingInitialiser([] { return true; });
    controller->setApplicationShouldRestoreSavedWorkspace(false);
    const quint64 crashes = preferences->totalCrashCount();
    controller->crashCheck();
    EXPECT_EQ(preferences->totalCrashCount(), crashes + 1);
}

// ---- libxml2 --------------------------------------------------------------------------

TEST(XMLLibrarySetUp, LineNumbersAreOnInThreadsMadeAfterwards)
{
    QVDocumentController::setUpXMLLibrary();
    EXPECT_EQ(xmlLineNumbersDefaultValue, 1);
    int inThread = -1;
    std::thread([&inThread] { inThread = xmlLineNumbersDefaultValue; }).join();
    EXPECT_EQ(inThread, 1);
}

// ---- Statistics and the update feed ----------------------------------------------------

TEST(RunStatistics, TimeIntervalsAreHoursMinutesSecondsWithoutWrapping)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {3725.9, "01:02:05"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(QVDocumentController::formattedTimeInterval(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(Workspace, TheFeedGetsTheStatisticsOnlyWhenTheUpdaterSendsTheProfile)
{
    EXPECT_FALSE(controller->updateFeedParameters().has_value());  // no updater on Linux

    class ProfileUpdater : public RecordingUpdater {
    public:
        bool sendsSystemProfile() const override { return sends; }
        bool sends = false;
    };
    auto updater = std::make_shared<ProfileUpdater>();
    QVSoftwareUpdater::setSharedSoftwareUpdater(updater);
    EXPECT_FALSE(controller->updateFeedParameters().has_value());
    updater->sends = true;
    preferences->setTotalCrashCount(3);
    const std::optional<QVariantList> parameters = controller->updateFeedParameters();
    QVSoftwareUpdater::setSharedSoftwareUpdater(nullptr);
    ASSERT_TRUE(parameters.has_value());
    QStringList keys;
    for (const QVariant& parameter : *parameters)
        keys << parameter.toMap().value("key").toString() + "=" + parameter.toMap().value("displayKey").toString();
    EXPECT_EQ(
        keys,
        QStringList({"firstRunTime=First Run Time", "totalRunCount=Total Run Count", "totalRunTime=Total Run Time",
                     "activeRunTime=Active Run Time", "totalRunDays=Total Run Days", "totalCrashCount=Crashes"}));
    EXPECT_EQ(parameters->last().toMap().value("displayValue").toString(), "3");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d{4}$")
                    .match(parameters->first().toMap().value("value").toString())
                    .hasMatch());
}
