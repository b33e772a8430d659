/*
 * Turns XML nodes and plain strings into attributed text for titles and insertable templates. The
 * public builders assemble text from pieces, each with the markup of its role (element, attribute
 * or namespace name, value), and pass the result to finishedTemplate, which adds the attributes
 * that span the whole text. Builders given a node for a template also attach that node to the
 * text, while the title builders leave it out. Missing input gives no result instead of empty
 * text. templateForElement stands apart: it returns a plain string without markup.
 */
#include "QVXML/Completion/QVXMLTemplate.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/ParagraphStyle.h"

using platform::AttributedString;
using platform::TextAttributes;

namespace {

using TemplateText = std::optional<AttributedString>;

// Each piece becomes its own attributed run, so a name and its value can carry different markup
// within one text.
void appendTemplatePiece(AttributedString& text, const QString& piece, const TextAttributes& markup)
{
    text.append(AttributedString(piece, markup));
}

// The tail-truncating paragraph style and the outline font over the whole text; with a node,
// the "XML" attribute too, owning the node (no link: the template's node belongs to no document).
AttributedString finishedTemplate(AttributedString text, const QVXMLNodePtr& node = nullptr)
{
    // The range is taken from the finished text, so this has to run after the last piece is
    // appended; anything added later would lack the paragraph style, the font and the node.
    const platform::Range all{0, text.length()};
    platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
    style.lineBreakMode = platform::ParagraphStyle::LineBreakMode::TruncatingTail;
    text.addAttribute(platform::ParagraphStyleAttributeName, QVariant::fromValue(style), all);
    if (const std::optional<platform::Font> font = QVXMLConstants::outlineFont())
        text.addAttribute(platform::FontAttributeName, QVariant::fromValue(*font), all);
    if (node)
        text.addAttribute(QVXMLNodeAttributeName,
                          QVariant::fromValue(QVXMLStringAttribute::stringAttributeWithNodeLink(
                              node, QVXMLStringAttributeLink())),
                          all);
    return text;
}

// Line feeds become the return symbol first, so that only other white space is trimmed.
QString titleValue(const QVXMLNode& node)
{
    QString value = node.stringValue();
    // A value of "  a", a line feed and "b " becomes "a⏎b": the symbol survives the trim, so even
    // a leading or trailing line break stays visible in a one-line title.
    value.replace(u'\n', QChar(0x23CE));
    return value.trimmed();
}

// `format` is Latin-1 text with one %1 for the node's value. The value goes in with a single arg()
// call, so a "%1" inside the value itself is not replaced again.
TemplateText titleFor(const QVXMLNodePtr& node, const char* format, const TextAttributes& markup)
{
    if (!node)
        return std::nullopt;
    return finishedTemplate(AttributedString(QString::fromLatin1(format).arg(titleValue(*node)), markup));
}

TemplateText stringTitle(const QString& string, const TextAttributes& markup)
{
    // Only a null string means no title; an empty but non-null string still yields an attributed
    // string of length 0.
    if (string.isNull())
        return std::nullopt;
    return finishedTemplate(AttributedString(string, markup));
}

// False for null and for nodes that are not elements, so callers fall back to a separate closing
// tag for them.
bool isSelfClosingElement(const QVXMLNodePtr& node)
{
    const auto* element = QVXMLNodeAs<QVXMLElement>(node.get());
    return element && element->isSelfClosing();
}

// The quotes are written even when the value is left out, which gives "" as an empty place to fill
// in.
QString quotedTemplateValue(const QString& value, bool includeValue)
{
    return u'"' + (includeValue ? value : QString()) + u'"';
}

void appendNamespaceDeclarations(AttributedString& text, const QVXMLElement& element, bool includeValues)
{
    const TextAttributes nameMarkup = QVXMLConstants::namespaceNameMarkupDictionary();
    const TextAttributes valueMarkup = QVXMLConstants::namespaceValueMarkupDictionary();
    // value_or returns the array by value, so the loop keeps it alive; an element without a list
    // is treated as having no declarations.
    for (const QVXMLNodePtr& declaration : element.namespaces().value_or(QVXMLNodeArray())) {
        const QString prefix = declaration->name();
        // A declaration's name is its prefix. An empty one is the default namespace and gives
        // xmlns=, while "p" gives xmlns:p=. The leading space belongs to the name's run.
        appendTemplatePiece(text, prefix.isEmpty() ? QStringLiteral(" xmlns=") : QStringLiteral(" xmlns:%1=").arg(prefix),
                            nameMarkup);
        appendTemplatePiece(text, quotedTemplateValue(declaration->stringValue(), includeValues), valueMarkup);
    }
}

void appendAttributes(AttributedString& text, const QVXMLNode& element, bool includeValues)
{
    const TextAttributes nameMarkup = QVXMLConstants::attributeNameMarkupDictionary();
    const TextAttributes valueMarkup = QVXMLConstants::attributeValueMarkupDictionary();
    for (const QVXMLNodePtr& attribute : element.attributes().value_or(QVXMLNodeArray())) {
        appendTemplatePiece(text, u' ' + attribute->name() + u'=', nameMarkup);
        appendTemplatePiece(text, quotedTemplateValue(attribute->stringValue(), includeValues), valueMarkup);
    }
}

}  // namespace

TemplateText QVXMLTemplate::attributedStringForCDATA(const QVXMLNodePtr& node)
{
    return titleFor(node, "<![CDATA[%1]]>", QVXMLConstants::directiveMarkupDictionary());
}

TemplateText QVXMLTemplate::attributedStringForComment(const QVXMLNodePtr& node)
{
    return titleFor(node, "<!-- %1 -->", QVXMLConstants::commentMarkupDictionary());
}

TemplateText QVXMLTemplate::attributedStringForAttributeValue(const QString& string)
{
    return stringTitle(string, QVXMLConstants::attributeValueMarkupDictionary());
}

TemplateText QVXMLTemplate::attributedStringForText(const QString& string)
{
    return stringTitle(string, QVXMLConstants::textMarkupDictionary());
}

// Bare tag content without angle brackets, namespace declarations or values: an element "a" with
// attributes x and y gives a x="" y="". A null element gives a null string.
QString QVXMLTemplate::templateForElement(const QVXMLNodePtr& element)
{
    if (!element)
        return QString();
    QString text = element->name();
    for (const QVXMLNodePtr& attribute : element->attributes().value_or(QVXMLNodeArray()))
        text += QStringLiteral(" %1=\"\"").arg(attribute->name());
    return text;
}

TemplateText QVXMLTemplate::attributedNameForElementIncludeClosingTag(const QVXMLNodePtr& element,
                                                                      bool includeClosingTag)
{
    if (!element)
        return std::nullopt;
    const QString name = element->name();
    QString text;
    // Without the closing tag the self-closing state is not consulted, so a self-closing "b" also
    // gives <b>. With it, "b" gives <b/> or <b></b>.
    if (!includeClosingTag)
        text = QStringLiteral("<%1>").arg(name);
    else if (isSelfClosingElement(element))
        text = QStringLiteral("<%1/>").arg(name);
    else
        text = QStringLiteral("<%1></%1>").arg(name);
    return finishedTemplate(AttributedString(text, QVXMLConstants::elementMarkupDictionary()), element);
}

TemplateText QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
    const QVXMLNodePtr& element, bool includeAttributeValues, bool includeOpeningTagBrackets, bool includeClosingTag)
{
    if (!element)
        return std::nullopt;
    const TextAttributes elementMarkup = QVXMLConstants::elementMarkupDictionary();
    AttributedString text;
    appendTemplatePiece(text, (includeOpeningTagBrackets ? QStringLiteral("<") : QString()) + element->name(),
                        elementMarkup);
    // Declarations come before the attributes. A node that is not an element skips this step but
    // still goes through appendAttributes.
    if (const auto* asElement = QVXMLNodeAs<QVXMLElement>(element.get()))
        appendNamespaceDeclarations(text, *asElement, includeAttributeValues);
    appendAttributes(text, *element, includeAttributeValues);
    // The end depends on both flags. For "a" with attribute x and values left out, closing tag
    // without brackets gives a x=""></a>, or a x=""/> when self-closing; brackets alone give <a
    // x="">; neither leaves `end` empty and the text stops at a x="".
    QString end;
    if (includeClosingTag)
        end = isSelfClosingElement(element) ? QStringLiteral("/>") : QStringLiteral("></%1>").arg(element->name());
    else if (includeOpeningTagBrackets)
        end = QStringLiteral(">");
    appendTemplatePiece(text, end, elementMarkup);
    return finishedTemplate(std::move(text), element);
}

TemplateText QVXMLTemplate::attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(
    const QVXMLNodePtr& attribute, bool insertLeadingWhitespace, bool includeValue)
{
    if (!attribute)
        return std::nullopt;
    if (attribute->kind() != QVXMLNodeKind::Attribute)
        QVReportInternalError("attribute should be an an attribute node, was passed %@", attribute->description());
    AttributedString text;
    // The optional space is part of the name's run, so it takes the name markup and the value's
    // run starts at its opening quote.
    appendTemplatePiece(text, (insertLeadingWhitespace ? QStringLiteral(" ") : QString()) + attribute->name() + u'=',
                        QVXMLConstants::attributeNameMarkupDictionary());
    appendTemplatePiece(text, quotedTemplateValue(attribute->stringValue(), includeValue),
                        QVXMLConstants::attributeValueMarkupDictionary());
    return finishedTemplate(std::move(text), attribute);
}

TemplateText QVXMLTemplate::attributedTemplateForNamespaceInsertLeadingWhitespaceIncludeValue(
    const QVXMLNodePtr& aNamespace, bool insertLeadingWhitespace, bool includeValue)
{
    if (!aNamespace)
        return std::nullopt;
    if (aNamespace->kind() != QVXMLNodeKind::Namespace)
        QVReportInternalError("namespace should be an a namespace node, was passed %@", aNamespace->description());
    const QString lead = insertLeadingWhitespace ? QStringLiteral(" ") : QString();
    const QString prefix = aNamespace->name();
    // With the leading space, prefix "p" gives " xmlns:p=" and an empty prefix " xmlns=", the same
    // forms that appendNamespaceDeclarations writes inside an element's tag.
    const QString name = prefix.isEmpty() ? lead + QStringLiteral("xmlns=") : lead + QStringLiteral("xmlns:%1=").arg(prefix);
    AttributedString text;
    appendTemplatePiece(text, name, QVXMLConstants::namespaceNameMarkupDictionary());
    appendTemplatePiece(text, quotedTemplateValue(aNamespace->stringValue(), includeValue),
                        QVXMLConstants::namespaceValueMarkupDictionary());
    return finishedTemplate(std::move(text), aNamespace);
}
