// The window's Edit and Insert menus: where they stand, the keys they show, and their items
// reaching the text view (an insertion, its undo and redo, Select All).
#include "WindowTestSupport.h"

#include "app/Editor/QVTextView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

const QString Document = QStringLiteral("<r>some words</r>\n");

class DocumentWindowEditMenus : public WindowTest::WindowFixture {
protected:
    QVDocumentWindowController& activeWindow()
    {
        QVDocumentWindowController& controller = openWindow(Document);
        controller.window()->show();
        controller.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.window()));
        controller.markupDocumentSynchronously();
        controller.textView()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return controller;
    }
    static QMenu* menu(QVDocumentWindowController& controller, const QString& title)
    {
        for (QAction* item : controller.window()->menuBar()->actions())
            if (item->menu() && item->text() == title)
                return item->menu();
        return nullptr;
    }
    // The item of `menu` whose title (before any shown key) is `title`, validated as the
    // menu would be when it opens.
    static QAction* item(QMenu* menu, const QString& title)
    {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text().section(u'\t', 0, 0) == title)
                return action;
        return nullptr;
    }
};

}  // namespace

TEST_F(DocumentWindowEditMenus, StandAfterFileAndShowTheTextsOwnKeys)
{
    QVDocumentWindowController& controller = activeWindow();
    QStringList titles;
    for (QAction* item : controller.window()->menuBar()->actions())
        titles << item->text();
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles.mid(0, 4), (QStringList{"File", "Edit", "Insert", "View"}));

    QAction* undo = item(menu(controller, "Edit"), "Undo");
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text(), "Undo\t" + QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
    // Shown only: the text view and the window's fields read these keys themselves.
    EXPECT_TRUE(undo->shortcut().isEmpty());
    EXPECT_TRUE(item(menu(controller, "Insert"), "Document Type Declaration"));
}

TEST_F(DocumentWindowEditMenus, ItemsReachTheTextView)
{
    QVDocumentWindowController& controller = activeWindow();
    QVTextView& view = *controller.textView();
    QMenu* edit = menu(controller, "Edit");
    QMenu* insert = menu(controller, "Insert");
    ASSERT_TRUE(edit && insert);

    view.setSelectedRange({8, 5});  // "words"
    QAction* cdata = item(insert, "CDATA Section");
    ASSERT_TRUE(cdata && cdata->isEnabled());
    cdata->trigger();
    const QString inserted = QStringLiteral("<r>some <![CDATA[words]]></r>\n");
    EXPECT_EQ(view.string(), inserted);

    QAction* undo = item(edit, "Undo");
    ASSERT_TRUE(undo && undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(view.string(), Document);
    QAction* redo = item(edit, "Redo");
    ASSERT_TRUE(redo && redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(view.string(), inserted);

    item(edit, "Select All")->trigger();
    EXPECT_EQ(view.selectedRange(), (platform::Range{0, quint64(inserted.size())}));
}
