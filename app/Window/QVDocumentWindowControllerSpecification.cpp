// From a node to its declaration, the documentation cache, tooltips and the go-to-specification
// menu of the document window.
#include "app/Window/QVDocumentWindowController.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Completion/QVXMLCompletionsW3XMLSchema.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVGotoSpecificationMenuController.h"
#include "app/Window/QVWindowDocumentOpener.h"

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolTip>

using platform::URL;
using NodePtr = QVXMLRef<QVXMLNode>;

namespace {

// The window of a grammar file (opened through the shell, or the one already open), marked up
// so that its declarations can be found; null, logged, when it cannot be opened.
QVDocumentWindowController* windowForGrammarURL(const URL& url, const char* kind)
{
    // Starts false so that the test further down can tell a window this call opened from one that
    // was there before.
    bool opened = false;
    platform::Error error;
    QVDocumentWindowController* window = QVWindowDocumentOpener::openURL(url, &opened, &error);
    if (!window) {
        QVLogFunction(QVLogLevelInformation, "could not open %s document at URL %@: %@", kind, url.displayString(),
                      error.localizedDescription());
        return nullptr;
    }
    // A newly opened window, or one with no parse result yet, has no tree to search. The markup
    // runs synchronously because the callers use the window's XMLDocument() as soon as this
    // returns.
    if (opened || !window->XML())
        window->markupDocumentSynchronously();
    return window;
}

// The window as the menu's delegate (its own documentURL() is the creator's URL, not the
// markup result's).
class MenuDelegate : public QVGotoSpecificationMenuDelegate {
public:
    // Keeps a plain reference, so the window must outlive the delegate; buildSpecificationMenus()
    // stores the delegate in a member of that same window.
    explicit MenuDelegate(QVDocumentWindowController& window) : m_window(window) {}
    URL documentURL() const override { return m_window.specificationDocumentURL(); }
    std::optional<URL> primarySpecificationURL() const override { return m_window.primarySpecificationURL(); }
    std::vector<URL> specificationURLs() const override { return m_window.specificationURLs(); }
    void openSpecificationURL(const URL& url) override
    {
        platform::Error error;
        if (!QVWindowDocumentOpener::openURL(url, nullptr, &error))
            QVLog(QVLogLevelInformation, "could not open document at URL %@: %@", url.displayString(),
                  error.localizedDescription());
    }
    // Relies on XMLDocument() being non-null. A document without a DTD yields a null node, which
    // selectNode() ignores.
    void selectDTD() override { m_window.selectNode(m_window.XMLDocument()->DTD()); }

private:
    QVDocumentWindowController& m_window;
};

// Tooltips of the text come from the character under the pointer.
class ToolTipFilter : public QObject {
public:
    ToolTipFilter(QVDocumentWindowController& window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false for other event types lets them carry on to the viewport.
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        QVTextView* view = m_window.textView();
        // The filter sits on the viewport, so help->pos() is in viewport coordinates, while the
        // tooltip further down is placed with globalPos() because QToolTip expects screen
        // coordinates.
        const quint64 index = view->characterIndexAtPoint(help->pos());
        // The markup marks elements and attributes, not tooltips: the node of the character
        // stands for its "element://" link.
        const NodePtr node = view->nodeAt(index);
        // The prefix sends the call down the documentation path of
        // textViewWillDisplayToolTipForCharacterAtIndex(), which hands back strings without it
        // unchanged. That method finds the node again from the index, not from the XPath in the
        // string.
        const QString tip = node ? m_window.textViewWillDisplayToolTipForCharacterAtIndex(
                                QStringLiteral("element://") + node->XPath(), index)
                                 : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, view->viewport());
        // The event counts as handled even when there was no tip, so the viewport does not process
        // it as well.
        return true;
    }

private:
    QVDocumentWindowController& m_window;
};

// The documentation queue's thread hands a result over; the cache belongs to the main thread.
// Whether the window is still there is asked only there, and the node (of the window's tree)
// is let go there too.
void handOverDocumentation(QPointer<QVDocumentWindowController> window,
                           const std::optional<platform::AttributedString>& documentation, const NodePtr& node)
{
    // The application object lives on the main thread, so the queued lambda runs in the main event
    // loop. It captures copies, because the caller's arguments may be gone by then. Queuing also
    // applies to calls made on the main thread itself: the cache has not changed yet when this
    // function returns.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, documentation, node] {
            // A QPointer turns null once its object is destroyed. Widgets are destroyed on the
            // main thread, so nothing can delete the window between this test and the call after
            // it.
            if (window)
                window->setDocumentationForNode(documentation, node);
        },
        Qt::QueuedConnection);
}

bool isKind(const NodePtr& node, QVXMLNodeKind kind)
{
    return node && node->kind() == kind;
}

QString nodeName(const NodePtr& node)
{
    return node ? node->name() : QString();
}

// Turns a DTD's system identifier into a URL that can be opened. An identifier such as "book.dtd"
// has no scheme and is resolved against the base; one that carries a scheme is returned as parsed.
// With a null base, the relative URL comes back unresolved. An empty or unparsable identifier
// gives a null URL, which documentForDTDNode() takes as having no grammar file to open.
URL URLForSystemID(const QString& systemID, const URL& base)
{
    if (systemID.isEmpty())
        return URL();
    const URL url = NSURLExtensions::URLWithStringRequiringPercentEscaping(systemID);
    if (url.isNull())
        return url;
    // A relative identifier names a file beside the document, as the parser read it.
    return url.scheme().isEmpty() && !base.isNull() ? NSURLExtensions::absoluteURLForURLRelativeToURL(url, base) : url;
}

}  // namespace

// --- Selecting and finding declarations ------------------------------------------------------

void QVDocumentWindowController::selectNode(const NodePtr& node)
{
    if (!node || !m_text)
        return;
    const platform::Range range = node->range();
    // A node without a range has no place in this text, as with declarations read from an external
    // DTD, so the current selection stays as it is.
    if (range.isNotFound())
        return;
    m_text->gotoRange(range);
}

QVDocumentWindowController* QVDocumentWindowController::documentForDTDNode(const NodePtr& declaration)
{
    if (!declaration)
        return nullptr;
    // A declaration with a range stands in the text of this window, as in an internal subset, so
    // no other file has to be opened.
    if (!declaration->range().isNotFound())
        return this;
    // Without a range the declaration came from the external file, which is named by the DTD node
    // above it. If the parent is missing or is not a DTD, the system identifier stays empty and
    // the method ends in nullptr through the null URL.
    const NodePtr parent = declaration->parent();
    QVXMLDTD* DTD = parent ? parent->asDTD() : nullptr;
    // Relative identifiers are resolved against the URL the document was parsed from; the window's
    // file URL stands in when the parsed document has none.
    const URL url =
        URLForSystemID(DTD ? DTD->systemID() : QString(),
                       XMLDocument()->originalURL().isNull() ? documentFileURL() : XMLDocument()->originalURL());
    if (url.isNull())
        return nullptr;
    return windowForGrammarURL(url, "DTD");
}

QVDocumentWindowController* QVDocumentWindowController::documentForSchemaNodeForNode(const NodePtr& declaration,
                                                                                     const NodePtr&)
{
    if (!declaration)
        return nullptr;
    // A schema declaration belongs to the tree of the schema file, so its root document tells
    // which file to open. The second parameter is not used for this.
    const auto root = declaration->rootDocument();
    if (!root || root->originalURL().isNull())
        return nullptr;
    // The catalog may map the schema's URI to a different location, and that location is the one
    // opened. When there is no shared catalog the original URL is used directly; when the catalog
    // answers with a null URL, the method gives up.
    const auto catalog = QVCatalog::sharedCatalog();
    const URL url = catalog ? catalog->URLForURI(root->originalURL().absoluteString()) : root->originalURL();
    if (url.isNull())
        return nullptr;
    return windowForGrammarURL(url, "schema");
}

// --- Going to declarations ------------------------------------------------------------------

namespace {

// The declaration as a node of `window`'s own tree: the same place found again by its XPath,
// so that the selection follows that window's text.
NodePtr declarationInWindow(QVDocumentWindowController& window, const NodePtr& declaration)
{
    // Node ranges refer to the text their tree was parsed from. If the declaration already belongs
    // to this window's tree, or the window has no tree, there is nothing to translate.
    const auto document = window.XMLDocument();
    if (!document || declaration->rootDocument() == document)
        return declaration;
    platform::Error error;
    // Takes the first match. If the path cannot be evaluated or finds nothing, the original
    // declaration is returned, and selecting it then uses the range recorded in the other tree.
    const auto found = document->nodesForXPathError(declaration->XPath(), &error);
    return found && !found->empty() ? found->front() : declaration;
}

// Brings the window forward before selecting. A null declaration is allowed: the window still
// comes to the front and its selection is left alone.
void showDeclaration(QVDocumentWindowController& window, const NodePtr& declaration)
{
    window.showWindow();
    window.window()->raise();
    window.window()->activateWindow();
    window.selectNode(declaration);
}

}  // namespace

// Goes to an element's declaration and returns the window showing it, or nullptr. A DTD takes
// precedence over a schema: once the document has one, a name it does not declare ends in a
// message and a beep, and m_specification is not consulted.
QVDocumentWindowController* QVDocumentWindowController::gotoSpecificationForElement(const NodePtr& element)
{
    if (!isKind(element, QVXMLNodeKind::Element))
        return nullptr;
    const QString failure = QStringLiteral("Couldn't determine specification for element %1").arg(element->name());
    if (const auto DTD = XMLDocument()->DTD()) {
        const NodePtr declaration = DTD->elementDeclarationForName(element->name());
        QVDocumentWindowController* window = declaration ? documentForDTDNode(declaration) : nullptr;
        if (!window) {
            displayTemporaryMessage(failure);
            qvBeep();
            return nullptr;
        }
        NodePtr shown = declaration;
        // The declaration found above belongs to this document's tree and has no range, so it
        // cannot be selected in the other window. Looking the name up again in that window's own
        // DTD gives a node with a position in its text. If that lookup fails, the window is shown
        // without a new selection.
        if (window != this) {
            const auto otherDTD = window->XMLDocument()->DTD();
            shown = otherDTD ? otherDTD->elementDeclarationForName(element->name()) : nullptr;
        }
        showDeclaration(*window, shown);
        return window;
    }
    // With neither a DTD nor a specification there is nothing to go to, so the method returns
    // without message or beep.
    if (!m_specification)
        return nullptr;
    platform::Error error;
    const NodePtr declaration = QVXMLCompletionsW3XMLSchema::specificationForNodeError(element, &error);
    if (!declaration) {
        // The reason is appended only when there is one: for an element "book" the message is
        // "Couldn't determine specification for element book", followed by a colon and the reason
        // if the error has text.
        const QString reason = error.localizedDescription();
        displayTemporaryMessage(reason.isEmpty() ? failure : failure + QStringLiteral(": ") + reason);
        qvBeep();
        return nullptr;
    }
    QVDocumentWindowController* window = documentForSchemaNodeForNode(declaration, element);
    if (!window) {
        displayTemporaryMessage(failure);
        qvBeep();
        return nullptr;
    }
    // The schema declaration came from the tree used for validation, so it is first mapped to the
    // matching node of the opened window.
    showDeclaration(*window, declarationInWindow(*window, declaration));
    return window;
}

QVDocumentWindowController* QVDocumentWindowController::gotoSpecificationForAttribute(const NodePtr& attribute)
{
    if (!isKind(attribute, QVXMLNodeKind::Attribute))
        return nullptr;
    // Same order as for elements, DTD before schema. The element name is part of the lookup
    // because a DTD declares attributes per element: "id" on "book" and "id" on "page" are
    // separate declarations. Failure in this branch is reported by the nullptr result alone.
    if (const auto DTD = XMLDocument()->DTD()) {
        const QString elementName = nodeName(attribute->parent());
        const NodePtr declaration = DTD->attributeDeclarationForNameElementName(attribute->name(), elementName);
        QVDocumentWindowController* window = declaration ? documentForDTDNode(declaration) : nullptr;
        if (!window)
            return nullptr;
        NodePtr shown = declaration;
        // As with elements, a declaration from another file is looked up again in that window's
        // DTD, so that its range fits the text shown there.
        if (window != this) {
            const auto otherDTD = window->XMLDocument()->DTD();
            shown =
                otherDTD ? otherDTD->attributeDeclarationForNameElementName(attribute->name(), elementName) : nullptr;
        }
        showDeclaration(*window, shown);
        return window;
    }
    if (!m_specification)
        return nullptr;
    const QString failure = QStringLiteral("Couldn't determine specification for attribute %1").arg(attribute->name());
    platform::Error error;
    const NodePtr declaration = QVXMLCompletionsW3XMLSchema::specificationForNodeError(attribute, &error);
    // A missing declaration and a schema window that cannot be opened both leave this null, so the
    // two failures share the message below.
    QVDocumentWindowController* window = declaration ? documentForSchemaNodeForNode(declaration, attribute) : nullptr;
    if (!window) {
        // The error is filled by the declaration lookup, so its text is used only when that lookup
        // was the step that failed.
        const QString reason = declaration ? QString() : error.localizedDescription();
        displayTemporaryMessage(reason.isEmpty() ? failure : failure + QStringLiteral(": ") + reason);
        qvBeep();
        return nullptr;
    }
    showDeclaration(*window, declarationInWindow(*window, declaration));
    return window;
}

QVDocumentWindowController* QVDocumentWindowController::gotoSpecificationForNode(const NodePtr& node)
{
    if (isKind(node, QVXMLNodeKind::Element))
        return gotoSpecificationForElement(node);
    if (isKind(node, QVXMLNodeKind::Attribute))
        return gotoSpecificationForAttribute(node);
    return nullptr;
}

QVDocumentWindowController* QVDocumentWindowController::gotoSpecificationForNodeAtXPath(const QString& xpath)
{
    if (!m_xml || !m_xml->document())
        return nullptr;
    // Evaluates the path with namespace nodes included and goes to the first match. If that match
    // is neither an element nor an attribute, gotoSpecificationForNode() returns nullptr. No error
    // object is passed, so a bad path looks the same as one without matches.
    const auto nodes = m_xml->document()->nodesForXPathIncludeNamespaceNodesError(xpath, true, nullptr);
    return nodes && !nodes->empty() ? gotoSpecificationForNode(nodes->front()) : nullptr;
}

// --- Declaration texts --------------------------------------------------------------------------

std::optional<platform::AttributedString> QVDocumentWindowController::specificationForElement(const NodePtr& element)
{
    // Returns the text of the declaration without opening a window or showing a message. The DTD
    // has precedence here too, and gives its declaration's attributedValue(), while a schema
    // declaration, being XML itself, is rendered through attributedXMLString().
    if (!isKind(element, QVXMLNodeKind::Element))
        return std::nullopt;
    if (const auto DTD = XMLDocument()->DTD()) {
        const NodePtr declaration = DTD->elementDeclarationForName(element->name());
        return declaration ? declaration->attributedValue() : std::nullopt;
    }
    platform::Error error;
    const NodePtr declaration = QVXMLCompletionsW3XMLSchema::specificationForNodeError(element, &error);
    if (!declaration) {
        QVLog(QVLogLevelInformation, "unable to determine element specification: %@", error.localizedDescription());
        return std::nullopt;
    }
    return declaration->attributedXMLString();
}

std::optional<platform::AttributedString>
QVDocumentWindowController::specificationForAttribute(const NodePtr& attribute)
{
    if (!isKind(attribute, QVXMLNodeKind::Attribute))
        return std::nullopt;
    // An attribute without a parent is looked up with an empty element name, since nodeName()
    // accepts null.
    if (const auto DTD = XMLDocument()->DTD()) {
        const NodePtr declaration =
            DTD->attributeDeclarationForNameElementName(attribute->name(), nodeName(attribute->parent()));
        return declaration ? declaration->attributedValue() : std::nullopt;
    }
    platform::Error error;
    const NodePtr declaration = QVXMLCompletionsW3XMLSchema::specificationForNodeError(attribute, &error);
    if (!declaration) {
        QVLog(QVLogLevelInformation, "unable to determine attribute specification: %@", error.localizedDescription());
        return std::nullopt;
    }
    return declaration->attributedXMLString();
}

std::optional<platform::AttributedString> QVDocumentWindowController::specificationForNode(const NodePtr& node)
{
    if (isKind(node, QVXMLNodeKind::Element))
        return specificationForElement(node);
    if (isKind(node, QVXMLNodeKind::Attribute))
        return specificationForAttribute(node);
    return std::nullopt;
}

// --- Documentation --------------------------------------------------------------------------

std::optional<platform::AttributedString>
QVDocumentWindowController::cachedDocumentationForNode(const NodePtr& node) const
{
    if (!node)
        return std::nullopt;
    // The key is the XPath and not the node, so a node from a later parse finds the entry stored
    // for the same path. The cache therefore cannot notice that the document changed;
    // emptyDocumentationCache() is what discards outdated entries.
    const auto found = m_documentationByXPath.constFind(node->XPath());
    return found == m_documentationByXPath.cend() ? std::nullopt : std::optional(*found);
}

void QVDocumentWindowController::setDocumentationForNode(const std::optional<platform::AttributedString>& documentation,
                                                         const NodePtr& node)
{
    // A lookup that delivers nothing leaves the existing entry in place, including a "Generating
    // documentation..." placeholder.
    if (!documentation || !node)
        return;
    const QString xpath = node->XPath();
    if (xpath.isEmpty())
        return;
    // Replaces an earlier entry, which is how finished documentation takes over from its
    // placeholder. The insertion has to come before the signal: an observer that asks again from
    // its slot then finds the entry instead of starting another lookup.
    m_documentationByXPath.insert(xpath, *documentation);
    emit didChangeValueForKey(QStringLiteral("documentationForSelectedNode"));
}

void QVDocumentWindowController::deliverDocumentationForNode(
    const std::optional<platform::AttributedString>& documentation, const NodePtr& node)
{
    handOverDocumentation(QPointer<QVDocumentWindowController>(this), documentation, node);
}

// Answers from the cache, then from the generator, then for attributes from the parent element's
// entry, and finally with a placeholder that a later delivery replaces. Whatever is returned is
// also in the cache. Node kinds outside the list below get nullopt, as does a null node.
std::optional<platform::AttributedString> QVDocumentWindowController::documentationForNodeWait(const NodePtr& asked,
                                                                                               bool wait)
{
    if (!asked)
        return std::nullopt;
    switch (asked->kind()) {
    case QVXMLNodeKind::Element:
    case QVXMLNodeKind::Attribute:
    case QVXMLNodeKind::Namespace:
    case QVXMLNodeKind::Text:
    case QVXMLNodeKind::DTD:
    case QVXMLNodeKind::EntityDeclaration:
    case QVXMLNodeKind::AttributeDeclaration:
    case QVXMLNodeKind::ElementDeclaration:
    case QVXMLNodeKind::NotationDeclaration: break;
    default: return std::nullopt;
    }
    // Text is documented by the node containing it, so the parent is used for the lookup and as
    // the cache key from here on; several text children of one element share one entry.
    const NodePtr node = asked->kind() == QVXMLNodeKind::Text ? asked->parent() : asked;
    if (!node)
        return std::nullopt;
    // A placeholder counts as a hit. Asking again while the text is still being generated, for
    // instance by hovering twice, returns the placeholder and does not request it a second time.
    if (auto cached = cachedDocumentationForNode(node))
        return cached;
    // The completion can run after the window has closed, so it captures a QPointer instead of
    // this, and handOverDocumentation() checks it on the main thread.
    QPointer<QVDocumentWindowController> self(this);
    auto answer = QVXMLSpecification::documentationForNodeWaitCompletion(
        node, wait,
        [self](const std::optional<platform::AttributedString>& documentation, const QVXMLNodePtr& delivered,
               const QVXMLNodePtr&, const URL&) { handOverDocumentation(self, documentation, delivered); });
    if (answer) {
        setDocumentationForNode(answer, node);
        return answer;
    }
    // Until the attribute has its own text it borrows what is cached for its element. The copy is
    // stored under the attribute's XPath, so a later delivery for the attribute overwrites it
    // without touching the element's entry.
    if (node->kind() == QVXMLNodeKind::Attribute)
        if (auto elementDocumentation = cachedDocumentationForNode(node->parent())) {
            setDocumentationForNode(elementDocumentation, node);
            return elementDocumentation;
        }
    platform::AttributedString placeholder;
    // The heading follows the node being documented, not the one asked about. Text inside an
    // element "p" gives "Element p", an empty line and "Generating documentation..."; the "Text
    // Node" heading is reached only when the parent is neither an element nor an attribute.
    if (node->kind() == QVXMLNodeKind::Element)
        QVXMLSpecification::appendTextToDocumentation(QStringLiteral("Element %1\n\n").arg(node->name()), placeholder);
    else if (node->kind() == QVXMLNodeKind::Attribute)
        QVXMLSpecification::appendTextToDocumentation(QStringLiteral("Attribute %1\n\n").arg(node->name()),
                                                      placeholder);
    else if (asked->kind() == QVXMLNodeKind::Text)
        QVXMLSpecification::appendTextToDocumentation(QStringLiteral("Text Node\n\n"), placeholder);
    QVXMLSpecification::appendTextToDocumentation(QStringLiteral("Generating documentation..."), placeholder);
    // Storing the placeholder makes later requests stop at the cache check above until the real
    // text arrives.
    setDocumentationForNode(placeholder, node);
    return placeholder;
}

std::optional<platform::AttributedString> QVDocumentWindowController::documentationForSelectedNode()
{
    return m_text ? documentationForNode(m_text->nodeAtCursor()) : std::nullopt;
}

void QVDocumentWindowController::emptyDocumentationCache()
{
    // Cleared before the signal, so that observers who read the documentation again do not get an
    // old entry. The menu controller exists only after buildSpecificationMenus(), hence the check.
    m_documentationByXPath.clear();
    if (m_gotoSpecificationMenuController)
        m_gotoSpecificationMenuController->updateMenu();
    emit didChangeValueForKey(QStringLiteral("documentationForSelectedNode"));
}

QString QVDocumentWindowController::textViewWillDisplayToolTipForCharacterAtIndex(const QString& toolTip, quint64 index)
{
    if (!toolTip.startsWith(QLatin1String("element://")) || URL::URLWithString(toolTip).isNull() || !m_text)
        return toolTip;
    const NodePtr node = m_text->nodeAt(index);
    if (!node)
        return toolTip;
    // A node without documentation gives an empty string, which makes ToolTipFilter hide the tip.
    // While the text is still being generated, the placeholder is what the tooltip shows.
    const auto documentation = documentationForNode(node);
    return documentation ? documentation->string() : QString();
}

void QVDocumentWindowController::updateGotoSpecificationOrURLMenuItem(QAction* item)
{
    // The text view keeps no links yet: the node at the caret stands for its link.
    item->setText(QStringLiteral("URL"));
    // The title set above remains for a missing text view or selection, and for nodes that are
    // neither elements nor attributes.
    if (!m_text || m_text->selectedRange().isNotFound())
        return;
    const NodePtr node = m_text->nodeAtCursor();
    if (isKind(node, QVXMLNodeKind::Element))
        item->setText(QStringLiteral("Element Specification"));
    else if (isKind(node, QVXMLNodeKind::Attribute))
        item->setText(QStringLiteral("Attribute Specification"));
}

// --- Grammar URLs ---------------------------------------------------------------------------

URL QVDocumentWindowController::specificationDocumentURL() const
{
    return m_xml && m_xml->document() ? m_xml->document()->originalURL() : URL();
}

// The result has three forms: nullopt when no grammar is known or the DTD has no system
// identifier, a null URL when a specification exists but is not a W3C XML Schema, and otherwise
// the grammar's URL. The DTD comes first, then the schema the document names, then the window's
// m_specification.
std::optional<URL> QVDocumentWindowController::primarySpecificationURL() const
{
    const auto document = m_xml ? m_xml->document() : nullptr;
    if (document && document->DTD()) {
        const QString systemID = document->DTD()->systemID();
        if (systemID.isEmpty())
            return std::nullopt;
        // An identifier that does not parse as a URL is taken as a file path. The document's base
        // is not applied here, in contrast to URLForSystemID().
        const URL url = URL::URLWithString(systemID);
        return url.isNull() ? URL::fileURLWithPath(systemID) : url;
    }
    if (document && !document->schemaURL().isNull())
        return document->schemaURL();
    if (!m_specification)
        return std::nullopt;
    if (const auto schema = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(m_specification))
        return schema->schemaURL();
    return URL();
}

// Follows the same precedence as primarySpecificationURL(), but reports the absence of a grammar
// as an empty list. A DTD contributes at most one entry, while schemas can contribute several.
std::vector<URL> QVDocumentWindowController::specificationURLs() const
{
    const auto document = m_xml ? m_xml->document() : nullptr;
    if (document && document->DTD()) {
        const QString systemID = document->DTD()->systemID();
        if (systemID.isEmpty())
            return {};
        const URL url = URL::URLWithString(systemID);
        return {url.isNull() ? URL::fileURLWithPath(systemID) : url};
    }
    if (document && !document->schemaURLs().isEmpty()) {
        const auto values = document->schemaURLs().values();
        return {values.begin(), values.end()};
    }
    if (const auto schema = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(m_specification)) {
        auto urls = schema->schemaURLs().values();
        // Sorting by the absolute string gives a fixed order, whatever order the container returns
        // its values in.
        std::sort(urls.begin(), urls.end(),
                  [](const URL& a, const URL& b) { return a.absoluteString() < b.absoluteString(); });
        return {urls.begin(), urls.end()};
    }
    return {};
}

// --- The menu and its commands -------------------------------------------------------------------

void QVDocumentWindowController::buildSpecificationMenus()
{
    // The router is shared, so the actions fetched from it below may already have been set up
    // elsewhere.
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    QMenu* menu = m_window->menuBar()->addMenu(QStringLiteral("Specification"));
    menu->setObjectName(QStringLiteral("_gotoSpecificationMenu"));
    const struct {
        const char* command;
        const char* title;
    } commands[] = {{"qvGotoSpecification", "Go to Specification"},
                    {"qvDeriveXMLSchema", "Derive XML Schema"},
                    {"qvDeriveAndSaveXMLSchema", "Derive and Save XML Schema..."}};
    for (const auto& c : commands) {
        QAction* action = router.actionForCommand(QString::fromLatin1(c.command));
        // An action whose text is still the bare command name has no title yet. One that was
        // titled earlier keeps its text.
        if (action->text() == QLatin1String(c.command))
            action->setText(QString::fromLatin1(c.title));
        menu->addAction(action);
    }
    menu->addSeparator();
    router.watchMenu(menu);
    // Created before the controller, which receives a raw pointer to it; the window keeps
    // ownership through the unique_ptr.
    m_gotoSpecificationMenuDelegate = std::make_unique<MenuDelegate>(*this);
    // The size is read after the fixed entries were added, so it covers the three commands and the
    // separator, four entries from this method. Adding fixed entries after this point would make
    // the number passed here too small.
    m_gotoSpecificationMenuController =
        new QVGotoSpecificationMenuController(menu, QVGotoSpecificationMenuController::RegularControlSize, true,
                                              int(menu->actions().size()), m_gotoSpecificationMenuDelegate.get());
    // The text view must exist by now. The viewport is the filter's parent, so both are destroyed
    // together.
    m_text->viewport()->installEventFilter(new ToolTipFilter(*this, m_text->viewport()));
}

// These names must match the command table in buildSpecificationMenus() and the branches of
// performSpecificationCommand(); a new command has to be added in all three places.
bool QVDocumentWindowController::respondsToSpecificationCommand(const QString& command) const
{
    return command == QLatin1String("qvGotoSpecification") || command == QLatin1String("qvDeriveXMLSchema")
        || command == QLatin1String("qvDeriveAndSaveXMLSchema");
}

// The result says whether the command is known, not whether it succeeded: going to a specification
// returns true even with no node at the cursor or no declaration found.
bool QVDocumentWindowController::performSpecificationCommand(const QString& command)
{
    if (command == QLatin1String("qvGotoSpecification"))
        gotoSpecificationForNode(m_text ? m_text->nodeAtCursor() : nullptr);
    else if (command == QLatin1String("qvDeriveXMLSchema"))
        qvDeriveXMLSchema();
    else if (command == QLatin1String("qvDeriveAndSaveXMLSchema"))
        qvDeriveAndSaveXMLSchema();
    else
        return false;
    return true;
}
