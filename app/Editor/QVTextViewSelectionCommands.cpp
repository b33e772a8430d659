/*
 * Ties each command name to a title, a rule for when it is enabled and a function that runs it on
 * the view, all in one constant table. The constructor registers the object with the shared router
 * for its view and fills in missing action titles; the destructor takes the registration back.
 * From then on a command is looked up by name, first to ask whether it is taken and enabled, then
 * to run it. Running does not test the enabling rule again, so that question has to come first. A
 * new command needs a table row, and a new rule needs a case in validateCommand as well.
 */
#include "app/Editor/QVTextViewSelectionCommands.h"

#include "app/Editor/QVTextView.h"
#include "app/Editor/QVTextViewUndoManager.h"
#include "app/Window/QVCommandRouter.h"

#include <QAction>

#include <algorithm>

using platform::Range;

namespace QVTextViewSelectionCommandTable {

// When a command is enabled.
enum class Enabled {
    // Enabled even with no node or selection to act on; what happens then is up to the method
    // called.
    Always,
    WithSelectedNode,  // there is a node at the cursor
    OnAttributeOrNamespace,  // the node at the cursor is an attribute or a namespace
    OnLineWithLineEnd,  // the selection's line ends with a line break (the join commands)
    AsTheViewSays,  // the view's own validation (clipboard and links)
    // This and WithRedo ask the view's own undo manager, the same object that the undo and redo
    // rows call.
    WithUndo,
    WithRedo,
};

// One row of the table. The strings are literals and `perform` is a lambda without captures turned
// into a plain function pointer, so the table is built at compile time and holds no state; the
// view comes in as the argument.
struct Command {
    // The key of the lookup and the name of the router's action. It must be unique in the table,
    // since find() stops at the first match.
    const char* name;
    // Used only for an action that has no text of its own yet.
    const char* title;
    Enabled enabled;
    void (*perform)(QVTextView&);
};

// `enabled` is the bare enumerator and `call` is pasted after `view.`, so it may carry arguments
// or go on through a result. The undo row, for example, gets Enabled::WithUndo and a lambda that
// runs view.textViewUndoManager()->undo(). A value the call returns is dropped.
#define QV_COMMAND(name, title, enabled, call)                                                                         \
    {                                                                                                                  \
        name, title, Enabled::enabled, [](QVTextView& view) { view.call; }                                             \
    }

// The order of the rows is the order in which commands() lists the names; the lookup does not
// depend on it.
constexpr Command Commands[] = {
    // The window's select and go-to commands, which forward to the view.
    QV_COMMAND("qvSelectCurrentElementName", "Select Element Name", WithSelectedNode, selectCurrentElementName()),
    QV_COMMAND("qvSelectCurrentAttributeOrNamespaceName", "Select Attribute Name", OnAttributeOrNamespace,
               selectCurrentAttributeOrNamespaceName()),
    QV_COMMAND("qvSelectCurrentAttributeOrNamespaceValue", "Select Attribute Value", OnAttributeOrNamespace,
               selectCurrentAttributeOrNamespaceValue()),
    QV_COMMAND("qvSelectPreviousAttributeOrNamespaceValue", "Select Previous Attribute Value", OnAttributeOrNamespace,
               selectPreviousAttributeOrNamespaceValue()),
    QV_COMMAND("qvSelectNextAttributeOrNamespaceValue", "Select Next Attribute Value", OnAttributeOrNamespace,
               selectNextAttributeOrNamespaceValue()),
    QV_COMMAND("qvSelectPreviousValue", "Select Previous Value", Always, selectPreviousValue()),
    QV_COMMAND("qvSelectNextValue", "Select Next Value", Always, selectNextValue()),
    QV_COMMAND("qvSelectCurrentNode", "Select Node", WithSelectedNode, selectCurrentNodeEscalate(true)),
    QV_COMMAND("qvSelectDTD", "Select DTD", Always, selectDocumentTypeDeclaration()),
    QV_COMMAND("qvGotoStartOfCurrentNode", "Go to Start of Node", WithSelectedNode, gotoStartOfCurrentNode()),
    QV_COMMAND("qvGotoEndOfCurrentNode", "Go to End of Node", WithSelectedNode, gotoEndOfCurrentNode()),
    QV_COMMAND("qvGotoStartOfCurrentNodeExclusive", "Go to Before Node", WithSelectedNode,
               gotoStartOfCurrentNodeExclusive()),
    QV_COMMAND("qvGotoEndOfCurrentNodeExclusive", "Go to After Node", WithSelectedNode,
               gotoEndOfCurrentNodeExclusive()),
    QV_COMMAND("qvGotoParentNode", "Go to Parent Node", WithSelectedNode, gotoParentNode()),
    QV_COMMAND("qvGotoPreviousNode", "Go to Previous Node", WithSelectedNode, gotoPreviousNode()),
    QV_COMMAND("qvGotoNextNode", "Go to Next Node", WithSelectedNode, gotoNextNode()),
    // The view's own commands.
    QV_COMMAND("qvInsertElement", "Insert Element", Always, qvInsertElement()),
    QV_COMMAND("qvInsertTemplateElement", "Insert Template Element", Always, qvInsertTemplateElement()),
    QV_COMMAND("qvInsertSelfClosingElement", "Insert Self-Closing Element", Always, qvInsertSelfClosingElement()),
    QV_COMMAND("qvInsertTemplateSelfClosingElement", "Insert Template Self-Closing Element", Always,
               qvInsertTemplateSelfClosingElement()),
    QV_COMMAND("qvCloseCurrentElement", "Close Current Element", Always, qvCloseCurrentElement()),
    QV_COMMAND("qvInsertAttribute", "Insert Attribute", Always, qvInsertAttribute()),
    QV_COMMAND("qvInsertTemplateAttribute", "Insert Template Attribute", Always, qvInsertTemplateAttribute()),
    QV_COMMAND("qvInsertNamespace", "Insert Namespace", Always, qvInsertNamespace()),
    QV_COMMAND("qvInsertCDATA", "Insert CDATA Section", Always, qvInsertCDATA()),
    QV_COMMAND("qvInsertProcessingInstruction", "Insert Processing Instruction", Always,
               qvInsertProcessingInstruction()),
    QV_COMMAND("qvInsertDocumentTypeDeclaration", "Insert Document Type Declaration", Always,
               qvInsertDocumentTypeDeclaration()),
    QV_COMMAND("qvInsertElementDeclaration", "Insert Element Declaration", Always, qvInsertElementDeclaration()),
    QV_COMMAND("qvInsertAttributeDeclaration", "Insert Attribute Declaration", Always, qvInsertAttributeDeclaration()),
    QV_COMMAND("qvInsertEntityDeclaration", "Insert Entity Declaration", Always, qvInsertEntityDeclaration()),
    QV_COMMAND("qvInsertNotation", "Insert Notation Declaration", Always, qvInsertNotation()),
    QV_COMMAND("qvCommentSelection", "Comment Selection", Always, qvCommentSelection()),
    QV_COMMAND("qvInsertComment", "Insert Comment", Always, qvInsertComment()),
    QV_COMMAND("qvCommentEachLineInSelection", "Comment Each Line", Always, qvCommentEachLineInSelection()),
    QV_COMMAND("qvUncommentSelection", "Uncomment Selection", Always, qvUncommentSelection()),
    QV_COMMAND("qvUncommentEachLineInSelection", "Uncomment Each Line", Always, qvUncommentEachLineInSelection()),
    QV_COMMAND("qvJoinLine", "Join Line", OnLineWithLineEnd, qvJoinLine()),
    QV_COMMAND("qvJoinLineRemovingWhitespace", "Join Line Removing Whitespace", OnLineWithLineEnd,
               qvJoinLineRemovingWhitespace()),
    QV_COMMAND("qvSplitCurrentElement", "Split Element", Always, qvSplitCurrentElement()),
    QV_COMMAND("qvDuplicate", "Duplicate", Always, qvDuplicate()),
    QV_COMMAND("qvInsertTab", "Insert Tab", Always, qvInsertTab()),
    QV_COMMAND("qvInsertDoubleNewline", "Insert Double Line Break", Always, qvInsertDoubleNewline()),
    QV_COMMAND("qvInsertNewlineAtEndOfCurrentLine", "Insert Line Break at End of Line", Always,
               qvInsertNewlineAtEndOfCurrentLine()),
    // Undo, clipboard, completion and links.
    QV_COMMAND("undo", "Undo", WithUndo, textViewUndoManager()->undo()),
    QV_COMMAND("redo", "Redo", WithRedo, textViewUndoManager()->redo()),
    QV_COMMAND("paste", "Paste", AsTheViewSays, paste()),
    QV_COMMAND("selectAll", "Select All", Always, selectAll()),
    QV_COMMAND("complete", "Complete", AsTheViewSays, complete()),
    QV_COMMAND("qvCompleteWord", "Complete Word", Always, completeWord()),
    QV_COMMAND("copy", "Copy", AsTheViewSays, copy()),
    QV_COMMAND("cut", "Cut", AsTheViewSays, cut()),
    QV_COMMAND("copyPlainText", "Copy as Plain Text", AsTheViewSays, copyPlainText()),
    QV_COMMAND("cutPlainText", "Cut as Plain Text", AsTheViewSays, cutPlainText()),
    QV_COMMAND("copyCurrentXPath", "Copy XPath", AsTheViewSays, copyCurrentXPath()),
    QV_COMMAND("qvGotoURL", "Goto URL", AsTheViewSays, qvGotoURL()),
};

#undef QV_COMMAND

// Compares the whole name, case included, and walks the table from the start. The answer points
// into the static table, so it stays valid and nobody owns it.
const Command* find(const QString& name)
{
    const auto* found = std::find_if(std::begin(Commands), std::end(Commands),
                                     [&](const Command& c) { return name == QLatin1String(c.name); });
    // The end of the table becomes null, so that callers can test the pointer alone.
    return found == std::end(Commands) ? nullptr : found;
}

}  // namespace QVTextViewSelectionCommandTable

namespace commandtable = QVTextViewSelectionCommandTable;

// Each view has its own target, while the actions belong to the shared router. The titles are
// therefore set up again for every view, which the test below makes harmless.
QVTextViewSelectionCommands::QVTextViewSelectionCommands(QVTextView& view) : QObject(&view), m_view(view)
{
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    // Registered under the view's address; the destructor must name the same one.
    router.registerTargetForWidget(&view, this);
    for (const commandtable::Command& c : commandtable::Commands) {
        QAction* action = router.actionForCommand(QString::fromLatin1(c.name));
        // A text equal to the command name is taken for a title not yet given. An action "undo"
        // becomes "Undo", while one whose text was set elsewhere keeps it, and a second view finds
        // nothing left to do.
        if (action->text() == QLatin1String(c.name))
            action->setText(QString::fromLatin1(c.title));
    }
}

// When the parent view deletes its children, the QVTextView destructor has already run, so m_view
// may serve here as an address only, not for calls into the view.
QVTextViewSelectionCommands::~QVTextViewSelectionCommands()
{
    QVCommandRouter::sharedRouter().unregisterTargetForWidget(&m_view);
}

// Needs no view, as the names come from the table alone. The list is built anew at each call.
QStringList QVTextViewSelectionCommands::commands()
{
    QStringList names;
    for (const commandtable::Command& c : commandtable::Commands)
        names << QString::fromLatin1(c.name);
    return names;
}

// Tells whether the command belongs to this target at all, whatever the state of the view;
// validateCommand answers whether it can run now.
bool QVTextViewSelectionCommands::respondsToCommand(const QString& command) const
{
    return commandtable::find(command) != nullptr;
}

// Reads the view's state at the moment of the call and keeps nothing, so the answer holds until
// the caret, the text or the undo stack changes. The action is not used.
bool QVTextViewSelectionCommands::validateCommand(const QString& command, QAction*)
{
    const commandtable::Command* c = commandtable::find(command);
    if (!c)
        return false;
    switch (c->enabled) {
    case commandtable::Enabled::Always: return true;
    // The name is passed on, so the view's validation has to know every command whose row says
    // AsTheViewSays.
    case commandtable::Enabled::AsTheViewSays: return m_view.validateUserInterfaceItem(command);
    case commandtable::Enabled::WithUndo: return m_view.textViewUndoManager()->canUndo();
    case commandtable::Enabled::WithRedo: return m_view.textViewUndoManager()->canRedo();
    case commandtable::Enabled::WithSelectedNode: return m_view.selectedNode();
    // The same rule serves both kinds because the commands under it handle attributes and
    // namespaces alike.
    case commandtable::Enabled::OnAttributeOrNamespace:
        return m_view.selectedNodeIsAttribute() || m_view.selectedNodeIsNamespace();
    case commandtable::Enabled::OnLineWithLineEnd: {
        const Range selection = m_view.selectedRange();
        if (selection.isNotFound())
            return false;
        // For a selection over several lines this range ends where the last of them ends, the same
        // place where joinLineRemovingWhitespace starts to remove.
        const Range line = m_view.lineRangeWithoutEOLForRange(selection);
        // A line that ends before the text does has a line break after it. In "ab\ncd", with
        // length 5, a caret at 1 gives a line end of 2 and the command is enabled; a caret at 4
        // gives 5 and it is not.
        return !line.isNotFound() && line.end() < m_view.textStorage().length();
    }
    }
    // Every enumerator returns above. The switch has no default, so that a compiler can warn when
    // a new rule lacks its case.
    return false;
}

// An unknown name is ignored without a sign. The enabling rule is not tested, so a call without
// validateCommand runs the command in whatever state the view is.
void QVTextViewSelectionCommands::performCommand(const QString& command, QObject*)
{
    if (const commandtable::Command* c = commandtable::find(command))
        c->perform(m_view);
}
