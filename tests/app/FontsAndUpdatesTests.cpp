// Fonts, the font panel actions and the update-feed switch of the application's preferences.
#include "AppPreferencesTestSupport.h"

#include "app/Window/QVAlert.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace QuorvelTest;
using platform::Font;

namespace {

// Stands in for the shared font panel without any window: it records what the preferences hand
// over and lets a test act as the user through pick().
class FakeFontPanel : public QVFontPanel {
public:
    void setSelectedFontIsMultiple(const Font& font, bool isMultiple) override
    {
        selected = font;
        multiple = isMultiple;
    }
    void setAction(Action a) override { action = std::move(a); }
    void orderFront() override { ++shown; }
    // The argument is ignored: whatever font is to be converted, the answer is the one last given
    // to pick().
    Font convertFont(const Font&) const override { return choice; }

    // The user picks `font` in the panel.
    void pick(const Font& font)
    {
        // The choice is stored before the action runs, because the action is given this panel and
        // can ask convertFont() for the font. A failed assertion leaves pick() alone, and the
        // calling test goes on.
        choice = font;
        ASSERT_TRUE(action);
        action(*this);
    }

    // Empty until the panel is first told of a font, so a panel that was never set up compares
    // unequal to every font.
    std::optional<Font> selected;
    // Starts as true so that a test expecting false also proves that setSelectedFontIsMultiple()
    // was called.
    bool multiple = true;
    Action action;
    int shown = 0;
    Font choice;
};

// Records the texts of every alert run instead of showing it.
struct FakeAlert {
    QStringList shown;
};

// Installs the fakes for one test.
struct FakePanels {
    FakePanels()
    {
        QVFontPanel::setSharedFontPanel(panel);
        // The presenter holds its own reference to the record instead of `this`. Each alert adds
        // two strings, the message text and then the informative text, and is answered at once
        // with the default button.
        QVAlert::setPresenter([alert = alert](QVAlert& shown) {
            alert->shown << shown.messageText() << shown.informativeText();
            return int(QVAlert::DefaultReturn);
        });
    }
    ~FakePanels()
    {
        // Panel and presenter are set through static functions, so without this reset the fakes
        // would stay in place for the tests that follow.
        QVFontPanel::setSharedFontPanel(nullptr);
        QVAlert::setPresenter(nullptr);
    }
    std::shared_ptr<FakeFontPanel> panel = std::make_shared<FakeFontPanel>();
    std::shared_ptr<FakeAlert> alert = std::make_shared<FakeAlert>();
};

bool installed(const char* family)
{
    return QFontDatabase::families().contains(QString::fromLatin1(family), Qt::CaseInsensitive);
}

}  // namespace

TEST(AppPreferencesFonts, DefaultFontsAndRevertingThem)
{
    auto preferences = launchAppPreferences();
    const Font editor = preferences->defaultEditorFont();
    // The expected font depends on the machine: the first of the two families that is installed,
    // at 10 points, or else the user's fixed-pitch font at 11.
    if (installed("Lucida Sans Typewriter"))
        EXPECT_EQ(editor, (Font{"Lucida Sans Typewriter", 10}));
    else if (installed("Menlo"))
        EXPECT_EQ(editor, (Font{"Menlo", 10}));
    else
        EXPECT_EQ(editor, Font::userFixedPitchFont(11));  // 11 points, not 10
    EXPECT_EQ(preferences->defaultOutlineFont(), Font::systemFont(11));
    EXPECT_EQ(preferences->editorFont(), editor);

    // At 17 points this differs from the defaults of 10 or 11, so a revert that did nothing would
    // be noticed.
    const Font other = Font::systemFont(17);
    preferences->setEditorFont(other);
    preferences->setOutlineFont(other);
    preferences->setUIFont(other);
    preferences->revertToDefaultFonts();
    EXPECT_EQ(preferences->editorFont(), editor);
    EXPECT_EQ(preferences->outlineFont(), preferences->defaultOutlineFont());
    EXPECT_EQ(preferences->UIFont(), other);  // the interface font stays
}

TEST(AppPreferencesFonts, FontPanelActionsStoreTheUsersChoice)
{
    FakePanels fakes;
    auto preferences = launchAppPreferences();
    const Font chosen = Font::systemFont(15);

    preferences->qvSelectPreferredEditorFont();
    EXPECT_EQ(fakes.panel->selected, preferences->editorFont());
    EXPECT_FALSE(fakes.panel->multiple);
    EXPECT_EQ(fakes.panel->shown, 1);
    fakes.panel->pick(chosen);
    EXPECT_EQ(preferences->editorFont(), chosen);
    EXPECT_NE(preferences->outlineFont(), chosen);

    preferences->qvSelectPreferredOutlineFont();
    // Nine points instead of 15 tells the two picks apart: had the editor's action stayed in the
    // panel, this pick would have changed the editor font.
    fakes.panel->pick(Font::systemFont(9));
    EXPECT_EQ(preferences->outlineFont(), Font::systemFont(9));
    EXPECT_EQ(preferences->editorFont(), chosen);
    EXPECT_TRUE(fakes.alert->shown.isEmpty());
}

TEST(AppPreferencesFonts, APanelWithoutAnActionTellsTheUser)
{
    FakePanels fakes;
    LogCapture log;
    auto preferences = launchAppPreferences();
    const auto editor = preferences->editorFont();

    // Even without a selector the panel must receive an action, or pick() would fail. That action
    // shows one alert, hence two recorded strings, and leaves the editor font as it was.
    preferences->selectPreferredFontForKeyUsingAction(QVEditorFontKey, nullptr);
    fakes.panel->pick(Font::systemFont(15));
    ASSERT_EQ(fakes.alert->shown.size(), 2);
    EXPECT_EQ(fakes.alert->shown[0], "Congratulations, you've found a bug!");
    // The informative text names the log file where it really is.
    EXPECT_TRUE(fakes.alert->shown[1].startsWith(
        "Selector for font panel hasn't been successfully set.\n\nPlease send your "));
    EXPECT_TRUE(fakes.alert->shown[1].contains("/quorvel/Quorvel.log file to VELK"));
    EXPECT_FALSE(fakes.alert->shown[1].contains("Library"));
    EXPECT_TRUE(log.contains("selector for font panel hasn't been successfully set!"));
    EXPECT_EQ(preferences->editorFont(), editor);
}

TEST(AppPreferencesUpdates, TheSwitchStoresItsFlagAndHandsTheMatchingFeedToTheUpdater)
{
    {
        auto updater = RecordingUpdater::install("https://example.org/feed.xml", "https://example.org/beta.xml");
        auto preferences = launchAppPreferences();
        // Drops what was recorded while the preferences were launched, so that only the two
        // switches below count: true hands over the second feed, false the first.
        updater->calls.clear();
        preferences->setCheckForCuttingEdgeUpdates(true);
        preferences->setCheckForCuttingEdgeUpdates(false);
        EXPECT_EQ(updater->calls,
                  QStringList({"feed https://example.org/beta.xml", "feed https://example.org/feed.xml"}));

        LogCapture log;
        updater->calls.clear();
        // The second string is the feed used for true. As it is no valid URL, the updater gets
        // nothing and the log names the string, yet the flag is still stored.
        QVSoftwareUpdater::setFeedURLStrings("https://example.org/feed.xml", "not a URL");
        preferences->setCheckForCuttingEdgeUpdates(true);
        EXPECT_TRUE(updater->calls.isEmpty());
        EXPECT_TRUE(log.contains("feed URL string \"not a URL\" is not a valid URL!"));
        EXPECT_TRUE(preferences->checkForCuttingEdgeUpdates());
        RecordingUpdater::uninstall();
    }
    // Without an updater or feeds (as on Linux) the choice is still written at once.
    auto preferences = launchAppPreferences(testSuiteName() + ".withoutUpdater");
    // These preferences use a suite name of their own, so the value stored by the first half does
    // not answer for this one.
    preferences->setCheckForCuttingEdgeUpdates(true);
    EXPECT_EQ(storedJson(*preferences, false).value("QVUpdate.CheckForCuttingEdgeUpdates"), true);
}
