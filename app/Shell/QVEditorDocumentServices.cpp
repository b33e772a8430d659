// The editor document's side of the controller's services: a template's text with its first
// selection, going to a line, and temporary messages.
#include "app/Shell/QVEditorDocument.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVDebugRangesWindow.h"
#include "platform/UndoManager.h"
#include "QVServices/QVSLog.h"
#include "app/Window/QVDocumentWindowController.h"

// Needs an existing window and does nothing without one, unlike setTextBeforeWindows, which needs
// there to be none.
void QVEditorDocument::takeTemplateText(const QString& text, const QString& displayName)
{
    QVDocumentWindowController* controller = windowController();
    if (!controller)
        return;
    controller->setXMLText(text);
    setWindowTitle(displayName);
    // The tree read below must describe the text just set, so markup has to finish before
    // XMLDocument is asked for. Deferred markup could leave the model behind the text and the name
    // range wrong.
    controller->markupDocumentSynchronously();

    // The first thing to change: the name of the root's first child element; else the end.
    QVXMLNodePtr node;
    // Each step replaces node only if the next one exists: document, then root, then the root's
    // child at index 0. Later children are not tried, so if that child is not an element, the cast
    // below gives null and the caret goes to the end. A root without children has its own name
    // selected.
    if (const QVXMLRef<QVXMLDocument> model = controller->XMLDocument()) {
        node = model;
        if (const QVXMLRef<QVXMLElement> root = model->rootElement()) {
            node = root;
            if (root->childCount() > 0)
                node = root->childAtIndex(0);
        }
    }
    QVTextView* view = controller->textView();
    const auto* element = dynamic_cast<const QVXMLElement*>(node.get());
    const platform::Range name =
        element ? element->nameRangeIncludingPrefix(false) : platform::Range{platform::NotFound, 0};
    if (name.location != platform::NotFound)
        view->setSelectedRange(name);
    else
        view->setSelectedRange(platform::Range{quint64(view->string().length()), 0});
}

// Clamping happens while the numbers are still signed, because a negative value cast to quint64
// would become huge. Line -3 becomes 1 and column -1 becomes 0. There is no upper limit here;
// large values go to the view as they are.
void QVEditorDocument::gotoLineColumn(qint64 line, qint64 column)
{
    if (QVDocumentWindowController* controller = windowController())
        controller->textView()->gotoLineColumn(quint64(std::max<qint64>(line, 1)),
                                               quint64(std::max<qint64>(column, 0)));
}

void QVEditorDocument::displayTemporaryMessage(const QString& message)
{
    if (QVDocumentWindowController* controller = windowController())
        controller->displayTemporaryMessage(message);
}

// A quorvel: element or attribute link names its node by XPath.
void QVEditorDocument::gotoSpecificationForNodeAtXPath(const QString& path)
{
    if (QVDocumentWindowController* controller = windowController())
        controller->gotoSpecificationForNodeAtXPath(path);
}

// Kinds 0 and 1 need a model and do nothing without one. Kind 2 reports on the undo manager and
// works without a window. Other kinds are ignored.
void QVEditorDocument::dumpRangesForDebugging(int kind, bool descriptions)
{
    QVDocumentWindowController* controller = windowController();
    const QVXMLRef<QVXMLDocument> model = controller ? controller->XMLDocument() : nullptr;
    if (kind == 0 && model) {
        model->dumpRangeAdjustments();
    } else if (kind == 1 && model) {
        // The walk starts after the document node, which is itself not dumped, and ends when
        // nextNode returns null. Nodes that are not elements are passed over.
        for (QVXMLNodePtr node = model->nextNode(); node; node = node->nextNode()) {
            if (dynamic_cast<const QVXMLElement*>(node.get()))
                QVDebugRangesWindow::dumpRangeDescription(node->range(),
                                                          descriptions ? node->description() : QString());
        }
    } else if (kind == 2) {
        const platform::UndoManager* undo = m_document->undoManager();
        QVLog(QVLogLevelInformation, "  %@",
              undo ? QStringLiteral("<UndoManager: %1 undo groups, %2 redo groups>")
                         .arg(undo->undoGroupCount())
                         .arg(undo->redoGroupCount())
                   : QStringLiteral("(null)"));
    }
}
