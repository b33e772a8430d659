/*
 * Builds completion items in two ways. Attributes, their values and an element's required
 * attributes come from a scan of the declarations held under m_DTD; the elements valid at a place
 * come from libxml2, which needs its own tree of the text. For the second way, model nodes are
 * matched to libxml2 nodes by XPath, so the text handed in and the model have to describe the same
 * document. Either way a scratch element or attribute is made, turned into template text, wrapped
 * in an item and labelled with its document, DTD and name.
 */
#include "QVXML/Completion/QVXMLDTDCompletions.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Grammar/QVXMLValidationReport.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/libxml/DTDValidElements.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/SilentReader.h"
#include "platform/libxml/StructuredErrorScope.h"

using platform::AttributedString;
using DTDNodeList = std::vector<QVXMLRef<QVXMLDTDNode>>;

namespace {

// The current text read again in recovery mode, default attributes (and so the external
// subset) loaded, entities substituted (elements from an entity reference are children the
// content model must see); no problem is reported (the markup parse reports them). Bytes are
// UTF-8 whatever the text declares.
platform::libxml::OwnedTree readForDTDCompletions(const QString& text, const QString& documentURL)
{
    const QByteArray bytes = text.toUtf8();
    const QByteArray URL = QVXMLValidationReport::documentURLText(documentURL);
    platform::libxml::Library::ensureInitialized();
    // Declared before the read and alive until the function returns, so it spans the whole parse.
    platform::libxml::StructuredErrorScope silence(nullptr, nullptr);
    // Text that is being edited is often not well formed. Without XML_PARSE_RECOVER libxml2 gives
    // no tree for it, and the caller would then offer nothing.
    return platform::libxml::SilentReader::read(bytes, URL, XML_PARSE_RECOVER | XML_PARSE_DTDATTR | XML_PARSE_NOENT);
}

// Moves the text out of the optional; absent text becomes a null pointer, not an empty string.
std::shared_ptr<AttributedString> sharedTemplate(std::optional<AttributedString> text)
{
    return text ? std::make_shared<AttributedString>(std::move(*text)) : nullptr;
}

}  // namespace

// The queries use m_DTD without testing it, so the caller has to pass a DTD that is not null.
QVXMLDTDCompletions::QVXMLDTDCompletions(QVXMLRef<QVXMLDTD> DTD) : m_DTD(std::move(DTD)) {}

// Scans the DTD's children in full on each call. A name without declarations gives an empty list,
// so a caller can tell "nothing declared" from "no name given".
std::optional<DTDNodeList> QVXMLDTDCompletions::attributeListDeclarationsForElementNamed(const QString& elementName) const
{
    if (elementName.isNull())
        return std::nullopt;
    DTDNodeList declarations;
    for (const QVXMLNodePtr& child : m_DTD->children().value_or(QVXMLNodeArray())) {
        if (child->kind() != QVXMLNodeKind::AttributeDeclaration)
            continue;
        auto declaration = QVXMLNodeAs<QVXMLDTDNode>(child);
        // QString's == takes a null and an empty string as equal. Without the isNull test, a
        // declaration with no element name would match an empty elementName.
        if (declaration && !declaration->elementName().isNull() && declaration->elementName() == elementName)
            declarations.push_back(std::move(declaration));
    }
    return declarations;
}

std::optional<DTDNodeList> QVXMLDTDCompletions::attributeDeclarationDTDNodesForElementNamed(
    const QString& elementName) const
{
    return attributeListDeclarationsForElementNamed(elementName);
}

// Makes fresh nodes, so a caller can change them without touching the declarations. A declaration
// of href with the default "x" gives an attribute href whose value is "x".
std::optional<QVXMLNodeArray> QVXMLDTDCompletions::attributeDeclarationsForElementNamed(const QString& elementName) const
{
    const std::optional<DTDNodeList> declarations = attributeDeclarationDTDNodesForElementNamed(elementName);
    if (!declarations)
        return std::nullopt;
    QVXMLNodeArray attributes;
    for (const QVXMLRef<QVXMLDTDNode>& declaration : *declarations)
        attributes.push_back(QVXMLNode::attributeWithNameStringValue(declaration->name(),
                                                                     declaration->defaultValue()));
    return attributes;
}

std::optional<QVXMLNodeArray> QVXMLDTDCompletions::requiredAttributeDeclarationsForElementNamed(
    const QString& elementName) const
{
    const std::optional<DTDNodeList> declarations = attributeDeclarationDTDNodesForElementNamed(elementName);
    if (!declarations)
        return std::nullopt;
    QVXMLNodeArray attributes;
    // A case-sensitive search of the declaration's own text: "id ID #REQUIRED" matches, "id ID
    // #IMPLIED" does not.
    for (const QVXMLRef<QVXMLDTDNode>& declaration : *declarations)
        if (declaration->XMLString().contains(QStringLiteral("REQUIRED")))
            attributes.push_back(QVXMLNode::attributeWithNameStringValue(declaration->name(),
                                                                         declaration->defaultValue()));
    return attributes;
}

std::optional<QStringList> QVXMLDTDCompletions::attributeValueDeclarationsForElementNamedAttributeNamed(
    const QString& elementName, const QString& attributeName) const
{
    if (elementName.isNull() || attributeName.isNull())
        return std::nullopt;
    // Starts as an empty list, not nullopt, so that "no such attribute" stays distinct from
    // "declared without enumerations". Each match replaces the value, nullopt included.
    std::optional<QStringList> values = QStringList();
    for (const QVXMLRef<QVXMLDTDNode>& declaration :
         attributeDeclarationDTDNodesForElementNamed(elementName).value_or(DTDNodeList()))
        if (declaration->name() == attributeName)
            values = declaration->enumerations();
    return values;
}

// Needed because QString's == would call a null string and "" equal; here that pair gives false.
bool QVXMLDTDCompletions::objectIsEqual(const QString& a, const QString& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

std::optional<qint64> QVXMLDTDCompletions::indexOfFinalComponentForXPath(const QString& XPath)
{
    return QVXMLCompletionUtilities::indexOfFinalComponentForXPath(XPath);
}

std::shared_ptr<QVXMLCompletion>
QVXMLDTDCompletions::completionForElementNamedIncludeOpeningTagBracketsElementsAreSelfClosing(
    const QString& name, bool includeOpeningTagBrackets, bool elementsAreSelfClosing) const
{
    if (name.isEmpty())
        return nullptr;
    // The element exists just to be templated and is not added to a document.
    const QVXMLRef<QVXMLElement> element = QVXMLNode::elementWithNameChildrenAttributes(
        name, {}, requiredAttributeDeclarationsForElementNamed(name).value_or(QVXMLNodeArray()));
    // Set before the templates are made, since both read this same element.
    element->setSelfClosing(elementsAreSelfClosing);
    const auto templated = [&](bool closingTag) {
        return QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
            element, false, includeOpeningTagBrackets, closingTag);
    };
    // The main text gets a closing tag when brackets are asked for, the alternative only if the
    // element is self-closing too. So the two differ in one case: brackets asked for and not
    // self-closing. Without brackets neither has a closing tag.
    auto item = QVXMLCompletion::completionWithAttributedString(templated(includeOpeningTagBrackets).value());
    // The alternative leaves the element open for content; a self-closing one has none.
    item->setAlternativeAttributedString(
        sharedTemplate(templated(includeOpeningTagBrackets && elementsAreSelfClosing)));
    return item;
}

void QVXMLDTDCompletions::
    addElementCompletionWithPrefixForNameDocumentToCompletionsIncludeOpeningTagBracketsElementsAreSelfClosing(
        const QString& prefix, const QString& name, QVXMLDocument& document, QVXMLCompletionArray& completions,
        bool includeOpeningTagBrackets, bool elementsAreSelfClosing) const
{
    // The prefix is tested against the name, not the text to insert: with the prefix "a",
    // "#PCDATA" is dropped although its item would start with a bracket.
    if (name.isNull() || (!prefix.isEmpty() && !name.startsWith(prefix)))
        return;
    std::shared_ptr<QVXMLCompletion> item;
    if (name == QLatin1String("#PCDATA") || name == QLatin1String("CDATA"))
        item = QVXMLCompletion::completionWithStringAttributesFont(
            QStringLiteral("<![CDATA[]]>"), QVXMLConstants::directiveMarkupDictionary(), QVXMLConstants::outlineFont());
    else
        item = completionForElementNamedIncludeOpeningTagBracketsElementsAreSelfClosing(name, includeOpeningTagBrackets,
                                                                                       elementsAreSelfClosing);
    // The item is null for an empty name, so that test has to come before item->string().
    // "#PCDATA" and "CDATA" give the same text, so the second of them is dropped here.
    if (!item || QVXMLCompletion::completionsContainString(completions, item->string()))
        return;
    item->setDocumentSpecification(document.XMLSpecification());
    item->setDTD(document.DTD());
    item->setNodeKind(2);
    item->setName(name);
    completions.push_back(std::move(item));
}

// The root name comes from the document's own DTD, while its required attributes are still looked
// up in m_DTD. A document without a DTD gives an empty list.
QVXMLCompletionArray QVXMLDTDCompletions::completionsWithPrefixForDocumentIncludeOpeningTagBracketsElementsAreSelfClosing(
    const QString&, QVXMLDocument& document, bool includeOpeningTagBrackets, bool elementsAreSelfClosing) const
{
    QVXMLCompletionArray completions;
    const QVXMLRef<QVXMLDTD> DTD = document.DTD();
    if (!DTD)
        return completions;
    auto item = completionForElementNamedIncludeOpeningTagBracketsElementsAreSelfClosing(
        DTD->name(), includeOpeningTagBrackets, elementsAreSelfClosing);
    if (!item)
        return completions;
    item->setDocumentSpecification(document.XMLSpecification());
    item->setDTD(DTD);
    item->setNodeKind(2);
    item->setName(DTD->name());
    completions.push_back(std::move(item));
    return completions;
}

QVXMLCompletionArray QVXMLDTDCompletions::
    elementCompletionsWithPrefixForElementIncludeOpeningTagBracketsElementsAreSelfClosingForLocationInXMLString(
        const QString& prefix, QVXMLElement& element, bool includeOpeningTagBrackets, bool elementsAreSelfClosing,
        quint64 location, const QString& XMLString) const
{
    QVXMLCompletionArray completions;
    const QVXMLRef<QVXMLDocument> document = element.rootDocument();
    if (!document)
        return completions;
    // The tree has to outlive parentNode and nextNode, which point into it. The document's URL
    // goes along so that a relative reference to an external subset can be resolved.
    const platform::libxml::OwnedTree tree = readForDTDCompletions(XMLString, document->originalURL().absoluteString());
    if (!tree)
        return completions;
    // Null when no child follows the location, as with the cursor after the last child; the new
    // element is then asked for at the end.
    const QVXMLNodePtr next = QVXMLCompletionUtilities::nextChildOfStartingFromLocation(element, location);
    xmlNodePtr parentNode =
        QVXMLCompletionUtilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(element.XPath(), *document, tree.get());
    xmlNodePtr nextNode =
        next ? QVXMLCompletionUtilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(next->XPath(), *document, tree.get())
             : nullptr;
    // A next child that exists in the model but is not found in the tree stops the query. Going on
    // with a null nextNode would ask about the end of the parent instead of the real place.
    if (!parentNode || (next && !nextNode))
        return completions;
    bool filled = false;
    // The capacity applies before the prefix does: a name that did not fit is not offered, even if
    // it starts with the prefix.
    const QStringList names =
        platform::libxml::DTDValidElements::validElementNames(parentNode, nextNode, ValidElementCapacity, &filled);
    if (filled)
        QVLogFunction(6, "filled fixed-size completions array - may be missing completions that couldn't fit into the array");
    for (const QString& name : names)
        addElementCompletionWithPrefixForNameDocumentToCompletionsIncludeOpeningTagBracketsElementsAreSelfClosing(
            prefix, name, *document, completions, includeOpeningTagBrackets, elementsAreSelfClosing);
    return completions;
}

// The prefix is not used to filter here. An element that carries id, with id and class declared,
// is offered class alone.
QVXMLCompletionArray QVXMLDTDCompletions::attributeCompletionsWithPrefixInsertLeadingWhitespaceForElement(
    const QString&, bool insertLeadingWhitespace, const QVXMLNode& element) const
{
    QVXMLCompletionArray completions;
    const QVXMLNodeArray present = element.attributes().value_or(QVXMLNodeArray());
    const auto isPresent = [&](const QString& name) {
        return std::any_of(present.begin(), present.end(),
                           [&](const QVXMLNodePtr& attribute) { return objectIsEqual(attribute->name(), name); });
    };
    const QVXMLRef<QVXMLDocument> document = element.rootDocument();
    for (const QVXMLNodePtr& declared : attributeDeclarationsForElementNamed(element.name()).value_or(QVXMLNodeArray())) {
        if (isPresent(declared->name()))
            continue;
        const QVXMLNodePtr attribute = QVXMLNode::attributeWithNameStringValue(declared->name(), declared->stringValue());
        auto item = QVXMLCompletion::completionWithAttributedString(
            QVXMLTemplate::attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(
                attribute, insertLeadingWhitespace, true)
                .value());
        // An element outside a document still gets its items, just without a specification.
        item->setDocumentSpecification(document ? document->XMLSpecification() : nullptr);
        item->setDTD(m_DTD);
        item->setNodeKind(3);
        item->setName(declared->name());
        item->setElementName(element.name());
        completions.push_back(std::move(item));
    }
    return completions;
}

std::optional<QVXMLCompletionArray>
QVXMLDTDCompletions::attributeValueCompletionsWithPrefixForAttributeIncludeBrowseWhereAppropriate(
    const QString& prefix, const QVXMLNode& attribute, bool) const
{
    // The declarations are found by the parent's name, so an attribute that is detached or held by
    // another kind of node cannot be looked up.
    const QVXMLNodePtr parent = attribute.parent();
    if (!parent || parent->kind() != QVXMLNodeKind::Element)
        return std::nullopt;
    QVXMLCompletionArray completions;
    const std::optional<QStringList> values =
        attributeValueDeclarationsForElementNamedAttributeNamed(parent->name(), attribute.name());
    const QVXMLRef<QVXMLDocument> document = attribute.rootDocument();
    for (const QString& value : values.value_or(QStringList())) {
        // Building a value item needs a document; without one the enumerated values are passed
        // over.
        if (!document || (!prefix.isEmpty() && !value.startsWith(prefix)))
            continue;
        completions.push_back(
            QVXMLCompletion::attributeValueCompletionWithValueDocumentNodeSpecification(value, *document, nullptr));
    }
    // Tests the declared values, not the items made. With the values "yes" and "no" and the prefix
    // "z" the result is empty and has no browse item. Both "no enumerations" and "no declaration"
    // arrive here, and the lookup below tells them apart.
    if (values.value_or(QStringList()).isEmpty()) {
        const QVXMLRef<QVXMLDTDNode> declaration =
            m_DTD->attributeDeclarationForNameElementName(attribute.name(), parent->name());
        if (declaration && declaration->DTDKind() == platform::XMLDTDNodeKind::CDATAAttribute)
            completions.push_back(QVXMLCompletion::browseCompletion());
    }
    return completions;
}
