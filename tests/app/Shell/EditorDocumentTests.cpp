// The shell over the editor's own document and window: a file opened through the controller
// shows its text in its document window, typing marks it edited and reaches the resource
// cache's live text, and closing the window asks the save question.
#include "EditorShellTestSupport.h"
#include "ShellTestSupport.h"

#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QAction>
#include <QTest>

using namespace QuorvelTest;

namespace {

class EditorDocument : public EditorShellTest {};

}  // namespace

TEST_F(EditorDocument, AFileOpensInItsDocumentWindowAsWritten)
{
    // Latin-1 bytes and CR LF line ends: shown decoded, line ends kept.
    const platform::URL url =
        file("latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>caf\xe9</r>\r\n");
    const auto document = openEditor(url);
    ASSERT_TRUE(document && document->windowController());
    EXPECT_EQ(document->windowController()->textView()->string(),
              QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>caf\u00e9</r>\r\n"));
    EXPECT_EQ(document->windowTitle(), "latin.xml");
    EXPECT_TRUE(document->window()->isVisible());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(controller->textSnapshots()->contentsOfURLEncodingAddToCache(url, nullptr, nullptr), document->XMLText());
}

TEST_F(EditorDocument, TypingMarksTheDocumentAndReachesTheCache)
{
    const platform::URL url = file("a.xml", "<r/>");
    const auto document = openEditor(url);
    ASSERT_TRUE(document);
    QVTextView* view = document->windowController()->textView();
    view->setSelectedRange({0, 0});
    QTest::keyClicks(view, "x");
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(processEventsUntil([&] {
        return controller->textSnapshots()->contentsOfURLEncodingAddToCache(url, nullptr, nullptr) == "x<r/>";
    }));
}

TEST_F(EditorDocument, ClosingAnEditedWindowAsksFirst)
{
    const auto document = openEditor(file("a.xml", "<r/>"));
    ASSERT_TRUE(document);
    QVTextView* view = document->windowController()->textView();
    QTest::keyClicks(view, "x");
    QWidget* window = document->window();

    alert->answers = {0};  // Cancel
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(order(), QStringList({"a.xml"}));
    ASSERT_EQ(alert->shown.size(), 1);
    EXPECT_TRUE(alert->shown[0].startsWith("Do you want to save the changes made to the document \u201ca.xml\u201d?"));

    alert->answers = {-1};  // Don't Save
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(controller->documentList().isEmpty());
    QFile saved(folder.filePath("a.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "<r/>");
}

TEST_F(EditorDocument, SavingBeforeTheCloseWritesTheFile)
{
    const auto document = openEditor(file("a.xml", "<r/>"));
    ASSERT_TRUE(document);
    QVTextView* view = document->windowController()->textView();
    view->setSelectedRange({0, 0});
    QTest::keyClicks(view, "x");
    alert->answers = {1};  // Save
    EXPECT_TRUE(controller->documentList().closeAllDocuments());
    QFile saved(folder.filePath("a.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "x<r/>");
}

TEST_F(EditorDocument, LaunchKeysReachTheWindowsMenus)
{
    const auto document = openEditor(file("keys.xml", "<r><a>x</a></r>"));
    ASSERT_TRUE(document);
    QVCommandRouter& router = QVCommandRouter::sharedRouter();

    // Node navigation has keys of its own; the menus show the Tab keys the text reads itself.
    QAction* parent = router.existingActionForCommand(QStringLiteral("qvGotoParentNode"));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Up));
    QAction* nextValue = router.existingActionForCommand(QStringLiteral("qvSelectNextValue"));
    ASSERT_TRUE(nextValue);
    EXPECT_TRUE(nextValue->shortcut().isEmpty());
    EXPECT_EQ(nextValue->text(),
              QStringLiteral("Select Next Value\t") + QKeySequence(Qt::Key_Tab).toString(QKeySequence::NativeText));
    // A second window leaves the titles as they are.
    const auto second = openEditor(file("keys2.xml", "<s/>"));
    EXPECT_EQ(nextValue->text().count(u'\t'), 1);

    // The key goes from the text to the parent element.
    document->window()->activateWindow();
    QVTextView* view = document->windowController()->textView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document->window()));
    view->setSelectedRange({7, 0});  // in "x"
    view->gotoParentNode();
    const auto direct = view->selectedRange();
    view->setSelectedRange({7, 0});
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(view->selectedRange(), direct);
    EXPECT_LT(direct.location, 7u);
}
