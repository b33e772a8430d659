// An open document's window against its file on disk (reloading after another program's
// write, asking first over unsaved changes, never after our own save, an alert when the file
// went), and the state the window leaves behind when it closes.
#include "EditorShellTestSupport.h"
#include "ShellTestSupport.h"

#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferencesKeys.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include "QVServices/QVSURLCache.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScrollBar>
#include <QTest>

using namespace QuorvelTest;

namespace {

// Opens real files in editor windows and plays the other program that changes, replaces or deletes
// them, then checks the text, the selection and the questions asked. The file watch reports
// through the event loop, so a test changes the file and then spins the loop until the window has
// reacted. Reload questions and alerts go to a presenter that notes the title in sheets and
// returns sheetAnswer at once; the save question on closing is answered through alert->answers
// instead. The later tests close a window and look at what it stored, both as per-file state and
// as defaults for new windows.
class DocumentOnDisk : public EditorShellTest {
protected:
    void SetUp() override
    {
        EditorShellTest::SetUp();
        QVAlert::setPresenter([this](QVAlert& alert) {
            sheets.append(alert.messageText());
            return sheetAnswer;
        });
    }
    void TearDown() override
    {
        // The windows go first, while the presenter is still in place, so a sheet raised during
        // closing gets an answer. The presenter captures this fixture and must be removed before
        // the fixture is destroyed.
        closeEditorDocuments(*controller);
        QVAlert::setPresenter(nullptr);
        EditorShellTest::TearDown();
    }

    std::shared_ptr<QVEditorDocument> openEditor(const platform::URL& url)
    {
        auto document = EditorShellTest::openEditor(url);
        waitFor(50);  // the file's watch starts on the event loop
        return document;
    }
    // Another program's write: in place, or (as most editors save) a new file renamed over it.
    void rewrite(const QString& name, const QByteArray& contents, bool atomically)
    {
        const QString path = folder.filePath(name);
        if (atomically) {
            // QSaveFile writes a temporary file and renames it over the path in commit(). The name
            // stays but the file behind it is a new one, and a watch tied to the old file would
            // miss later writes.
            QSaveFile f(path);
            // A failed ASSERT leaves just this helper; the test itself goes on and would then fail
            // in its wait.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(contents);
            ASSERT_TRUE(f.commit());
        } else {
            // Truncates and refills the same file, so the watch may report it while it is still
            // empty or half written. The file is closed at the end of this block.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contents);
        }
    }
    static void waitFor(int milliseconds)
    {
        // The condition is never true, so the loop runs for the full time. It serves to show that
        // something does not happen.
        processEventsUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
    }
    static QVariantMap storedStates()
    {
        return QVPreferences::sharedPreferences()->defaults().objectForKey(QVDocumentStateKey).toMap();
    }

    // One title per sheet shown, so its size also tells how often the user was asked.
    QStringList sheets;
    // The index of the chosen button. In the reload question 1 keeps the window's text and 0
    // reloads from disk.
    int sheetAnswer = 1;
};

}  // namespace

TEST_F(DocumentOnDisk, AnotherProgramsWriteReloadsAnUneditedWindow)
{
    const auto document = openEditor(file("a.xml", "<r><a/></r>"));
    ASSERT_TRUE(document);
    QVDocumentWindowController* window = document->windowController();
    // Ranges are location and length: two characters starting at offset 3.
    window->textView()->setSelectedRange({3, 2});

    // Replaced by rename (the watch must follow the new file), then written in place.
    rewrite("a.xml", "<r><b/><c/></r>", true);
    EXPECT_TRUE(processEventsUntil([&] { return window->XMLText() == "<r><b/><c/></r>"; }));
    // The new text has 15 characters, so the range from 3 to 5 still fits and is put back after
    // the reload.
    EXPECT_EQ(window->textView()->selectedRange(), (platform::Range{3, 2}));
    EXPECT_FALSE(document->isDocumentEdited());

    // A selection past the new end leaves the caret at the start.
    window->textView()->setSelectedRange({10, 4});
    rewrite("a.xml", "<s/>", false);
    EXPECT_TRUE(processEventsUntil([&] { return window->XMLText() == "<s/>"; }));
    // The range began at 10 and the new text has 4 characters, so it can't be restored and both
    // numbers fall to 0.
    EXPECT_EQ(window->textView()->selectedRange(), (platform::Range{0, 0}));
    // Neither reload asked, because there were no unsaved changes to lose.
    EXPECT_TRUE(sheets.isEmpty());
}

TEST_F(DocumentOnDisk, AnEditedWindowAsksBeforeReloading)
{
    const auto document = openEditor(file("a.xml", "<r/>"));
    ASSERT_TRUE(document);
    QVDocumentWindowController* window = document->windowController();
    // Puts the caret before the root element, so the typed letter gives the text "x<r/>" checked
    // below.
    window->textView()->setSelectedRange({0, 0});
    QTest::keyClicks(window->textView(), "x");
    ASSERT_TRUE(document->isDocumentEdited());

    sheetAnswer = 1;  // "Keep Quorvel Version"
    rewrite("a.xml", "<disk/>", true);
    ASSERT_TRUE(processEventsUntil([&] { return !sheets.isEmpty(); }));
    EXPECT_EQ(sheets, QStringList{"Reload?"});
    // The answer has been given by now, but a reload could still follow from the event loop. The
    // extra wait gives it time to show.
    waitFor(100);
    EXPECT_EQ(window->XMLText(), "x<r/>");
    EXPECT_TRUE(document->isDocumentEdited());
    // The flag must be down again after a refusal too, or the window would stay in its updating
    // state.
    EXPECT_FALSE(window->isUpdatingDocument());

    sheetAnswer = 0;  // "Reload From Disk"
    // Keeping the text settles that one change and no more: the next write asks again, which makes
    // two sheets.
    rewrite("a.xml", "<disk2/>", false);
    EXPECT_TRUE(processEventsUntil([&] { return window->XMLText() == "<disk2/>"; }));
    EXPECT_EQ(sheets.size(), 2);
    // The text now equals the file, so the reload also clears the edited mark.
    EXPECT_FALSE(document->isDocumentEdited());
}

// File > Reload, after Close, goes back to the file as saved (asking first when edited); an
// untitled window has no file to reload from.
TEST_F(DocumentOnDisk, TheFileMenusReloadGoesBackToTheSavedFile)
{
    const auto document = openEditor(file("a.xml", "<r/>"));
    ASSERT_TRUE(document);
    QVDocumentWindowController* window = document->windowController();
    QMenu* fileMenu = nullptr;
    for (QAction* item : window->window()->findChild<QMenuBar*>()->actions())
        if (item->menu() && item->text() == "File")
            fileMenu = item->menu();
    ASSERT_TRUE(fileMenu);
    QStringList titles;
    for (QAction* item : fileMenu->actions())
        titles.append(item->text());
    // indexOf gives -1 for a missing title. If Close were missing, the next check would accept
    // Reload at -1 + 1 = 0, so a position of at least 1 rules that out.
    ASSERT_GE(titles.indexOf("Reload"), 1);
    EXPECT_EQ(titles.indexOf("Reload"), titles.indexOf("Close") + 1);
    QAction* reload = fileMenu->actions().at(titles.indexOf("Reload"));
    // Menu items get their enabled state when the menu is validated, which normally happens as it
    // opens. Here it has to be asked for.
    QVCommandRouter::sharedRouter().validateMenu(fileMenu);
    EXPECT_TRUE(reload->isEnabled());

    window->textView()->setSelectedRange({0, 0});
    QTest::keyClicks(window->textView(), "x");
    sheetAnswer = 0;  // "Reload From Disk"
    reload->trigger();
    EXPECT_TRUE(processEventsUntil([&] { return window->XMLText() == "<r/>"; }));
    // The reload came from the user's own command, and the unsaved letter still makes it ask once.
    EXPECT_EQ(sheets, QStringList{"Reload?"});
    EXPECT_FALSE(document->isDocumentEdited());

    // newDocument() returns the general document type; the cast reaches the editor's window
    // controller.
    const auto untitled = std::static_pointer_cast<QVEditorDocument>(controller->newDocument());
    ASSERT_TRUE(untitled && untitled->windowController());
    EXPECT_FALSE(untitled->windowController()->validateCommand("qvReload", reload));
}

TEST_F(DocumentOnDisk, OurOwnSaveReloadsNothingAndTheFileStaysWatched)
{
    const auto document = openEditor(file("a.xml", "<r/>"));
    ASSERT_TRUE(document);
    QVDocumentWindowController* window = document->windowController();
    window->textView()->setSelectedRange({0, 0});
    QTest::keyClicks(window->textView(), "x");
    platform::Error error;
    ASSERT_TRUE(document->document().saveDocument(&error)) << error.description().toStdString();
    // Makes the window edited again right after the save. If the save were taken for another
    // program's write, a question would now appear or the letter be lost.
    QTest::keyClicks(window->textView(), "y");
    // Time for a late report about our own write to arrive; without it the empty list would prove
    // little.
    waitFor(300);
    EXPECT_TRUE(sheets.isEmpty());
    EXPECT_EQ(window->XMLText(), "xy<r/>");

    // The save replaced the file; a later write by another program is still seen.
    sheetAnswer = 0;
    rewrite("a.xml", "<later/>", false);
    // The "y" is still unsaved, so this write asks first, and the answer 0 set above lets the
    // reload go through.
    EXPECT_TRUE(processEventsUntil([&] { return window->XMLText() == "<later/>"; }));
}

TEST_F(DocumentOnDisk, ADeletedFileShowsAnAlertAndKeepsTheText)
{
    const auto document = openEditor(file("a.xml", "<r/>"));
    ASSERT_TRUE(document);
    ASSERT_TRUE(QFile::remove(folder.filePath("a.xml")));
    ASSERT_TRUE(processEventsUntil([&] { return !sheets.isEmpty(); }));
    // A plain reload question would make no sense here, as there is nothing to read. The title
    // only has to differ.
    EXPECT_NE(sheets.constFirst(), "Reload?");
    // The window may now hold the last copy of the text, so it must not be emptied along with the
    // file.
    EXPECT_EQ(document->windowController()->XMLText(), "<r/>");
    EXPECT_FALSE(document->windowController()->isUpdatingDocument());
}

TEST_F(DocumentOnDisk, StateIsWrittenOnCloseAndAppliedOnTheNextOpen)
{
    const platform::URL url = file("a.xml", "<r>\n  <a/>\n</r>\n");
    // Seconds from the start of 2001 in UTC, the reference date that the stored timestamp counts
    // from. It is taken before the window opens and compared with a tolerance of 60 seconds.
    const double before = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(QDateTime::currentDateTimeUtc());
    {
        // The inner block drops the test's hold on the document, so the second open doesn't meet
        // the first one still alive.
        const auto document = openEditor(url);
        ASSERT_TRUE(document);
        QVDocumentWindowController* window = document->windowController();
        window->setTreeIsVisible(false);
        window->setMessagesAreVisible(true);
        window->setCursorReferenceType(2);
        // The window's own search options, not the defaults (all kinds, regex on).
        window->setSearchFilterMask(QVSearchFilter::Text | QVSearchFilter::Other);
        window->setSearchUsesRegex(false);
        window->textView()->setSelectedRange({4, 3});
        // Closing is what writes the state; the settings above are stored by no other call in this
        // test.
        document->window()->close();
    }
    const QVariantMap states = storedStates();
    ASSERT_EQ(states.size(), 1);
    // Entries are keyed by the file's full URL string, so a moved or renamed file starts without a
    // state.
    const QVariantMap entry = states.value(url.absoluteString()).toMap();
    // A list of strings in the form "{location, length}", not numbers, so a reader has to parse
    // them.
    EXPECT_EQ(entry.value("SelectedRanges").toList(), QVariantList{"{4, 3}"});
    EXPECT_EQ(entry.value("TreeIsVisible").toBool(), false);
    EXPECT_EQ(entry.value("MessagesAreVisible").toBool(), true);
    EXPECT_EQ(entry.value("DocumentCursorReferenceType").toULongLong(), 2u);
    EXPECT_EQ(entry.value("IndentSize").toLongLong(), 2);
    // The mask is stored as a plain number: Text and Other together make 12. Giving the kinds
    // other values would change the meaning of states already stored.
    EXPECT_EQ(entry.value("SearchFilterMask").toULongLong(), 12u);
    EXPECT_EQ(entry.value("SearchUsesRegex").toBool(), false);
    EXPECT_TRUE(entry.value("Frame").toString().startsWith("{{"));
    EXPECT_NEAR(entry.value("Timestamp").toDouble(), before, 60);
    EXPECT_FALSE(entry.contains("MapIsVisible"));

    const auto again = openEditor(url);
    ASSERT_TRUE(again);
    // One pass of the event loop before the checks, since a part of the state may be applied after
    // the window has opened.
    QCoreApplication::processEvents();
    EXPECT_EQ(again->windowController()->textView()->selectedRange(), (platform::Range{4, 3}));
    EXPECT_FALSE(again->windowController()->treeIsVisible());
    EXPECT_TRUE(again->windowController()->messagesAreVisible());
    EXPECT_EQ(again->windowController()->cursorReferenceType(), 2u);
    EXPECT_EQ(again->windowController()->searchFilterMask(), 12);
    EXPECT_FALSE(again->windowController()->searchUsesRegex());
    EXPECT_EQ(again->windowController()->searchToolbarItem()->text(), "Search Text & Other");
    again->window()->close();
    // One entry per file; a name in other letter case is another file here.
    const platform::URL other = file("A.xml", "<r/>");
    const auto third = openEditor(other);
    ASSERT_TRUE(third);
    third->window()->close();
    // "a.xml" and "A.xml" each get an entry. This needs a file system that tells letter case
    // apart, or both names would reach the same file.
    EXPECT_EQ(storedStates().size(), 2);
}

// The indent and wrap settings changed in the window and the scrolled-to line of a text longer
// than the view shows at first come back on the next open.
TEST_F(DocumentOnDisk, IndentWrapAndScrolledLineComeBackOnTheNextOpen)
{
    // Some 40000 lines, far more than the view loads at first, so restoring the position depends
    // on text that isn't there yet on opening.
    QByteArray text = "<r>\n";
    for (int i = 0; i < 40000; ++i)
        text += "  <line n=\"" + QByteArray::number(i) + "\"/>\n";
    const platform::URL url = file("long.xml", text + "</r>\n");
    {
        const auto document = openEditor(url);
        ASSERT_TRUE(document);
        QVDocumentWindowController* window = document->windowController();
        window->setTabSizeIndent(3, false);
        window->setSoftTabsIndent(false, false);
        window->setLineWrapWrapAtWordBoundaries(false, true);
        QVTextView* view = window->textView();
        view->setSelectedRange({0, 0});
        // A scroll bar cuts its value down to its maximum. Setting 30000 before the rest has
        // loaded would stop short, which the ASSERT after it would catch.
        view->finishLoadingText();
        view->verticalScrollBar()->setValue(30000);
        ASSERT_EQ(view->verticalScrollBar()->value(), 30000);
        document->window()->close();
    }
    const auto again = openEditor(url);
    ASSERT_TRUE(again);
    QCoreApplication::processEvents();
    QVTextView* view = again->windowController()->textView();
    EXPECT_EQ(view->indentSize(), 3u);
    EXPECT_FALSE(view->usesSoftTabs());
    // The first argument was line wrapping and the second word boundaries. The second is kept even
    // while wrapping is off.
    EXPECT_FALSE(view->lineWrap());
    EXPECT_TRUE(view->wordWrap());
    // The test doesn't finish the loading itself this time, so restoring has to bring in enough
    // text to reach the line.
    EXPECT_EQ(view->verticalScrollBar()->value(), 30000);
    again->window()->close();
}

TEST_F(DocumentOnDisk, AnUntitledWindowLeavesDefaultsOnlyWhenNeverEdited)
{
    // Starts from values that differ from those the window sets below, so the later checks can't
    // pass on what was there before.
    QVPreferences::setShowDocumentMessages(false);
    QVPreferences::setDocumentCursorReferenceType(0);
    {
        const auto untouched = std::static_pointer_cast<QVEditorDocument>(controller->newDocument());
        ASSERT_TRUE(untouched);
        untouched->windowController()->setMessagesAreVisible(true);
        untouched->windowController()->setCursorReferenceType(1);
        untouched->windowController()->setSearchFilterMask(QVSearchFilter::Elements);
        untouched->windowController()->setSearchUsesRegex(false);
        // Nothing was typed, so the window closes without a question, and on closing its settings
        // become the defaults for new windows.
        untouched->window()->close();
    }
    EXPECT_TRUE(QVPreferences::showDocumentMessages());
    EXPECT_EQ(QVPreferences::documentCursorReferenceType(), 1u);
    EXPECT_EQ(QVPreferences::sharedPreferences()->searchFilterMask(), QVSearchFilter::Elements);
    EXPECT_FALSE(QVPreferences::sharedPreferences()->searchUsesRegex());
    EXPECT_EQ(QVPreferences::sharedPreferences()->defaults().objectForKey("QVDocumentMap.Width").toDouble(), -1.0);

    const auto typed = std::static_pointer_cast<QVEditorDocument>(controller->newDocument());
    ASSERT_TRUE(typed);
    // The next new window starts with the mask that the last one left behind.
    EXPECT_EQ(typed->windowController()->searchFilterMask(), QVSearchFilter::Elements);
    typed->windowController()->setMessagesAreVisible(false);
    typed->windowController()->setCursorReferenceType(2);
    // This one letter makes the difference: the window now counts as edited, and its settings must
    // not become defaults.
    QTest::keyClicks(typed->windowController()->textView(), "x");
    alert->answers = {-1};  // Don't Save
    typed->window()->close();
    // Still the first window's values (true and 1), although this one was set to false and 2
    // before it closed.
    EXPECT_TRUE(QVPreferences::showDocumentMessages());
    EXPECT_EQ(QVPreferences::documentCursorReferenceType(), 1u);
    // State entries are keyed by file URL, and neither window had a file.
    EXPECT_TRUE(storedStates().isEmpty());
}

TEST_F(DocumentOnDisk, ResourceNoticesReachOnlyDocumentsWithAGrammar)
{
    // The internal DTD gives this document a grammar; the second document has none and must ignore
    // the notices.
    const auto withDTD = openEditor(file("d.xml", "<!DOCTYPE r [<!ELEMENT r EMPTY>]>\n<r/>"));
    const auto without = openEditor(file("n.xml", "<r/>"));
    ASSERT_TRUE(withDTD && without);
    const platform::URL schema = platform::URL::URLWithString("http://127.0.0.1:9/grammar.dtd");
    // Nothing is downloaded. The notice is posted by hand with the URL in its user info, and the
    // header is checked without running the event loop, so the window has to react during post().
    platform::NotificationCenter::defaultCenter().post(QVSURLCacheNotificationURLDownloaded, nullptr,
                                                       {{QVSURLCacheNotificationURL, QVariant::fromValue(schema)}});
    EXPECT_EQ(withDTD->windowController()->documentHeaderDocumentPath()->text(),
              "Retrieved http://127.0.0.1:9/grammar.dtd");
    EXPECT_NE(without->windowController()->documentHeaderDocumentPath()->text(),
              "Retrieved http://127.0.0.1:9/grammar.dtd");
    platform::NotificationCenter::defaultCenter().post(QVSURLCacheNotificationURLCouldNotBeDownloaded, nullptr,
                                                       {{QVSURLCacheNotificationURL, QVariant::fromValue(schema)}});
    // The failure text replaces the earlier success text in the same header field, so the latest
    // notice is the one shown.
    EXPECT_EQ(withDTD->windowController()->documentHeaderDocumentPath()->text(),
              "Could not retrieve http://127.0.0.1:9/grammar.dtd");
}
