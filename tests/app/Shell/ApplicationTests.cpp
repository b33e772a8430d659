// The application object: the termination order (the workspace is written before documents
// close, even when a close is then cancelled), the save question, the relaunch of our own
// executable, and the Ctrl+Meta key hook.
#include "ShellTestSupport.h"

#include "app/Shell/QVApplicationObject.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>

using namespace QuorvelTest;

namespace {

class Application : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Gets a bare pointer to the controller, so the base SetUp must have run already.
        application = std::make_unique<QVApplicationObject>(controller.get());
        application->setQuitHandler([this] { ++quits; });
    }
    void TearDown() override
    {
        // Must go before the base TearDown, which looks after the controller this object points
        // to.
        application.reset();
        ShellTest::TearDown();
    }

    std::unique_ptr<QVApplicationObject> application;
    int quits = 0;
};

}  // namespace

TEST_F(Application, ACancelledCloseStillWritesTheWorkspace)
{
    const platform::URL a = file("A.xml"), b = file("B.xml");
    open(a)->edited = true;
    open(b);
    alert->answers = {0};  // Cancel at A's save question
    // With automatic writing off, the entry found in the stored file below can only come from
    // terminate() writing it itself. The switch must still be off afterwards.
    preferences->setAutoSynchroniseEnabled(false);

    EXPECT_FALSE(application->terminate("test"));
    // The latest opened document comes first. Both are listed although B is closed a moment later,
    // so the list was taken before the first close.
    EXPECT_EQ(QVPreferences::workspaceURLs(), QStringList({b.absoluteString(), a.absoluteString()}));
    EXPECT_EQ(storedJson(*preferences, false).value("QVWorkspaceURLs").toArray().size(), 2);  // synchronised
    EXPECT_FALSE(preferences->isAutoSynchroniseEnabled());
    EXPECT_EQ(quits, 0);
    // Documents close from the front: B is unedited and goes without a question, then A asks, and
    // the cancel leaves A as the one still open.
    EXPECT_EQ(order(), QStringList({"A.xml"}));  // B closed before the question about A
}

TEST_F(Application, TheSaveQuestionSavesDropsOrKeepsTheDocument)
{
    // "saves" is the result the document's save will report, and "closed" is what the close must
    // return. A failed save has to count like a cancel, or the user's changes would be lost.
    const struct {
        const char* name;
        int answer;  // 1 Save, 0 Cancel, -1 Don't Save
        bool saves;
        bool closed;
        const char* events;
    } cases[] = {
        {"save", 1, true, true, "save A.xml,close A.xml"},
        {"save fails", 1, false, false, "save A.xml"},
        {"cancel", 0, true, false, ""},
        {"don't save", -1, true, true, "close A.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = open(file("A.xml"));
        document->edited = true;
        document->saves = c.saves;
        // Opening a document may leave events and earlier rounds leave alerts, so both lists are
        // emptied to compare just this close.
        factory->events.clear();
        alert->answers = {c.answer};
        alert->shown.clear();
        EXPECT_EQ(controller->documentList().closeDocumentAskingToSave(document), c.closed);
        EXPECT_EQ(factory->events.join(","), QString::fromLatin1(c.events));
        EXPECT_EQ(alert->shown,
                  QStringList({"Do you want to save the changes made to the document \u201cA.xml\u201d? "
                               "| Your changes will be lost if you don\u2019t save them. | Save | "
                               "Cancel | Don\u2019t Save"}));
        // In the failing and cancelled cases the document is still open. Clearing the flag lets it
        // close without another question, for which no answer is queued.
        document->edited = false;
        controller->documentList().closeAllDocuments();
    }
}

TEST_F(Application, AQuitClosesEveryDocumentThenQuits)
{
    open(file("A.xml"));
    controller->newDocument();
    EXPECT_TRUE(application->terminate("test"));
    EXPECT_TRUE(controller->documentList().isEmpty());
    EXPECT_TRUE(alert->shown.isEmpty());  // nothing was edited
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(preferences->isAutoSynchroniseEnabled());
}

TEST_F(Application, ARelaunchStartsOurOwnExecutableOnlyAfterQuitting)
{
    QStringList started;
    // Records the program and arguments instead of starting a process, and returns true as a
    // successful start would.
    application->setProcessStarter([&started](const QString& program, const QStringList& arguments) {
        started << program << arguments;
        return true;
    });
    application->setRelaunchArguments({"--no-redirect"});
    open(file("A.xml"))->edited = true;
    alert->answers = {0};
    application->restartApplication();  // cancelled at the save question
    // A cancelled restart also drops the request. Otherwise an ordinary quit later on would start
    // the editor again.
    EXPECT_FALSE(application->relaunchIfRequested());

    alert->answers = {-1};
    application->restartApplication();
    EXPECT_TRUE(started.isEmpty());  // not while this process still runs its loop
    EXPECT_TRUE(application->relaunchIfRequested());
    // The recorded list is the running program's path followed by the arguments set above; the
    // document that was open isn't among them.
    EXPECT_EQ(started, QStringList({QCoreApplication::applicationFilePath(), "--no-redirect"}));
}

TEST_F(Application, CtrlMetaAIsSwallowedAndCtrlMetaDInsertsADocumentType)
{
    QMainWindow window;
    QMenu* edit = window.menuBar()->addMenu("&Edit");
    QAction* exact = edit->addAction("exact");
    // A real menu shortcut on the swallowed keys: without the hook it would fire, so a count of 0
    // proves that the key press was stopped.
    exact->setShortcut(QKeySequence(Qt::CTRL | Qt::META | Qt::Key_A));
    QAction* shifted = edit->addAction("shifted");
    // The same keys plus Shift, to show that the hook compares the modifiers exactly and lets
    // other combinations through.
    shifted->setShortcut(QKeySequence(Qt::CTRL | Qt::META | Qt::SHIFT | Qt::Key_A));
    QMenu* insert = window.menuBar()->addMenu("&Insert");
    insert->addAction("Comment");
    QAction* doctype = insert->addAction("Document Type Declaration");
    int exactFired = 0, shiftedFired = 0, doctypeFired = 0;
    QObject::connect(exact, &QAction::triggered, [&] { ++exactFired; });
    QObject::connect(shifted, &QAction::triggered, [&] { ++shiftedFired; });
    QObject::connect(doctype, &QAction::triggered, [&] { ++doctypeFired; });
    window.show();
    window.activateWindow();
    // Qt offers shortcuts to the active window, so keys sent earlier might reach no action and the
    // zero count would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(exactFired, 0);
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(shiftedFired, 1);
    // The menu item has no shortcut of its own, so it can fire only through the hook.
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(doctypeFired, 1);
    // Adding Alt must leave the count at 1, as the combination is no longer the exact one.
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(doctypeFired, 1);
}

TEST_F(Application, MenuBarStateAndTheMainDocumentWindow)
{
    EXPECT_FALSE(application->usingRestrictedMenuBar());
    application->useRestrictedMenuBar();
    EXPECT_TRUE(application->usingRestrictedMenuBar());
    application->useStandardMenuBar();
    EXPECT_FALSE(application->usingRestrictedMenuBar());

    const auto a = open(file("A.xml"));
    // The answer depends on which window is active, and activation arrives through the event loop.
    ASSERT_TRUE(QTest::qWaitForWindowActive(a->window()));
    EXPECT_EQ(application->mainDocumentWindow(), a->window());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // A plain widget in front gives null, not the document window behind it, so callers have to
    // allow for null.
    EXPECT_EQ(application->mainDocumentWindow(), nullptr);
}
