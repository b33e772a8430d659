/*
 * Opens document windows through the shared fixture and checks what a new window starts with: its
 * text, caret and undo state, its frame on the screen, its panes, its messages and its header.
 * Frame and pane preferences are set before openWindow(), because a window takes them up as it
 * opens. The frame tests also depend on the remembered frame and on the fixture's controllers
 * list, since an open window shifts the place of the next one. Markup is run synchronously where a
 * test reads its results, so no timer has to be waited for.
 */
#include "WindowTestSupport.h"

#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVCoordinates.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QTest>

using platform::Range;
using platform::Rect;
using WindowTest::ScreenHeight;
using WindowTest::ScreenWidth;

namespace {

class DocumentWindowTest : public WindowTest::WindowFixture {};

// Frames here have their origin at the bottom left of the screen, so y is the height of the
// window's bottom edge and a smaller y is further down.
Rect frameOf(QVDocumentWindowController& controller)
{
    return QVCoordinates::frameOfWindow(controller.window());
}

TEST_F(DocumentWindowTest, NewDocumentOpensWithTheDeclarationCaretAtTheEndNothingToUndoAndNotEdited)
{
    QVDocumentWindowController& controller = openWindow();
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");
    EXPECT_EQ(controller.XMLText(), expected);
    // The caret is given as an offset in characters: 38 for the declaration and 2 for the line
    // ends, so {40, 0}.
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{quint64(expected.size()), 0}));
    EXPECT_FALSE(controller.textView()->textViewUndoManager()->canUndo());
    EXPECT_FALSE(controller.isDocumentEdited());
    // The first colouring changes attributes only: still nothing to undo, still not edited.
    controller.markupDocumentSynchronously();
    EXPECT_FALSE(controller.textView()->textViewUndoManager()->canUndo());
    EXPECT_FALSE(controller.isDocumentEdited());
    EXPECT_EQ(controller.documentHeaderDocumentPath()->text(), "Untitled");
}

TEST_F(DocumentWindowTest, GivenTextIsShownExactlyWithTheCaretAtTheStart)
{
    // The \r\n line ends must come back unchanged; turning them into \n would shorten the text and
    // shift each offset after them.
    const QString text = QStringLiteral("<a>\r\n  <b/>\r\n</a>");
    QVDocumentWindowController& controller = openWindow(text);
    EXPECT_EQ(controller.XMLText(), text);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{0, 0}));
    EXPECT_FALSE(controller.textView()->textViewUndoManager()->canUndo());
    EXPECT_FALSE(controller.isDocumentEdited());
    // Typing is an edit.
    controller.textView()->changeTextInRangeReplacementString(Range{3, 0}, QStringLiteral("x"));
    EXPECT_TRUE(controller.isDocumentEdited());
}

TEST_F(DocumentWindowTest, FrameComesFromThePreferencesElseFromTheRememberedFrame)
{
    QVDocumentWindowController::saveFrameUsingName(QStringLiteral("QVDocument"), Rect{100, 150, 700, 500});
    EXPECT_EQ(frameOf(openWindow()), (Rect{100, 150, 700, 500}));

    QVPreferences::setDocumentFrame(Rect{50, 60, 640, 480});
    // With the first window still open, the second would be cascaded from it instead of taking the
    // frame of the preference.
    controllers.clear();
    EXPECT_EQ(frameOf(openWindow()), (Rect{50, 60, 640, 480}));

    // A zero preference leaves the remembered frame in place.
    QVPreferences::setDocumentFrame(Rect{});
    controllers.clear();
    // This also shows that dropping a controller from the list does not save its frame: the window
    // at {50, 60} is gone, yet the frame saved at the start is still the remembered one.
    EXPECT_EQ(frameOf(openWindow()), (Rect{100, 150, 700, 500}));
}

TEST_F(DocumentWindowTest, ClosingRemembersTheFrame)
{
    QVDocumentWindowController& controller = openWindow();
    QVCoordinates::setFrameOfWindow(controller.window(), Rect{210, 220, 600, 400});
    // It is the close that stores the frame, under the same name that a new window without a frame
    // preference reads.
    controller.window()->close();
    EXPECT_EQ(QVDocumentWindowController::frameUsingName(QStringLiteral("QVDocument")), (Rect{210, 220, 600, 400}));
}

TEST_F(DocumentWindowTest, CascadesFromThePreviousWindowAndStaysOnTheScreen)
{
    struct Case {
        const char* name;
        Rect previous;
        Rect expected;  // the new window's frame; every window is 600 x 400
    } cases[] = {
        {"cascaded below and to the right", {100, 300, 600, 400}, {122, 278, 600, 400}},
        {"bottom edge reaches the screen's bottom: moved up to its top", {200, 10, 600, 400}, {222, 500, 600, 400}},
        {"exactly at the bottom counts as reaching it", {200, 22, 600, 400}, {222, 500, 600, 400}},
        {"right edge reaches the screen's right: to the top-left corner", {778, 300, 600, 400}, {0, 500, 600, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without windows, so that its first window lands exactly on the previous
        // frame.
        controllers.clear();
        QVPreferences::setDocumentFrame(c.previous);
        openWindow();
        // Only the size of this preference shows in the result; the position comes from the window
        // before, 22 to the right and 22 down. From {100, 300} that gives {122, 278}. From y 22 it
        // gives 0, which counts as the bottom, so y becomes 900 - 400 = 500. From x 778 the right
        // edge is 800 + 600 = 1400, the screen's width, so the window goes to {0, 500}.
        QVPreferences::setDocumentFrame(Rect{0, 0, 600, 400});
        EXPECT_EQ(frameOf(openWindow()), c.expected);
    }
    // In Qt's coordinates the last one sits at the screen's top-left corner.
    EXPECT_EQ(controllers.back()->window()->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(ScreenWidth, 1400);  // the cases assume the configured screen
    EXPECT_EQ(ScreenHeight, 900);
}

TEST_F(DocumentWindowTest, VerticalZoomTwiceRestoresTheFrame)
{
    QVPreferences::setDocumentFrame(Rect{100, 200, 600, 400});
    QVDocumentWindowController& controller = openWindow();
    controller.qvPerformVerticalZoom();
    // The zoom changes only the vertical extent: x 100 and width 600 stay, while y and height
    // cover the whole screen.
    EXPECT_EQ(frameOf(controller), (Rect{100, 0, 600, ScreenHeight}));
    controller.qvPerformVerticalZoom();
    EXPECT_EQ(frameOf(controller), (Rect{100, 200, 600, 400}));
}

TEST_F(DocumentWindowTest, PanesStartWithThePreferencesAndRememberTheirSizes)
{
    QVPreferences::setShowDocumentTree(true);
    QVPreferences::setDocumentTreeWidth(180);
    QVPreferences::setShowDocumentMessages(false);
    QVPreferences::setDocumentMessagesHeight(150);
    QVDocumentWindowController& controller = openWindow();
    controller.window()->show();
    // The panes get their real sizes only when the shown window is laid out, so events are
    // processed before a width is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.treeIsVisible());
    EXPECT_EQ(controller.treeWidth(), 180);
    EXPECT_FALSE(controller.messagesAreVisible());
    controller.setMessagesAreVisible(true);
    EXPECT_TRUE(controller.messagesAreVisible());
    // The height was set while the pane was hidden and must be applied when it is first shown.
    EXPECT_EQ(controller.messagesHeight(), 150);
    controller.setTreeIsVisible(false);
    EXPECT_FALSE(controller.treeIsVisible());
    controller.setTreeIsVisible(true);
    EXPECT_EQ(controller.treeWidth(), 180);
}

TEST_F(DocumentWindowTest, ParseErrorsFillTheMessagesPaneAndItsHeader)
{
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<a>\n<b></a>\n"));
    controller.markupDocumentSynchronously();
    ASSERT_GE(controller.messagesModel()->rowCount(), 1);
    EXPECT_EQ(controller.messagesModel()->item(0, 0)->text().section(QLatin1Char(':'), 0, 0), "2");
    EXPECT_TRUE(controller.messagesHeader().startsWith(QLatin1Char(' ')));
    EXPECT_NE(controller.messagesHeader(), " No Messages");

    // The messages belong to the last markup, so the corrected text is marked up again before the
    // header is read.
    controller.setXMLText(QStringLiteral("<a/>"));
    controller.markupDocumentSynchronously();
    EXPECT_EQ(controller.messagesHeader(), " No Messages");
}

TEST_F(DocumentWindowTest, PathStripNamesTheElementsDownToTheCaret)
{
    const QString text = QStringLiteral("<book><chapter><title>One</title></chapter></book>");
    QVDocumentWindowController& controller = openWindow(text);
    controller.markupDocumentSynchronously();
    controller.textView()->setSelectedRange(Range{quint64(text.indexOf(QStringLiteral("One"))), 0});
    // The slash stands only before the root's name; the further levels are joined by the small
    // triangle U+25B8.
    EXPECT_EQ(controller.xpathControl()->text(), QStringLiteral("/book \u25B8 chapter \u25B8 title"));
    EXPECT_FALSE(controller.isDocumentEdited());
}

TEST_F(DocumentWindowTest, HeaderShowsThePathOfAFileAndTheWholeURLOfAnyOther)
{
    QVDocumentWindowController& file = openWindow(QStringLiteral("<a/>"));
    file.setDocumentURL(platform::URL::fileURLWithPath(QStringLiteral("/tmp/some file.xml")));
    // The label is refreshed explicitly after each change of the URL, before its text is read.
    file.updateDocumentHeader();
    EXPECT_EQ(file.documentHeaderDocumentPath()->text(), "/tmp/some file.xml");
    EXPECT_EQ(file.documentHeaderDocumentPath()->toolTip(), "/tmp/some file.xml");
    file.setDocumentURL(platform::URL::URLWithString(QStringLiteral("https://example.org/a.xml")));
    file.updateDocumentHeader();
    EXPECT_EQ(file.documentHeaderDocumentPath()->text(), "https://example.org/a.xml");
}

TEST_F(DocumentWindowTest, UtilityPanelSitsCentredTwoThirdsUpTheWindow)
{
    QWidget window;
    QVCoordinates::setFrameOfWindow(&window, Rect{100, 100, 800, 600});
    QWidget panel(nullptr, Qt::Tool);
    panel.resize(200, 100);
    QVDocumentWindowController::showUtilityPanelRelativeTo(&panel, &window);
    // Centred across: 100 + (800 - 200) / 2 = 400. The panel's middle lies two thirds up, at 100 +
    // 400 = 500, so its bottom edge is at 500 - 50 = 450.
    EXPECT_EQ(QVCoordinates::frameOfWindow(&panel), (Rect{400, 450, 200, 100}));
    EXPECT_NEAR(panel.windowOpacity(), 0.9, 0.01);
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(DocumentWindowTest, GridAndGutterHighlightFollowTheBackground)
{
    QVDocumentWindowController& controller = openWindow();
    // The expected colours depend on the background in force, so one run checks either the white
    // case or the other, not both.
    const bool white = QVXMLConstants::colourIsWhite(QVXMLConstants::backgroundColour());
    EXPECT_EQ(controller.gutterTextHighlightColour(),
              white ? platform::Colour::black() : QVXMLConstants::gutterTextColour());
    // The grid has the line highlight's colour exactly when the background is not white; on white
    // the two must differ.
    EXPECT_EQ(controller.messagesTableGridColour() == QVXMLConstants::lineHighlightColour(), !white);
}

}  // namespace
