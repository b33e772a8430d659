// The node inspector: its visibility kept in the preferences (not while quitting), the
// announcements around a close, the colours of the current scheme, the page of each node kind.
#include "WindowTestSupport.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindowController.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Window/QVNodeInspectorWindowController.h"
#include "common/TestEnvironment.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// Starts each test with launched preferences and initialised XML constants, and ends it by
// releasing the shared inspector, so that a panel shown or a node set in one test is not met by
// the next.
class NodeInspector : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The constants are initialised once the preferences are in place. The colour scheme test
        // repeats that call after it has registered the schemes.
        preferences = launchAppPreferences();
        QVXMLConstants::initializeConstants();
    }
    void TearDown() override { QVNodeInspectorWindowController::releaseSharedInspector(); }

    // Reads the recorded preference, not the panel, so that a test can tell the two apart when
    // they should differ.
    static bool stored() { return QVPreferences::showNodeInspector(); }

    std::shared_ptr<TestAppPreferences> preferences;
};

}  // namespace

// Both halves close the panel, but only the first close may record NO. The difference is the
// termination notice, which the second half sends before it closes anything.
TEST_F(NodeInspector, TheCloseButtonRecordsHiddenButAQuitKeepsShown)
{
    auto* inspector = QVNodeInspectorWindowController::sharedInspector();
    EXPECT_EQ(QVNodeInspectorWindowController::sharedInspector(), inspector);
    inspector->showInspector();
    ASSERT_TRUE(inspector->panelIsVisible());
    EXPECT_TRUE(stored());

    // Closed by the user: NO at once; the did-change comes once the panel really is closed.
    QStringList heard;
    // Each entry holds the visibility at the moment of the signal: "will 1" means the panel was
    // still visible when the change was announced, "did 0" that it was gone by the second signal.
    QObject::connect(inspector, &QVInspectorWindowController::panelIsVisibleWillChange,
                     [&] { heard << QStringLiteral("will %1").arg(inspector->panelIsVisible()); });
    QObject::connect(inspector, &QVInspectorWindowController::panelIsVisibleDidChange,
                     [&] { heard << QStringLiteral("did %1").arg(inspector->panelIsVisible()); });
    inspector->inspector()->close();
    EXPECT_FALSE(stored());
    EXPECT_EQ(heard, QStringList{"will 1"});
    // The second announcement needs the event loop, so the test waits until two entries have been
    // heard.
    EXPECT_TRUE(processEventsUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.last(), "did 0");

    // Quitting with the panel open keeps YES for the next launch.
    inspector->showInspector();
    // This has to come before the close: without it, as the first half shows, closing the panel
    // stores NO at once. Closing and hiding are both tried, since neither may overwrite the
    // preference now.
    inspector->applicationWillTerminate();
    inspector->inspector()->close();
    inspector->hideInspector();
    EXPECT_TRUE(stored());
}

TEST_F(NodeInspector, TogglingTwiceLeavesPanelAndPreferenceAsTheyWere)
{
    // Starts from hidden, so that the first toggle has to show the panel and the second has to
    // bring back the starting state. The preference must follow at each step, not only at the end.
    preferences->setShowNodeInspector(false);
    auto* inspector = QVNodeInspectorWindowController::sharedInspector();
    inspector->qvToggleInspector();
    EXPECT_TRUE(inspector->panelIsVisible());
    EXPECT_TRUE(stored());
    inspector->qvToggleInspector();
    EXPECT_FALSE(inspector->panelIsVisible());
    EXPECT_FALSE(stored());
}

TEST_F(NodeInspector, AColourSchemeChangeRecoloursAnOpenInspector)
{
    // The schemes are registered and the constants initialised again before the inspector is asked
    // for, so that the colour taken as `before` is the one the panel shows.
    preferences->registerDefaultColourSchemes();
    QVXMLConstants::initializeConstants();
    auto* inspector = QVNodeInspectorWindowController::sharedInspector();
    inspector->showInspector();
    const QColor before = QVXMLConstants::backgroundColour().toQColor();
    EXPECT_EQ(inspector->commentTextView()->palette().color(QPalette::Base), before);
    EXPECT_EQ(inspector->elementTableView()->alternatingRowColors(),
              QVXMLConstants::tablesShouldUseAlternatingRowBackgroundColors());

    // No constants are initialised by hand after this: setting the scheme alone must update both
    // the constants and the panel that is already open.
    preferences->setCurrentColourScheme(QStringLiteral("Umbra"));
    const QColor after = QVXMLConstants::backgroundColour().toQColor();
    // If both schemes had the same background, the loop below would pass without anything having
    // been recoloured.
    ASSERT_NE(after, before);
    for (QWidget* view : {static_cast<QWidget*>(inspector->commentTextView()),
                          static_cast<QWidget*>(inspector->textTextView()),
                          static_cast<QWidget*>(inspector->processingInstructionTableView())})
        EXPECT_EQ(view->palette().color(QPalette::Base), after) << view->objectName().toStdString();
    EXPECT_FALSE(inspector->elementTableView()->alternatingRowColors());  // dark background
}

TEST_F(NodeInspector, EachNodeKindHasItsPage)
{
    // The document is parsed straight from a string, without a window, so the test initialises the
    // parser itself.
    QVParser::initialize();
    platform::Error error;
    // There is no white space between the nodes, so the root has exactly three children: the
    // comment, the text and the processing instruction.
    const auto document = QVXMLDocument::documentWithXMLStringOptionsError(
        QStringLiteral("<r a=\"1\" b=\"two\"><!-- note -->words<?pi x=\"y\"?></r>"), 0, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    const auto root = document->rootElement();
    auto* inspector = QVNodeInspectorWindowController::sharedInspector();

    // The element page has one row for each attribute, in the order of the text, with the name in
    // column 0 and the value in column 1; row 1 is therefore b and "two".
    inspector->setNode(root);
    ASSERT_EQ(inspector->currentPage(), inspector->elementTableView());
    ASSERT_EQ(inspector->elementTableView()->rowCount(), 2);
    EXPECT_EQ(inspector->elementTableView()->item(1, 0)->text(), "b");
    EXPECT_EQ(inspector->elementTableView()->item(1, 1)->text(), "two");

    // An element without children may give no array at all; the empty one then fails the size
    // check instead of an empty optional being read.
    const auto children = root->children().value_or(QVXMLNodeArray());
    ASSERT_EQ(children.size(), 3u);
    inspector->setNode(children[0]);
    EXPECT_EQ(inspector->currentPage(), inspector->commentTextView());
    // The comment's text keeps the spaces inside its delimiters.
    EXPECT_EQ(inspector->commentTextView()->toPlainText(), " note ");
    inspector->setNode(children[1]);
    EXPECT_EQ(inspector->currentPage(), inspector->textTextView());
    EXPECT_EQ(inspector->textTextView()->toPlainText(), "words");
    inspector->setNode(children[2]);
    EXPECT_EQ(inspector->currentPage(), inspector->processingInstructionTableView());
    inspector->setNode(nullptr);
    EXPECT_NE(inspector->currentPage(), inspector->textTextView());
}

namespace {
// Adds the release of the shared inspector to the window fixture, for tests in which the panel
// follows a real window.
class NodeInspectorFollowing : public WindowTest::WindowFixture {
protected:
    void TearDown() override
    {
        // Goes before the base class's own teardown, so that the inspector no longer follows a
        // window while the fixture cleans up.
        QVNodeInspectorWindowController::releaseSharedInspector();
        WindowFixture::TearDown();
    }
};
}  // namespace

TEST_F(NodeInspectorFollowing, TheFrontWindowsSelectionIsShownUntilAnotherWindowIsFollowed)
{
    const QString text = QStringLiteral("<r><e a=\"1\"/>words</r>");
    QVDocumentWindowController& controller = openWindow(text);
    controller.window()->show();
    // The tree has to exist before the selection moves, since the panel shows the node found at
    // the caret.
    controller.markupDocumentSynchronously();
    auto* inspector = QVNodeInspectorWindowController::sharedInspector();
    inspector->followWindowController(&controller);

    // A range of length 0 is a bare caret. "words" starts at 13, just behind the empty element; "e
    // a" below starts at 4, inside that element's tag.
    controller.textView()->setSelectedRange(platform::Range{quint64(text.indexOf("words")), 0});
    ASSERT_TRUE(processEventsUntil([&] { return inspector->currentPage() == inspector->textTextView(); }));
    EXPECT_EQ(inspector->textTextView()->toPlainText(), "words");
    controller.textView()->setSelectedRange(platform::Range{quint64(text.indexOf("e a")), 0});
    ASSERT_TRUE(processEventsUntil([&] { return inspector->currentPage() == inspector->elementTableView(); }));
    EXPECT_EQ(inspector->elementTableView()->item(0, 0)->text(), "a");

    // Another window (none here) is followed: the old one's changes no longer reach the panel.
    inspector->followWindowController(nullptr);
    // Repeats the move that brought up the text page before. The events are processed first, so
    // that a late update would have its chance to arrive and be noticed.
    controller.textView()->setSelectedRange(platform::Range{quint64(text.indexOf("words")), 0});
    QCoreApplication::processEvents();
    EXPECT_NE(inspector->currentPage(), inspector->textTextView());
}

TEST_F(NodeInspectorFollowing, BeforeAnySelectionTheCaretsNodeOrTheRootElementIsShown)
{
    // `shows` also selects the page to expect: "words" means the text page, and anything else is
    // the attribute name in the first row of the element page.
    const struct {
        QString text;
        qsizetype caret;  // -1: the caret is left where the window put it
        const char* shows;
    } cases[] = {
        // The caret in the XML declaration stands on the document: its root element is shown.
        {"<?xml version=\"1.0\"?>\n<r a=\"1\">words</r>", -1, "a"},
        {"<r a=\"1\">words</r>", 9, "words"},
    };
    // Each case has its own window and, through the release at the end of the loop, its own
    // inspector.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QVDocumentWindowController& controller = openWindow(c.text);
        controller.window()->show();
        auto* inspector = QVNodeInspectorWindowController::sharedInspector();
        // Followed before the first result: the panel fills in when the result comes.
        inspector->followWindowController(&controller);
        // The caret is set before any markup has run. In the second case 9 is the length of the
        // opening tag, so the caret stands right before "words".
        if (c.caret >= 0)
            controller.textView()->setSelectedRange(platform::Range{quint64(c.caret), 0});
        controller.markupDocumentSynchronously();
        QCoreApplication::processEvents();
        if (QString(c.shows) == "words") {
            ASSERT_EQ(inspector->currentPage(), inspector->textTextView());
            EXPECT_EQ(inspector->textTextView()->toPlainText(), "words");
        } else {
            ASSERT_EQ(inspector->currentPage(), inspector->elementTableView());
            EXPECT_EQ(inspector->elementTableView()->item(0, 0)->text(), c.shows);
        }
        // Followed again after the result: the same page at once.
        QWidget* shown = inspector->currentPage();
        // The page has to change here, or finding the same page afterwards would prove nothing.
        inspector->followWindowController(nullptr);
        ASSERT_NE(inspector->currentPage(), shown);
        inspector->followWindowController(&controller);
        // No events are processed after following again, so the page must be in place when the
        // call returns.
        EXPECT_EQ(inspector->currentPage(), shown);
        QVNodeInspectorWindowController::releaseSharedInspector();
    }
}
