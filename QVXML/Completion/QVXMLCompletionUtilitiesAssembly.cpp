// The completion engine: the items of each caret place, in the order they are produced.
#include "QVXML/Completion/QVXMLCompletionUtilities.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Completion/QVXMLCompletions.h"
#include "QVXML/Completion/QVXMLDTDCompletions.h"
#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/QVXMLConstants.h"

#include <QDir>

namespace {

using AssemblyKind = QVXMLCompletionPositionKind;
using AssemblyGrammar = QVXMLCompletionGrammar;

// Root templates bind xsi to this exact URI; schema processors recognise the schema-location
// attributes only under it.
const QString AssemblyInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

std::shared_ptr<QVXMLCompletion> assemblyPlainItem(const QString& text, const platform::TextAttributes& colour)
{
    return QVXMLCompletion::completionWithStringAttributesFont(text, colour, QVXMLConstants::outlineFont());
}

void assemblyAppendAll(QVXMLCompletionArray& list, const QVXMLCompletionArray& items)
{
    list.insert(list.end(), items.begin(), items.end());
}

// Appends an item made from `text` unless an item with its plain text is listed.
void assemblyAppendUnlessListed(QVXMLCompletionArray& list, const std::optional<platform::AttributedString>& text)
{
    // An absent text adds nothing, so callers pass the result of a template call straight in
    // without testing it first.
    if (text && !QVXMLCompletions::completionsContainsAttributedString(list, *text))
        list.push_back(QVXMLCompletion::completionWithAttributedString(*text));
}

// A null node gives a null document, which schemaItems answers with an empty list, so callers need
// no test of their own.
QVXMLRef<QVXMLDocument> assemblyDocumentOf(const QVXMLNodePtr& node)
{
    return node ? node->rootDocument() : nullptr;
}

bool assemblyIsElementNode(const QVXMLNodePtr& node)
{
    return node && node->kind() == QVXMLNodeKind::Element;
}

// A new element for a root template: its namespaces (prefix, URI) and one attribute in that
// order; marked self-closing when asked.
QVXMLRef<QVXMLElement> assemblyRootTemplateElement(const QString& name,
                                                   const std::vector<std::pair<QString, QString>>& namespaces,
                                                   const QString& attributeLocalName, const QString& value,
                                                   bool selfClosing)
{
    QVXMLNodeArray attributes;
    // The xsi prefix is written into the attribute's name as plain text. A caller that passes an
    // attribute must therefore also list xsi among the namespaces, or the template would show a
    // prefix it doesn't declare.
    if (!attributeLocalName.isEmpty())
        attributes.push_back(QVXMLNode::attributeWithNameStringValue(
            QStringLiteral("%1:%2").arg(QStringLiteral("xsi"), attributeLocalName), value));
    const auto element = QVXMLElement::elementWithNameChildrenAttributes(name, {}, attributes);
    if (!element)
        return nullptr;
    for (const auto& [prefix, URI] : namespaces)
        element->addNamespace(QVXMLNode::namespaceWithNameStringValue(prefix, URI));
    element->setSelfClosing(selfClosing);
    return element;
}

std::vector<QVXMLRef<QVXMLElement>> assemblyRootTemplateElements(bool selfClosing)
{
    // The placeholder is used twice in the third template and must read the same in both places:
    // xsi:schemaLocation holds pairs of namespace and location, so its first half has to equal the
    // URI declared for ns. The value comes out as "[URI for namespace ns] [schema URL]".
    const QString namespaceURI = QStringLiteral("[URI for namespace ns]");
    return {
        assemblyRootTemplateElement(QStringLiteral("root"), {}, QString(), QString(), selfClosing),
        assemblyRootTemplateElement(QStringLiteral("root"), {{QStringLiteral("xsi"), AssemblyInstanceNamespace}},
                                    QStringLiteral("noNamespaceSchemaLocation"), QStringLiteral("[schema URL]"),
                                    selfClosing),
        assemblyRootTemplateElement(
            QStringLiteral("ns:root"),
            {{QStringLiteral("ns"), namespaceURI}, {QStringLiteral("xsi"), AssemblyInstanceNamespace}},
            QStringLiteral("schemaLocation"), namespaceURI + QStringLiteral(" [schema URL]"), selfClosing),
    };
}

// The literal prefix is compared, not the namespace it is bound to: xsi:type is carried over,
// while an attribute written with the prefix xsd is not.
bool assemblyIsCarriedPrefix(const QString& prefix)
{
    return prefix == QLatin1String("xml") || prefix == QLatin1String("xs") || prefix == QLatin1String("xsi");
}

}  // namespace

std::unique_ptr<QVXMLCompletionUtilities> QVXMLCompletionUtilities::completionsForTextViewBaseURL(
    QVXMLCompletionContextView& textView, const platform::URL& baseURL)
{
    // Only a null URL leads to the current directory. The path of any other URL is taken as it is,
    // even when it is empty.
    return std::make_unique<QVXMLCompletionUtilities>(
        textView, baseURL.isNull() ? std::nullopt : std::optional<QString>(baseURL.path()));
}

// The view is kept by reference and the base path is settled here once, so a later change of the
// current directory does not reach an existing engine.
QVXMLCompletionUtilities::QVXMLCompletionUtilities(QVXMLCompletionContextView& textView,
                                                   const std::optional<QString>& basePath)
    : m_textView(textView), m_basePath(basePath ? *basePath : QDir::currentPath())
{
}

QVXMLCompletionArray
QVXMLCompletionUtilities::completionsIncludingAttributeValuesInsertLeadingWhitespaceIfNecessaryElementsAreSelfClosing(
    bool includeAttributeValues, bool insertLeadingWhitespaceIfNecessary, bool elementsAreSelfClosing)
{
    const QVXMLCompletionRequest request{includeAttributeValues, insertLeadingWhitespaceIfNecessary,
                                         elementsAreSelfClosing};
    QVXMLCompletionArray list;
    // Both fields are cleared before anything else, so an engine that is asked again outside an
    // opening tag doesn't hand out the carry-over of an earlier request.
    m_carryOverNamespacesAndAttributes.reset();
    m_carryOverNamespacesAndAttributesString.reset();
    // Classification has to come first: the filter, the choice of producers and the carry-over all
    // read this position.
    const QVXMLCompletionPosition position = QVXMLCompletionContext::positionAtCursor(m_textView, request);
    m_filter = position.filter;
    appendPositionItems(list, position, request);
    if (position.kind == AssemblyKind::OpeningTag)
        fillCarryOver(position.node);
    // This runs last because it must be told whether the assembly found any items.
    QVXMLCompletionContext::finishAfterAssembly(m_textView, position, !list.empty());
    return list;
}

// Each caret place has its own producers, and the grammar found by the classification chooses
// between DTD and schema. A place without a usable node or grammar leaves the list as it is, so
// the caller simply sees fewer items or none.
void QVXMLCompletionUtilities::appendPositionItems(QVXMLCompletionArray& list, const QVXMLCompletionPosition& position,
                                                   const QVXMLCompletionRequest& request)
{
    switch (position.kind) {
    case AssemblyKind::EmptyDocument:
        // With a null document neither the DTD nor the schema branch can apply, so an empty text
        // gets the declaration, the DOCTYPE items and the root templates.
        assemblyAppendAll(list, completionsForDocumentNodeIncludeOpeningTagBracketsElementsAreSelfClosing(
                                    nullptr, true, request.elementsAreSelfClosing));
        break;
    case AssemblyKind::AttributeValue:
        if (position.grammar == AssemblyGrammar::DTD && position.node) {
            const auto items = QVXMLDTDCompletions(position.DTD)
                                   .attributeValueCompletionsWithPrefixForAttributeIncludeBrowseWhereAppropriate(
                                       QString(), *position.node, true);
            // The DTD query may answer with no value at all, which is treated like an empty
            // answer.
            if (items)
                assemblyAppendAll(list, *items);
        } else if (position.grammar == AssemblyGrammar::Schema) {
            assemblyAppendAll(list, schemaItems(assemblyDocumentOf(position.node), position.caretLocation, false,
                                                request.elementsAreSelfClosing));
        }
        break;
    case AssemblyKind::OpeningTag:
        appendOpeningTagItems(list, position);
        break;
    case AssemblyKind::OtherTag:
        appendOtherTagItems(list, position, request);
        break;
    case AssemblyKind::ElementContent:
        appendElementContentItems(list, position, request);
        break;
    case AssemblyKind::DocumentLevel:
        // If the node isn't a document the conversion gives null, and the call then behaves as it
        // does for an empty text.
        assemblyAppendAll(list, completionsForDocumentNodeIncludeOpeningTagBracketsElementsAreSelfClosing(
                                    QVXMLNodeAs<QVXMLDocument>(position.node), true,
                                    request.elementsAreSelfClosing));
        break;
    case AssemblyKind::Nothing:
        break;
    }
}

// The mode decides which halves run: Name gives element names only, Attributes gives attributes
// only, and NameAndAttributes gives both, with names first. Both the edited element and its parent
// are needed, because names are asked from the parent's point of view and attributes from the
// element's own.
void QVXMLCompletionUtilities::appendOpeningTagItems(QVXMLCompletionArray& list,
                                                     const QVXMLCompletionPosition& position)
{
    if (!position.parent || !position.node)
        return;
    const bool names = position.mode != QVXMLOpeningTagMode::Attributes;
    const bool attributes = position.mode != QVXMLOpeningTagMode::Name;
    // The attribute-modes' "exact" flag of the classification: name typed in full, leading
    // whitespace asked for.
    const bool exact = position.mode == QVXMLOpeningTagMode::NameAndAttributes;
    // This is the flag carried by the position, not the one in the request, which this method does
    // not receive.
    const bool selfClosing = position.elementsAreSelfClosing;
    if (position.grammar == AssemblyGrammar::DTD) {
        const QVXMLDTDCompletions DTD(position.DTD);
        // An element directly under the document can only be the root, so the DTD's root items are
        // asked for; elsewhere the parent's content model is asked. The location passed is the
        // start of the edited tag rather than the caret, since the question is what may stand
        // where this element begins. Brackets are switched off, unlike in element content, because
        // a tag is already being edited.
        if (names) {
            if (const auto document = QVXMLNodeAs<QVXMLDocument>(position.parent))
                assemblyAppendAll(list, DTD.completionsWithPrefixForDocumentIncludeOpeningTagBracketsElementsAreSelfClosing(
                                            QString(), *document, false, selfClosing));
            else if (const auto parent = QVXMLNodeAs<QVXMLElement>(position.parent))
                assemblyAppendAll(
                    list,
                    DTD.elementCompletionsWithPrefixForElementIncludeOpeningTagBracketsElementsAreSelfClosingForLocationInXMLString(
                        QString(), *parent, false, selfClosing, position.node->openingTagRange().location,
                        m_textView.string()));
        }
        // The exact flag doubles as the request for leading whitespace: right after a complete
        // name such as item, an attribute needs a space before it, or the two would run together
        // as one name.
        if (attributes)
            assemblyAppendAll(list, DTD.attributeCompletionsWithPrefixInsertLeadingWhitespaceForElement(
                                        QString(), exact, *position.node));
        return;
    }
    // Without a DTD or a schema an opening tag gets no items. There is no fallback to elements
    // already in the document, as appendOtherTagItems has.
    if (position.grammar != AssemblyGrammar::Schema)
        return;
    if (names)
        appendSchemaElementItems(list, position);
    if (!attributes)
        return;
    // A schema request at the caret can also return element items (kind 2) and a CDATA item (kind
    // 7). The kind test drops them here, because element names are collected separately by
    // appendSchemaElementItems, from a different location and with a different text.
    for (const auto& item : schemaItems(assemblyDocumentOf(position.node), position.caretLocation, exact, selfClosing))
        if ((item->nodeKind() == 3 || item->nodeKind() == 4)
            && !QVXMLCompletions::completionsContainsString(list, item->string()))
            list.push_back(item);
}

// Asks the schema at the place where the edited element starts instead of at the caret. At the
// caret, the schema request narrows element items by the part of the name already typed; at the
// start of the opening tag that part is empty, so other names can be offered as replacements too.
void QVXMLCompletionUtilities::appendSchemaElementItems(QVXMLCompletionArray& list,
                                                        const QVXMLCompletionPosition& position)
{
    const QVXMLNodePtr& element = position.node;
    const QVXMLNodePtr& parent = position.parent;
    quint64 location = 0;
    // Under the document the start of the root element is used. A document without a root element
    // does not match this branch and ends in the error report below, as does a parent of any other
    // kind.
    if (const auto document = QVXMLNodeAs<QVXMLDocument>(parent); document && document->rootElement()) {
        location = document->rootElement()->range().location;
    } else if (parent->kind() == QVXMLNodeKind::Element) {
        location = element->openingTagRange().location;
    } else {
        QVReportInternalError("Element %@ with unexpected node type %ld for parent %@!", element->XPath(),
                              qint64(element->kind()), parent->XMLString());
        return;
    }
    for (const auto& item : schemaItems(assemblyDocumentOf(element), location, false, position.elementsAreSelfClosing)) {
        if (item->nodeKind() != 2 || QVXMLCompletions::completionsContainsString(list, item->string()))
            continue;
        // The schema items come with brackets and a closing tag, made for insertion into content.
        // Inside an existing tag only the name and its attributes fit, so the text is built anew
        // from the item's node. If no template can be made, the item keeps its own text.
        const auto text = QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
            item->node(), true, false, false);
        if (text) {
            // Both texts are replaced, and by the same string. If the alternative kept its old
            // value, choosing it would insert a bracketed tag inside the tag being edited.
            auto shared = std::make_shared<platform::AttributedString>(*text);
            item->setAttributedString(shared);
            item->setAlternativeAttributedString(shared);
        }
        list.push_back(item);
    }
}

// With a DTD the grammar alone answers, even if it has nothing to offer. With any other grammar, a
// schema included, the suggestions are taken from the element children the document already has.
void QVXMLCompletionUtilities::appendOtherTagItems(QVXMLCompletionArray& list, const QVXMLCompletionPosition& position,
                                                   const QVXMLCompletionRequest& request)
{
    const auto element = QVXMLNodeAs<QVXMLElement>(position.node);
    if (position.grammar == AssemblyGrammar::DTD && element) {
        assemblyAppendAll(
            list,
            QVXMLDTDCompletions(position.DTD)
                .elementCompletionsWithPrefixForElementIncludeOpeningTagBracketsElementsAreSelfClosingForLocationInXMLString(
                    QString(), *element, true, request.elementsAreSelfClosing, position.caretLocation,
                    m_textView.string()));
        return;
    }
    if (!element)
        return;
    for (const QVXMLNodePtr& child : element->children().value_or(QVXMLNodeArray())) {
        if (!assemblyIsElementNode(child))
            continue;
        // Each child offers its template and then its bare name. Siblings with equal text collapse
        // into one item: two identical b elements give the same items as a single one.
        assemblyAppendUnlessListed(
            list, QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
                      child, request.includeAttributeValues, true, false));
        assemblyAppendUnlessListed(list, QVXMLTemplate::attributedNameForElementIncludeClosingTag(child, false));
    }
}

// The closing tag of the surrounding element is offered first, whatever the grammar: inside item
// the list starts with </item>. It goes in before any grammar is asked, so it remains even when
// the grammar has no answer.
void QVXMLCompletionUtilities::appendElementContentItems(QVXMLCompletionArray& list,
                                                         const QVXMLCompletionPosition& position,
                                                         const QVXMLCompletionRequest& request)
{
    const auto element = QVXMLNodeAs<QVXMLElement>(position.node);
    if (!element)
        return;
    list.push_back(assemblyPlainItem(QStringLiteral("</%1>").arg(element->name()),
                                     QVXMLConstants::elementMarkupDictionary()));
    if (position.grammar == AssemblyGrammar::DTD) {
        assemblyAppendAll(
            list,
            QVXMLDTDCompletions(position.DTD)
                .elementCompletionsWithPrefixForElementIncludeOpeningTagBracketsElementsAreSelfClosingForLocationInXMLString(
                    QStringLiteral(""), *element, true, request.elementsAreSelfClosing, position.caretLocation,
                    m_textView.string()));
        return;
    }
    // No test for a schema is needed here, because schemaItems returns an empty list when the
    // document's specification is of another kind.
    assemblyAppendAll(list, schemaItems(assemblyDocumentOf(element), position.caretLocation,
                                        request.insertLeadingWhitespaceIfNecessary, request.elementsAreSelfClosing));
}

QVXMLCompletionArray
QVXMLCompletionUtilities::completionsForDocumentNodeIncludeOpeningTagBracketsElementsAreSelfClosing(
    const QVXMLRef<QVXMLDocument>& document, bool includeOpeningTagBrackets, bool elementsAreSelfClosing)
{
    // A DTD answers alone: the XML declaration, the DOCTYPE items and the templates below are not
    // added to its items. The bracket flag matters only in this branch, as the items built below
    // always have their brackets.
    if (document && document->DTD())
        return QVXMLDTDCompletions(document->DTD())
            .completionsWithPrefixForDocumentIncludeOpeningTagBracketsElementsAreSelfClosing(
                QStringLiteral(""), *document, includeOpeningTagBrackets, elementsAreSelfClosing);
    QVXMLCompletionArray list;
    // Only the very start of the text counts, which is the one place where XML allows a
    // declaration.
    if (!m_textView.string().startsWith(QLatin1String("<?xml")))
        list.push_back(assemblyPlainItem(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                         QVXMLConstants::processingInstructionMarkupDictionary()));
    list.push_back(assemblyPlainItem(QStringLiteral("<!DOCTYPE root SYSTEM \"[URI]\">"),
                                     QVXMLConstants::directiveMarkupDictionary()));
    list.push_back(assemblyPlainItem(QStringLiteral("<!DOCTYPE root PUBLIC \"[ID]\" \"[URI]\">"),
                                     QVXMLConstants::directiveMarkupDictionary()));
    // A document has exactly one root element, so once it exists the root templates would be of no
    // use and the schema is asked at the start of the selection instead.
    if (document && document->rootElement()) {
        assemblyAppendAll(list, schemaItems(document, m_textView.selectedRange().location, false,
                                            elementsAreSelfClosing));
        return list;
    }
    for (const auto& element : assemblyRootTemplateElements(elementsAreSelfClosing))
        if (element)
            assemblyAppendUnlessListed(
                list, QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
                          element, true, true, true));
    return list;
}

// The one way from this engine to the schema. It joins the document's specification, the view's
// plain text and its marked-up text, and turns a missing answer into an empty list so that callers
// can append or loop without a test.
QVXMLCompletionArray QVXMLCompletionUtilities::schemaItems(const QVXMLRef<QVXMLDocument>& document, quint64 location,
                                                           bool insertLeadingWhitespace, bool elementsAreSelfClosing)
{
    if (!document)
        return {};
    // The specification is fetched with the current text on every call. One request can come here
    // twice, as an opening tag in NameAndAttributes mode asks once for names and once for
    // attributes.
    const auto specification = document->XMLSpecificationWithUpdatedDocumentXMLString(m_textView.string());
    const auto text = m_textView.attributedString();
    if (!specification || !text)
        return {};
    return QVXMLCompletions::
        completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
            text, location, specification, insertLeadingWhitespace, elementsAreSelfClosing,
            m_textView.nodeTreeMatchesText())
            .value_or(QVXMLCompletionArray());
}

void QVXMLCompletionUtilities::fillCarryOver(const QVXMLNodePtr& element)
{
    // Both fields are set before the node is tested, so a request in an opening tag leaves them
    // present but empty when there is nothing to carry. Readers can tell that from a request
    // outside an opening tag, where they have no value.
    m_carryOverNamespacesAndAttributes.emplace();
    m_carryOverNamespacesAndAttributesString.emplace();
    const auto abstractElement = QVXMLNodeAs<QVXMLElement>(element);
    if (!abstractElement)
        return;
    const QString text = m_textView.string();
    // Copies the source text by its range, so quotes and spacing stay as written. A node without a
    // range is still listed and still adds its space, but no text.
    const auto carry = [&](const QVXMLNodePtr& node) {
        m_carryOverNamespacesAndAttributes->push_back(node);
        const platform::Range range = node->range();
        m_carryOverNamespacesAndAttributesString->append(u' ');
        if (!range.isNotFound())
            m_carryOverNamespacesAndAttributesString->append(text.mid(qsizetype(range.location), qsizetype(range.length)));
    };
    // All namespace declarations go first, then the attributes with a carried prefix. For
    // xmlns:p="u" id="1" xsi:nil="true" the string becomes a space, xmlns:p="u", a space and
    // xsi:nil="true"; id is left behind because it depends on the element being replaced.
    for (const QVXMLNodePtr& aNamespace : abstractElement->namespaces().value_or(QVXMLNodeArray()))
        carry(aNamespace);
    for (const QVXMLNodePtr& attribute : abstractElement->attributes().value_or(QVXMLNodeArray()))
        if (assemblyIsCarriedPrefix(attribute->prefix()))
            carry(attribute);
}
