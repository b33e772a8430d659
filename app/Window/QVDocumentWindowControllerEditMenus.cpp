// QVDocumentWindowController: the Edit and Insert menus. Their items run the text view's
// commands through the router, so they are enabled only while the text (or a pane that takes
// the command) has the focus. Keys the text reads itself (the clipboard, undo, completion) are
// only shown next to an item: a real shortcut would take them from the window's other fields.
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

struct MenuItem {
    const char* command;  // null for a separator
    const char* title;
    QKeyCombination shownKey = QKeyCombination();
};

constexpr MenuItem EditItems[] = {
    {"undo", "Undo", Qt::CTRL | Qt::Key_Z},
    {"redo", "Redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    {nullptr, nullptr},
    {"cut", "Cut", Qt::CTRL | Qt::Key_X},
    {"copy", "Copy", Qt::CTRL | Qt::Key_C},
    {"paste", "Paste", Qt::CTRL | Qt::Key_V},
    {"selectAll", "Select All", Qt::CTRL | Qt::Key_A},
    {nullptr, nullptr},
    {"cutPlainText", "Cut as Plain Text"},
    {"copyPlainText", "Copy as Plain Text"},
    {"copyCurrentXPath", "Copy XPath"},
    {nullptr, nullptr},
    {"complete", "Complete", Qt::META | Qt::Key_Space},
    {"qvCompleteWord", "Complete Word"},
    {nullptr, nullptr},
    {"qvCommentSelection", "Comment Selection"},
    {"qvUncommentSelection", "Uncomment Selection"},
    {"qvCommentEachLineInSelection", "Comment Each Line"},
    {"qvUncommentEachLineInSelection", "Uncomment Each Line"},
    {nullptr, nullptr},
    {"qvCloseCurrentElement", "Close Current Element"},
    {"qvSplitCurrentElement", "Split Element"},
    {"qvDuplicate", "Duplicate"},
    {"qvJoinLine", "Join Line"},
    {"qvJoinLineRemovingWhitespace", "Join Line Removing Whitespace"},
    {"qvInsertTab", "Insert Tab"},
    {"qvInsertDoubleNewline", "Insert Double Line Break"},
    {"qvInsertNewlineAtEndOfCurrentLine", "Insert Line Break at End of Line"},
};

// The application's key hook finds "Document Type Declaration" in a menu titled "Insert".
constexpr MenuItem InsertItems[] = {
    {"qvInsertElement", "Element"},
    {"qvInsertTemplateElement", "Template Element"},
    {"qvInsertSelfClosingElement", "Self-Closing Element"},
    {"qvInsertTemplateSelfClosingElement", "Template Self-Closing Element"},
    {"qvInsertAttribute", "Attribute"},
    {"qvInsertTemplateAttribute", "Template Attribute"},
    {"qvInsertNamespace", "Namespace"},
    {nullptr, nullptr},
    {"qvInsertComment", "Comment"},
    {"qvInsertCDATA", "CDATA Section"},
    {"qvInsertProcessingInstruction", "Processing Instruction"},
    {nullptr, nullptr},
    {"qvInsertDocumentTypeDeclaration", "Document Type Declaration", Qt::CTRL | Qt::META | Qt::Key_D},
    {"qvInsertElementDeclaration", "Element Declaration"},
    {"qvInsertAttributeDeclaration", "Attribute Declaration"},
    {"qvInsertEntityDeclaration", "Entity Declaration"},
    {"qvInsertNotation", "Notation Declaration"},
};

template <size_t N>
QMenu* buildMenu(const QString& title, const MenuItem (&items)[N], QWidget* parent)
{
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    auto* menu = new QMenu(title, parent);
    for (const MenuItem& item : items) {
        if (!item.command) {
            menu->addSeparator();
            continue;
        }
        QString text = QString::fromLatin1(item.title);
        if (item.shownKey != QKeyCombination())
            text += u'\t' + QKeySequence(item.shownKey).toString(QKeySequence::NativeText);
        QAction* action = router.actionForCommand(QString::fromLatin1(item.command));
        action->setText(text);
        menu->addAction(action);
    }
    router.watchMenu(menu);
    return menu;
}

}  // namespace

void QVDocumentWindowController::buildEditMenus()
{
    QMenuBar* bar = m_window->menuBar();
    const QList<QAction*> existing = bar->actions();
    // After File, before everything else.
    QAction* before = existing.size() > 1 ? existing.at(1) : nullptr;
    bar->insertMenu(before, buildMenu(QStringLiteral("Edit"), EditItems, bar));
    bar->insertMenu(before, buildMenu(QStringLiteral("Insert"), InsertItems, bar));
}
