// The preferences, resources and derive windows joined to the shell: the menu items of a real
// document window show them, the derive window's schemas open as edited untitled documents,
// the resources table opens URLs through the document controller, and the catalog's value
// transformer is registered.
#include "EditorShellTestSupport.h"
#include "ShellTestSupport.h"

#include "QVXML/Grammar/GrammarTestSupport.h"
#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Shell/QVShellWindows.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVValueTransformer.h"
#include "app/Windows/QVDeriveWindowController.h"
#include "app/Windows/QVPreferencesWindowController.h"
#include "app/Windows/QVResourcesTableView.h"
#include "app/Windows/QVResourcesWindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

using namespace QuorvelTest;

namespace {

// Runs the shell's windows against real editor documents in place of the fakes. Two kinds of alert
// are kept apart: those of QVAlert land in alerts, while the base fixture's script takes those of
// QVShellAlert.
class ShellWindows : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        GrammarTest::setUpXMLLibrary();
        // Answering at once with the default button keeps an alert from waiting for a user, and
        // its message text is kept for the tests.
        QVAlert::setPresenter([this](QVAlert& alert) {
            alerts << alert.messageText();
            return int(QVAlert::DefaultReturn);
        });
        // Replaces the base fixture's controller before windows is made, because windows is handed
        // a raw pointer to it.
        controller = makeEditorController();
        windows = std::make_unique<QVShellWindows>(controller.get());
        // Runs for document windows as the controller makes them and adds the menu items. It uses
        // windows without a check, so no document window may be made once windows has been reset.
        controller->setWindowDecorator([this](QWidget* window) { windows->addToWindow(window); });
    }
    void TearDown() override
    {
        // These three are shared by the whole process and live on after the test, so they are
        // closed, not deleted. A window left visible would make a later visibility check pass
        // without its menu item having worked.
        for (QWidget* shared : {QVPreferencesWindowController::sharedPreferencesWindowController()->window(),
                                QVResourcesWindowController::sharedResourcesWindowController()->window(),
                                QVDeriveWindowController::sharedDeriveWindowController()->window()})
            shared->close();
        // Documents are closed while windows and the controller still exist. Then windows goes
        // before the base TearDown destroys the controller it points to.
        closeEditorDocuments(*controller);
        windows.reset();
        QVAlert::setPresenter(nullptr);
        ShellTest::TearDown();
        // No event loop runs between tests, so objects waiting in deleteLater are deleted here and
        // do not reach the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Finds an item by its menu's title and its own, or returns null. The window must have a menu
    // bar.
    static QAction* item(QWidget* window, const QString& menu, const QString& title)
    {
        for (QAction* top : window->findChild<QMenuBar*>()->actions()) {
            // The mnemonic mark is dropped from the menu's title, so "&File" matches "File". Item
            // titles are compared as they stand, dots included.
            if (!top->menu() || QString(top->text()).remove(QLatin1Char('&')) != menu)
                continue;
            for (QAction* action : top->menu()->actions())
                if (action->text() == title)
                    return action;
        }
        return nullptr;
    }

    std::unique_ptr<QVShellWindows> windows;
    QStringList alerts;
};

}  // namespace

TEST_F(ShellWindows, MenuItemsOfADocumentWindowShowTheWindows)
{
    const auto document = controller->newDocument();
    ASSERT_TRUE(document);
    const struct {
        const char* menu;
        const char* title;
        QWidget* shown;
    } items[] = {
        {"File", "Preferences...", QVPreferencesWindowController::sharedPreferencesWindowController()->window()},
        {"Window", "Resources", QVResourcesWindowController::sharedResourcesWindowController()->window()},
        {"Window", "Derive Schema from Documents...",
         QVDeriveWindowController::sharedDeriveWindowController()->window()},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(c.title);
        QAction* action = item(document->window(), c.menu, c.title);
        // Stops here when the item is missing, since the next line would use a null pointer.
        ASSERT_TRUE(action);
        action->trigger();
        EXPECT_TRUE(c.shown->isVisible());
    }
    EXPECT_TRUE(QVValueTransformer::valueTransformerForName("QVTransformerArrayOfDictionaryToArrayOfCatalogEntry"));
}

TEST_F(ShellWindows, DerivedSchemasOpenAsEditedUntitledDocuments)
{
    const platform::URL source = file("a.xml", "<a><b>1</b><b>2</b></a>");
    // A controller of the test's own, so its source list does not carry over into the shared
    // derive window.
    QVDeriveWindowController derive;
    derive.showDeriveView();
    derive.appendSourceURLs({source});
    derive.derive();
    // Must hold before front() is used below. The collected alerts are printed on failure because
    // they may tell why nothing was derived.
    ASSERT_EQ(controller->documentList().documents().size(), 1u) << alerts.join('\n').toStdString();
    const auto document = std::static_pointer_cast<QVEditorDocument>(controller->documentList().documents().front());
    EXPECT_EQ(document->windowTitle(), "[Derived Schema - Untitled]");
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->window()->isVisible());
    // A null URL together with the edited flag means the schema exists in memory only and has not
    // been saved to a file.
    EXPECT_TRUE(document->fileURL().isNull());
    const QString text = document->windowController()->textView()->string();
    EXPECT_TRUE(text.contains("<xs:element name=\"a\"")) << text.toStdString();
    // The text view and the document have to agree, so what is on screen is also what the document
    // would hand out.
    EXPECT_EQ(document->XMLText(), text);

    // Once the shell has gone, the derive window is told so instead of opening anything.
    windows.reset();
    derive.derive();
    // The count stays at 1 and the one alert belongs to this second run, which also shows that the
    // first run raised none.
    EXPECT_EQ(controller->documentList().documents().size(), 1u);
    EXPECT_EQ(alerts.size(), 1);
    derive.window()->close();
}

TEST_F(ShellWindows, ResourcesOpenTheirURLsAsDocuments)
{
    windows->showResourcesWindow();
    QVResourcesTableView* table = QVResourcesWindowController::sharedResourcesWindowController()->table();
    const platform::URL url = file("r.xml", "<r/>");
    table->openURL(url);
    // Checked as fatal because front() on an empty list is undefined.
    ASSERT_EQ(controller->documentList().documents().size(), 1u);
    EXPECT_EQ(controller->documentList().documents().front()->fileURL(), url);
    // Opening it again reuses the document; a missing file is an alert, no document.
    table->openURL(url);
    // After three calls there is still one document: the second call found it open and the third
    // had no file to read. The single alert is from the third.
    table->openURL(platform::URL::fileURLWithPath(folder.filePath("missing.xml")));
    EXPECT_EQ(controller->documentList().documents().size(), 1u);
    EXPECT_EQ(alerts.size(), 1);
}
