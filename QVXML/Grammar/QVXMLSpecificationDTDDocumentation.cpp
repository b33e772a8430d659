// QVXMLSpecificationDTD: documentation of DTD elements, attributes and attribute-list
// declarations, assembled from the declarations the model holds.
#include "QVServices/QVSURLCache.h"
#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Completion/QVXMLDTDCompletions.h"
#include "QVXML/Grammar/QVXMLSpecificationDTD.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/ParagraphStyle.h"

using platform::AttributedString;
using DeclarationList = QVXMLSpecificationDTD::DeclarationList;

namespace {

// What a completion stands for has no node, so its documentation has no real XPath.
const QString UnknownXPath =
    QStringLiteral("Unknown XPath! (This is quite complex and potentially compute intensive to derive.)");

// The text takes the regular documentation attributes. A null string adds nothing, while an empty
// one is still appended, so callers can pass a name that may be missing without checking it first.
void appendRegular(const QString& text, AttributedString& documentation)
{
    QVXMLSpecification::appendTextToDocumentation(text, documentation);
}

void appendBold(const QString& text, AttributedString& documentation)
{
    QVXMLSpecification::appendBoldTextToDocumentation(text, documentation);
}

// The DTD's own URL: its system identifier as a URL, else as a file path; null without one.
platform::URL DTDURLOf(const QVXMLRef<QVXMLDTD>& DTD)
{
    // A null DTD and a DTD without a system identifier both end up as an empty string here, so the
    // single test below covers the two cases.
    const QString systemID = DTD ? DTD->systemID() : QString();
    if (systemID.isEmpty())
        return platform::URL();
    const platform::URL url = platform::URL::URLWithString(systemID);
    return url.isNull() ? platform::URL::fileURLWithPath(systemID) : url;
}

// "\nDeclared in <file>" linking to the node (or to the DTD when the XPath forms no URL).
void appendDeclaredIn(AttributedString& documentation, const QVXMLRef<QVXMLDTD>& DTD, const char* scheme,
                      const QString& XPath)
{
    // Without a DTD URL nothing is appended, not even the leading newline. Callers therefore add
    // their own "\n\n" after this call, and the heading stays separated from the body either way.
    const platform::URL DTDURL = DTDURLOf(DTD);
    if (DTDURL.isNull())
        return;
    // The scheme text and the XPath are joined as they stand, with no separator added. For
    // completions the link reaches the DTD only as long as UnknownXPath, joined this way, forms no
    // URL and the fallback below takes over.
    const platform::URL node = platform::URL::URLWithString(QString::fromLatin1(scheme) + XPath);
    const platform::URL link = node.isNull() ? DTDURL : node;
    appendRegular(QStringLiteral("\nDeclared in "), documentation);
    const QString file = DTDURL.lastPathComponent();
    platform::TextAttributes attributes{{platform::LinkAttributeName, link.absoluteString()},
                                        {platform::ToolTipAttributeName, DTDURL.absoluteString()}};
    // The link does not use the documentation attributes, so no foreground colour is set on it.
    // The font is added by hand to match the surrounding text, and left out when there is no UI
    // font.
    if (const std::optional<platform::Font> font = QVXMLConstants::UIFont())
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*font));
    // A URL without a last path component shows its full text instead, since an empty file name
    // would leave a link with nothing to click on.
    documentation.append(AttributedString(file.isEmpty() ? DTDURL.absoluteString() : file, attributes));
}

// Bold "Declaration:\n", then the declaration's coloured markup, word-wrapped.
void appendDeclaration(AttributedString& documentation, const QVXMLNode& declaration)
{
    appendBold(QStringLiteral("Declaration:\n"), documentation);
    // A declaration without an attributed value leaves the heading with nothing under it; the
    // paragraph style is then applied to the range 0, 0. Otherwise the range covers the whole
    // value, and the style is added to the attributes already there.
    AttributedString value = declaration.attributedValue().value_or(AttributedString());
    value.addAttribute(platform::ParagraphStyleAttributeName,
                       QVariant::fromValue(platform::ParagraphStyle::defaultParagraphStyle()),
                       platform::Range{0, value.length()});
    documentation.append(value);
}

// Where no declaration was found: still downloading when the cache has neither text nor error.
void appendMissingDeclaration(AttributedString& documentation, const QVXMLRef<QVXMLDTD>& DTD, const QString& notFound,
                              const QString& downloading)
{
    const platform::URL DTDURL = DTDURLOf(DTD);
    // Without a URL there is nothing that could still be arriving, so the answer is final and the
    // cache is not asked.
    if (DTDURL.isNull()) {
        appendRegular(notFound, documentation);
        return;
    }
    platform::Error error;
    // Either a cached object or a recorded error settles the matter: the DTD came and lacks the
    // declaration, or it could not be had. The order counts, because the lookup must run before
    // the error it fills is read.
    const bool cached = !QVSURLCache::sharedURLCache()->cachedObjectForURL(DTDURL, &error).isNull() || !error.isNull();
    appendRegular(cached ? notFound : downloading, documentation);
}

// Null when the node belongs to no document or the document has no DTD. The documentation builders
// accept a null DTD and then say that no declaration was found.
QVXMLRef<QVXMLDTD> DTDOfRootDocument(const QVXMLNode& node)
{
    const QVXMLDocument* document = node.rootDocumentPointer();
    return document ? document->DTD() : nullptr;
}

}  // namespace

// Keeps the order of the list and ends every line with a newline; an empty list gives an empty
// text. The entries are dereferenced unchecked, so none may be null.
AttributedString QVXMLSpecificationDTD::attributeListDocumentationForAttributeListDeclarations(
    const DeclarationList& declarations)
{
    AttributedString documentation;
    for (const QVXMLRef<QVXMLDTDNode>& declaration : declarations) {
        appendRegular(QStringLiteral("- "), documentation);
        const QString markup = declaration->XMLString();
        // The kind is read from the declaration's markup. #IMPLIED outweighs the other two
        // keywords, and a declaration with none of the three, such as one that gives just a
        // default value, counts as optional because the attribute may be left out.
        const bool required = !markup.contains(QStringLiteral("#IMPLIED"))
                              && (markup.contains(QStringLiteral("#REQUIRED")) || markup.contains(QStringLiteral("#FIXED")));
        appendRegular(required ? QStringLiteral("required attribute ") : QStringLiteral("optional attribute "),
                      documentation);
        appendBold(declaration->name(), documentation);
        // At most one value is shown, and a required value goes before a default. An optional
        // attribute lang with no required value and the default en gives "- optional attribute
        // lang with default value en"; an empty default is not mentioned.
        if (const QString value = declaration->requiredValue(); !value.isEmpty()) {
            appendRegular(QStringLiteral(" with required value "), documentation);
            appendBold(value, documentation);
        } else if (const QString value = declaration->defaultValue(); !value.isEmpty()) {
            appendRegular(QStringLiteral(" with default value "), documentation);
            appendBold(value, documentation);
        }
        appendRegular(QStringLiteral("\n"), documentation);
    }
    return documentation;
}

// Attributes written in one ATTLIST are sibling nodes with the same source range, so equal ranges
// identify the list. With three siblings at location 40, length 60, a call on the third lists
// third, second, first, and a call on the first lists only that one. A null declaration gives an
// empty text.
AttributedString QVXMLSpecificationDTD::attributeListDocumentationForAttributeListDeclarationNode(
    const QVXMLRef<QVXMLDTDNode>& declaration)
{
    DeclarationList sameList;
    const platform::Range range = declaration ? declaration->range() : platform::Range{platform::NotFound, 0};
    // A declaration without a source position is not walked at all, not even for itself. Nodes
    // lacking a position could otherwise compare equal and be taken for one list.
    for (QVXMLNodePtr node = declaration; node && range.location != platform::NotFound; node = node->previousNode()) {
        const platform::Range nodeRange = node->range();
        auto asDeclaration = QVXMLNodeAs<QVXMLDTDNode>(node);
        // The walk ends at the first sibling that is another type of node or has another range, so
        // it relies on the nodes of one list being adjacent.
        if (!asDeclaration || nodeRange.location != range.location || nodeRange.length != range.length)
            break;
        sameList.push_back(std::move(asDeclaration));
    }
    return attributeListDocumentationForAttributeListDeclarations(sameList);
}

std::optional<AttributedString> QVXMLSpecificationDTD::documentationForAttributeDeclarationWaitCompletion(
    const QVXMLNodePtr& node, bool, const DocumentationCompletion&)
{
    const auto declaration = QVXMLNodeAs<QVXMLDTDNode>(node);
    if (!declaration || declaration->kind() != QVXMLNodeKind::AttributeDeclaration)
        return std::nullopt;
    // The DTD is taken from the declaration's own parent, not from the root document. If the
    // parent is no DTD, just the "Declared in" line is dropped and the rest is still built.
    const auto DTD = QVXMLNodeAs<QVXMLDTD>(declaration->parent());
    AttributedString documentation;
    appendRegular(QStringLiteral("Attribute list declaration for "), documentation);
    appendBold(declaration->elementName(), documentation);
    appendRegular(QStringLiteral(" elements"), documentation);
    appendDeclaredIn(documentation, DTD, "quorvel://attribute", declaration->XPath());
    appendRegular(QStringLiteral("\n\n"), documentation);
    appendRegular(QStringLiteral("Attributes declared in this attribute list declaration are:\n"), documentation);
    documentation.append(attributeListDocumentationForAttributeListDeclarationNode(declaration));
    appendRegular(QStringLiteral("\n\n"), documentation);
    appendDeclaration(documentation, *declaration);
    return documentation;
}

// Works from names instead of nodes, so that attributes in a document and completion items share
// it. The element name is part of the lookup because two elements may declare the same attribute
// differently. A missing declaration is answered with a text, never with an empty result.
AttributedString QVXMLSpecificationDTD::documentationForAttributeNamedForElementNamedXPathDTD(
    const QString& attributeName, const QString& elementName, const QString& XPath, const QVXMLRef<QVXMLDTD>& DTD)
{
    const QVXMLRef<QVXMLDTDNode> declaration =
        DTD ? DTD->attributeDeclarationForNameElementName(attributeName, elementName) : nullptr;
    AttributedString documentation;
    appendRegular(QStringLiteral("Attribute "), documentation);
    appendBold(attributeName, documentation);
    appendRegular(QStringLiteral(" of element "), documentation);
    appendBold(elementName, documentation);
    appendDeclaredIn(documentation, DTD, "quorvel://attribute", XPath);
    appendRegular(QStringLiteral("\n\n"), documentation);
    // Everything after this block dereferences the declaration, so the missing case has to return
    // here.
    if (!declaration) {
        appendMissingDeclaration(documentation, DTD, QStringLiteral("No declaration could be found for this attribute."),
                                 QStringLiteral("The DTD for this attribute is still downloading."));
        return documentation;
    }
    appendBold(QStringLiteral("Attribute Value Enumerations:\n"), documentation);
    // No enumerations and an empty list of them are treated alike and get the same sentence.
    const QStringList enumerations = declaration->enumerations().value_or(QStringList());
    if (enumerations.isEmpty()) {
        appendRegular(QStringLiteral("No attribute value enumerations are declared for this attribute.\n"), documentation);
    } else {
        appendRegular(QStringLiteral("This attribute declares the following attribute value enumerations:\n"),
                      documentation);
        for (const QString& value : enumerations)
            appendRegular(QStringLiteral("- ") + value + u'\n', documentation);
    }
    appendRegular(QStringLiteral("\n"), documentation);
    appendDeclaration(documentation, *declaration);
    return documentation;
}

std::optional<AttributedString> QVXMLSpecificationDTD::documentationForAttributeWaitCompletion(
    const QVXMLNodePtr& attribute, bool, const DocumentationCompletion&)
{
    if (!attribute || attribute->kind() != QVXMLNodeKind::Attribute)
        return std::nullopt;
    const QVXMLNodePtr element = attribute->parent();
    // An attribute without a parent passes a null element name. The heading then ends after "of
    // element ", as null text is not appended.
    return documentationForAttributeNamedForElementNamedXPathDTD(attribute->name(), element ? element->name() : QString(),
                                                                 attribute->XPath(), DTDOfRootDocument(*attribute));
}

// The element declaration and the attribute declarations are looked up separately. An element that
// has an ATTLIST but no ELEMENT declaration still gets its attributes listed, followed by the
// message about the missing declaration.
AttributedString QVXMLSpecificationDTD::documentationForElementNamedXPathDTD(const QString& name, const QString& XPath,
                                                                             const QVXMLRef<QVXMLDTD>& DTD)
{
    const QVXMLRef<QVXMLDTDNode> declaration = DTD ? DTD->elementDeclarationForName(name) : nullptr;
    AttributedString documentation;
    appendRegular(QStringLiteral("Element "), documentation);
    appendBold(name, documentation);
    appendDeclaredIn(documentation, DTD, "quorvel://element", XPath);
    appendRegular(QStringLiteral("\n\n"), documentation);
    appendBold(QStringLiteral("Attributes\n"), documentation);
    // The completions helper is built only for a real DTD. A null DTD, no answer and an empty
    // answer all lead to the "No attributes" sentence.
    const DeclarationList attributes =
        DTD ? QVXMLDTDCompletions(DTD).attributeListDeclarationsForElementNamed(name).value_or(DeclarationList())
            : DeclarationList();
    if (attributes.empty()) {
        appendRegular(QStringLiteral("No attributes are declared for this element.\n"), documentation);
    } else {
        appendRegular(QStringLiteral("This element declares the following attributes:\n"), documentation);
        documentation.append(attributeListDocumentationForAttributeListDeclarations(attributes));
    }
    appendRegular(QStringLiteral("\n"), documentation);
    if (declaration)
        appendDeclaration(documentation, *declaration);
    else
        appendMissingDeclaration(documentation, DTD, QStringLiteral("No declaration could be found for this element."),
                                 QStringLiteral("The DTD for this element is still downloading."));
    return documentation;
}

// No value means that the node is not an element. An undeclared element still gets a documentation
// text that says so.
std::optional<AttributedString> QVXMLSpecificationDTD::documentationForElementWaitCompletion(
    const QVXMLNodePtr& element, bool, const DocumentationCompletion&)
{
    if (!element || element->kind() != QVXMLNodeKind::Element)
        return std::nullopt;
    return documentationForElementNamedXPathDTD(element->name(), element->XPath(), DTDOfRootDocument(*element));
}

std::optional<AttributedString> QVXMLSpecificationDTD::documentationForNodeWaitCompletion(
    const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion)
{
    // Only one step up is taken, and the parent then goes through the same switch as any other
    // node. A text node without a parent has no documentation.
    QVXMLNodePtr subject = node;
    if (subject && subject->kind() == QVXMLNodeKind::Text)
        subject = subject->parent();
    if (!subject)
        return std::nullopt;
    switch (subject->kind()) {
    case QVXMLNodeKind::Element:
        return documentationForElementWaitCompletion(subject, wait, completion);
    case QVXMLNodeKind::Attribute:
        return documentationForAttributeWaitCompletion(subject, wait, completion);
    case QVXMLNodeKind::AttributeDeclaration:
        return documentationForAttributeDeclarationWaitCompletion(subject, wait, completion);
    default:
        return std::nullopt;
    }
}

// The names and the DTD come from the completion itself, since there is no node whose root
// document could supply them. Items of other kinds have no documentation here.
std::optional<AttributedString> QVXMLSpecificationDTD::documentationForCompletion(const QVXMLCompletion& completion)
{
    switch (completion.nodeKind()) {
    case 2:
        return documentationForElementNamedXPathDTD(completion.name(), UnknownXPath, completion.DTD());
    case 3:
        return documentationForAttributeNamedForElementNamedXPathDTD(completion.name(), completion.elementName(),
                                                                     UnknownXPath, completion.DTD());
    default:
        return std::nullopt;
    }
}
