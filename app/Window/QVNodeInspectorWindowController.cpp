/*
 * Chooses a page of a stacked widget by the kind of the node to show. Following a window
 * controller connects to its key changes; each relevant one resolves the node again, fills the
 * matching page and, if that leaves the empty page, tries the documentation. Colours take a
 * separate path: preference observers reload the constants, then repaint the pages' palettes. The
 * shared instance is held in a file-level pointer that its own destructor clears.
 */
#include "app/Window/QVNodeInspectorWindowController.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

QVNodeInspectorWindowController* sharedNodeInspector = nullptr;

QPlainTextEdit* readOnlyTextView(QWidget* parent, const QString& name)
{
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    return view;
}

QTableWidget* pairTable(QWidget* parent, const QString& name)
{
    auto* table = new QTableWidget(0, 2, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

void fillPairs(QTableWidget* table, const QVXMLNodeArray& nodes)
{
    // Setting the count first drops rows left over from a longer list and makes room for setItem.
    // The table owns the items and deletes the one it replaces, so refilling leaks nothing.
    table->setRowCount(int(nodes.size()));
    for (int row = 0; row < int(nodes.size()); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(nodes[size_t(row)]->name()));
        table->setItem(row, 1, new QTableWidgetItem(nodes[size_t(row)]->stringValue()));
    }
}

}  // namespace

QVNodeInspectorWindowController::QVNodeInspectorWindowController()
    : QVInspectorWindowController(QStringLiteral("Node"), new QStackedWidget)
{
    // The cast holds because the constructor gave the base class this very stacked widget as its
    // view.
    m_pages = static_cast<QStackedWidget*>(view());
    m_empty = new QWidget(m_pages);
    m_comment = readOnlyTextView(m_pages, QStringLiteral("commentTextView"));
    m_element = pairTable(m_pages, QStringLiteral("elementTableView"));
    m_processingInstruction = pairTable(m_pages, QStringLiteral("processingInstructionTableView"));
    m_text = readOnlyTextView(m_pages, QStringLiteral("textTextView"));
    m_documentation = readOnlyTextView(m_pages, QStringLiteral("documentationTextView"));
    m_documentation->document()->setDocumentMargin(2.0);
    // The first page added to an empty stack becomes the current one, so the inspector starts on
    // the empty page.
    for (QWidget* page : {m_empty, static_cast<QWidget*>(m_comment), static_cast<QWidget*>(m_element),
                          static_cast<QWidget*>(m_processingInstruction), static_cast<QWidget*>(m_text),
                          static_cast<QWidget*>(m_documentation)})
        m_pages->addWidget(page);
    inspector()->resize(320, 240);
    observePreferences();
    setColours();
}

QVNodeInspectorWindowController::~QVNodeInspectorWindowController()
{
    stopObservingPreferences();
    // An instance made directly, not through sharedInspector, must leave the shared pointer alone
    // when it goes.
    if (sharedNodeInspector == this)
        sharedNodeInspector = nullptr;
}

QVNodeInspectorWindowController* QVNodeInspectorWindowController::sharedInspector()
{
    if (!sharedNodeInspector)
        sharedNodeInspector = new QVNodeInspectorWindowController;
    return sharedNodeInspector;
}

// Asks without creating, unlike sharedInspector.
bool QVNodeInspectorWindowController::hasSharedInspector()
{
    return sharedNodeInspector != nullptr;
}

void QVNodeInspectorWindowController::releaseSharedInspector()
{
    // The destructor resets the pointer, so a later sharedInspector call makes a new instance.
    // Without an instance this does nothing.
    delete sharedNodeInspector;
}

QWidget* QVNodeInspectorWindowController::currentPage() const
{
    return m_pages->currentWidget();
}

// Fills the page before bringing it to the front. Pages that are not shown keep their old contents
// until a node of their kind comes again.
void QVNodeInspectorWindowController::setNode(const QVXMLNodePtr& node)
{
    if (!node) {
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    switch (node->kind()) {
    case platform::XMLNodeKind::Comment:
        m_comment->setPlainText(node->stringValue());
        m_pages->setCurrentWidget(m_comment);
        break;
    case platform::XMLNodeKind::Element:
        // A node without an attribute list gives an empty table, not the empty page, so no
        // documentation takes its place in showSelectionOf.
        fillPairs(m_element, node->attributes().value_or(QVXMLNodeArray()));
        m_pages->setCurrentWidget(m_element);
        break;
    case platform::XMLNodeKind::ProcessingInstruction:
        fillPairs(m_processingInstruction, node->attributes().value_or(QVXMLNodeArray()));
        m_pages->setCurrentWidget(m_processingInstruction);
        break;
    case platform::XMLNodeKind::Text:
        m_text->setPlainText(node->stringValue());
        m_pages->setCurrentWidget(m_text);
        break;
    // Other kinds end on the empty page, which showSelectionOf takes as the sign to look for
    // documentation.
    default:
        m_pages->setCurrentWidget(m_empty);
        break;
    }
}

void QVNodeInspectorWindowController::setDocumentation(const QString& documentation)
{
    m_documentation->setPlainText(documentation);
    m_pages->setCurrentWidget(m_documentation);
}

// Each palette is copied, changed and set back, so the roles not named here keep their colours. It
// runs once in the constructor and again after each observed preference change.
void QVNodeInspectorWindowController::setColours()
{
    const QColor background = QVXMLConstants::backgroundColour().toQColor();
    for (QPlainTextEdit* view : {m_comment, m_text, m_documentation}) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Window, background);
        // The caret has no palette role (Qt draws it in the text colour), so the caret colour
        // preference is not applied here, as in the text view.
        view->setPalette(palette);
    }
    const bool alternate = QVXMLConstants::tablesShouldUseAlternatingRowBackgroundColors();
    for (QTableWidget* table : {m_element, m_processingInstruction}) {
        QPalette palette = table->palette();
        palette.setColor(QPalette::Base, background);
        table->setPalette(palette);
        table->setAlternatingRowColors(alternate);
    }
}

void QVNodeInspectorWindowController::observePreferences()
{
    m_observedPreferences = QVSPreferences::sharedPreferences();
    // Without shared preferences nothing is observed, and the colours stay as the constructor sets
    // them.
    if (!m_observedPreferences)
        return;
    // One token is kept for each key; stopObservingPreferences needs them to take the observers
    // off again.
    for (const QString& key : {QVSPreferences::colourProperty(QVSchemeColour::Background),
                               QVSPreferences::colourProperty(QVSchemeColour::Caret)})
        m_preferenceTokens.push_back(m_observedPreferences->addObserverForKey(
            key, [self = QPointer(this)](const QString&, bool prior) {
                // Calls flagged as prior are ignored, and self is null once the inspector has been
                // deleted.
                if (prior || !self)
                    return;
                // This has to come first, because setColours takes its colours from these
                // constants.
                QVXMLConstants::initializeConstants();
                self->setColours();
            }));
}

void QVNodeInspectorWindowController::stopObservingPreferences()
{
    // The tokens belong to the preferences object they came from, so that object is remembered and
    // not looked up again. Clearing both makes a second call harmless.
    if (m_observedPreferences)
        for (const quint64 token : m_preferenceTokens)
            m_observedPreferences->removeObserver(token);
    m_preferenceTokens.clear();
    m_observedPreferences = nullptr;
}

void QVNodeInspectorWindowController::followWindowController(QVDocumentWindowController* controller)
{
    // Giving the same controller again neither connects twice nor refreshes the page.
    if (controller == m_followed)
        return;
    // Without this, selection changes in the window followed before would still replace what is
    // shown. A connection that was never made is simply ignored.
    disconnect(m_followConnection);
    m_followed = controller;
    if (controller) {
        // The lambda may hold the plain pointer because the controller is also the sender: the
        // connection ends with it.
        m_followConnection =
            connect(controller, &QVDocumentWindowController::didChangeValueForKey, this,
                    [this, controller](const QString& key) {
                        // A new document matters as well as a new selection, since the root
                        // element may be what is shown.
                        if (key == QLatin1String("selectedNode") || key == QLatin1String("documentationForSelectedNode")
                            || key == QLatin1String("XMLDocument"))
                            showSelectionOf(controller);
                    });
    }
    // The page is brought up to date at once, without waiting for a change; a null controller
    // leads to the empty page.
    showSelectionOf(controller);
}

QVXMLNodePtr QVNodeInspectorWindowController::nodeToShowOf(QVDocumentWindowController* controller)
{
    if (!controller)
        return nullptr;
    // Nothing selected yet (the caret has not moved since the window opened or since its
    // first result): the node at the caret. The document itself (the caret in the prolog)
    // has no page: its root element stands for it.
    QVXMLNodePtr node = controller->selectedNode();
    if (!node && controller->isWindowLoaded() && controller->textView())
        node = controller->textView()->nodeAtCursor();
    // This also catches a caret with no node under it. Without a document or a root element the
    // result is null, and setNode shows the empty page.
    if (!node || node->kind() == platform::XMLNodeKind::Document) {
        const auto document = controller->XMLDocument();
        node = document ? document->rootElement() : nullptr;
    }
    return node;
}

void QVNodeInspectorWindowController::showSelectionOf(QVDocumentWindowController* controller)
{
    const QVXMLNodePtr node = nodeToShowOf(controller);
    setNode(node);
    // Nodes without a page of their own show their documentation when there is some.
    if (controller && currentPage() == m_empty) {
        // Missing or empty documentation leaves the empty page in place. A node with its own page
        // never gets this far, even if it has documentation.
        if (const auto documentation = controller->documentationForSelectedNode(); documentation
            && !documentation->string().isEmpty())
            setDocumentation(documentation->string());
    }
}
