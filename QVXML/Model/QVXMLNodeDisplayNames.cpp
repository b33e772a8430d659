// QVXMLNode: names, XPath names, values and display names as attributed strings in the
// markup colours, for the outline, the header and the XPath field.
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLAbstractElement.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/Colour.h"

using platform::AttributedString;
using platform::XMLNodeKind;
using Markup = platform::TextAttributes;  // a markup dictionary of the constants

namespace {

// Lays the name paragraph style and the font (when there is one) over the whole text.
AttributedString finished(AttributedString text, const std::optional<platform::Font>& font)
{
    // The range is taken from the finished length, so this must run after the pieces have been
    // appended; text added later would lack the paragraph style and the font.
    const platform::Range all{0, text.length()};
    text.addAttribute(platform::ParagraphStyleAttributeName, QVariant::fromValue(QVXMLNode::nameParagraphStyle()), all);
    if (font)
        text.addAttribute(platform::FontAttributeName, QVariant::fromValue(*font), all);
    return text;
}

// A null string means there is nothing to show and gives no result, while an empty string that is
// not null still gives an empty attributed string. Callers rely on this to tell a missing name or
// value from a blank one.
std::optional<AttributedString> styled(const QString& text, const Markup& markup,
                                       const std::optional<platform::Font>& font)
{
    if (text.isNull())
        return std::nullopt;
    return finished(AttributedString(text, markup), font);
}

void append(AttributedString& text, const QString& piece, const Markup& markup)
{
    text.append(AttributedString(piece, markup));
}

// The last step of an XPath: the part after its last slash ("/" for the root).
QString lastStep(const QString& xpath)
{
    QString path = xpath;
    // Trailing slashes go first, or the part after the last slash would be empty. The size test
    // keeps a lone "/" from being chopped to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    // "/a/b[2]/" has become "/a/b[2]" here, and its last slash at index 2 gives "b[2]". A path
    // without a slash gives lastIndexOf -1, so mid(0) returns it whole.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Line feeds shown as the return symbol between spaces.
QString withReturnSymbols(const QString& text)
{
    // QString::replace works in place, hence the copy. One line feed grows into three characters,
    // which count towards the display limit applied later.
    return QString(text).replace(QLatin1Char('\n'), QStringLiteral(" \u23CE "));
}

// Having no parent is the whole test: an attribute outside an element is coloured like the
// processing instruction whose data it stands for.
bool isPseudoAttribute(const QVXMLNode& node)
{
    return node.kind() == XMLNodeKind::Attribute && !node.parentNode();
}

// The markup of a node's name (and, with `forValue`, of its value).
Markup markupOf(const QVXMLNode& node, bool forValue)
{
    // `forValue` makes a difference just for namespaces and for attributes with a parent; the
    // remaining kinds use one colour for name and value. The default takes in the DTD and the
    // declarations.
    switch (node.kind()) {
    case XMLNodeKind::Element: return QVXMLConstants::elementMarkupDictionary();
    case XMLNodeKind::Attribute:
        if (isPseudoAttribute(node))
            return QVXMLConstants::processingInstructionMarkupDictionary();
        return forValue ? QVXMLConstants::attributeValueMarkupDictionary() : QVXMLConstants::attributeNameMarkupDictionary();
    case XMLNodeKind::Namespace:
        return forValue ? QVXMLConstants::namespaceValueMarkupDictionary() : QVXMLConstants::namespaceNameMarkupDictionary();
    case XMLNodeKind::ProcessingInstruction: return QVXMLConstants::processingInstructionMarkupDictionary();
    case XMLNodeKind::Comment: return QVXMLConstants::commentMarkupDictionary();
    case XMLNodeKind::Text: return QVXMLConstants::textMarkupDictionary();
    default: return QVXMLConstants::directiveMarkupDictionary();
    }
}

// For these kinds displayName reads the string value in place of the name, and
// attributedNameUsingFont answers nothing. A processing instruction is not among them, since its
// target serves as its name.
bool hasNoName(XMLNodeKind kind)
{
    return kind == XMLNodeKind::Invalid || kind == XMLNodeKind::Document || kind == XMLNodeKind::Comment ||
           kind == XMLNodeKind::Text;
}

// Cuts the text to `maximum` characters (not inside a surrogate pair) followed by "...".
void truncate(AttributedString& text, quint64 maximum)
{
    // NotFound stands for "no limit". The dots come on top of the limit: with a maximum of 100, a
    // text of 250 characters keeps 100 and ends up 103 long.
    if (maximum == platform::NotFound || text.length() <= maximum)
        return;
    quint64 cut = maximum;
    // If the last kept unit is the first half of a surrogate pair, the cut moves back by one, from
    // 100 to 99, so that no half character is left. The test for 0 guards the index cut - 1.
    if (cut > 0 && text.string().at(static_cast<qsizetype>(cut - 1)).isHighSurrogate())
        --cut;
    text.replaceCharacters(platform::Range{cut, text.length() - cut}, QStringLiteral("..."));
}

}  // namespace

// Changes a local copy of the default style. Truncating at the tail keeps a long name on one line,
// ending in an ellipsis, where the default would wrap it.
platform::ParagraphStyle QVXMLNode::nameParagraphStyle()
{
    platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
    style.lineBreakMode = platform::ParagraphStyle::LineBreakMode::TruncatingTail;
    return style;
}

// Stricter than `styled`: an empty text gives no result here, even if it is not null.
std::optional<AttributedString> QVXMLNode::directiveString(const QString& text, const std::optional<platform::Font>& font)
{
    if (text.isEmpty())
        return std::nullopt;
    return styled(text, QVXMLConstants::directiveMarkupDictionary(), font);
}

// Nameless kinds are turned away before the name is asked for; a null name of another kind also
// ends as no result, through `styled`.
std::optional<AttributedString> QVXMLNode::attributedNameUsingFont(const std::optional<platform::Font>& font) const
{
    if (hasNoName(kind()))
        return std::nullopt;
    return styled(name(), markupOf(*this, false), font);
}

std::optional<AttributedString> QVXMLNode::attributedNameUsingUIFont() const
{
    return attributedNameUsingFont(QVXMLConstants::UIFont());
}

std::optional<AttributedString> QVXMLNode::attributedName() const
{
    return attributedNameUsingFont(QVXMLConstants::outlineFont());
}

// Unlike attributedNameUsingFont, this accepts comments and text nodes: they have no name but do
// have a place in an XPath. The step is coloured as a name, so an attribute gets its name colour,
// not its value colour.
std::optional<AttributedString> QVXMLNode::attributedXPathNameUsingFont(const std::optional<platform::Font>& font) const
{
    const XMLNodeKind k = kind();
    if (k == XMLNodeKind::Invalid || k == XMLNodeKind::Document)
        return std::nullopt;
    return styled(lastStep(XPath()), markupOf(*this, false), font);
}

std::optional<AttributedString> QVXMLNode::attributedXPathNameUsingUIFont() const
{
    return attributedXPathNameUsingFont(QVXMLConstants::UIFont());
}

std::optional<AttributedString> QVXMLNode::attributedXPathName() const
{
    return attributedXPathNameUsingFont(QVXMLConstants::outlineFont());
}

// Elements, documents, the DTD and notation declarations have no value here and fall to the
// default. The three declaration kinds listed show their whole markup as their value.
std::optional<AttributedString> QVXMLNode::attributedValueUsingFont(const std::optional<platform::Font>& font) const
{
    switch (kind()) {
    case XMLNodeKind::Attribute:
    case XMLNodeKind::Namespace:
    case XMLNodeKind::ProcessingInstruction:
    case XMLNodeKind::Comment:
    case XMLNodeKind::Text:
        return styled(stringValue(), markupOf(*this, true), font);
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
        return styled(XMLString(), markupOf(*this, true), font);
    default:
        return std::nullopt;
    }
}

std::optional<AttributedString> QVXMLNode::attributedValueUsingUIFont() const
{
    return attributedValueUsingFont(QVXMLConstants::UIFont());
}

std::optional<AttributedString> QVXMLNode::attributedValue() const
{
    return attributedValueUsingFont(QVXMLConstants::outlineFont());
}

// Builds the text piece by piece, each piece with its own markup, then lays font and paragraph
// style over the whole and cuts it to the limit. Attributes, namespaces and invalid nodes leave
// through the default with no result.
std::optional<AttributedString> QVXMLNode::displayName() const
{
    const XMLNodeKind k = kind();
    // Holds the content for kinds without a name and the name for the others, so `t` means the
    // text in the comment case but the target in the processing instruction case.
    const QString t = hasNoName(k) ? stringValue() : name();
    AttributedString text;
    switch (k) {
    case XMLNodeKind::Document:
        append(text, QStringLiteral("Document"), QVXMLConstants::directiveMarkupDictionary());
        break;
    case XMLNodeKind::Element: {
        const Markup element = QVXMLConstants::elementMarkupDictionary();
        append(text, QLatin1Char('<') + t, element);
        // Gives null when the node is not a QVXMLAbstractElement; the tag is then shown as its
        // bare name, without namespaces or attributes.
        const auto* owner = QVXMLNodeAs<QVXMLAbstractElement>(this);
        if (const QVXMLNodeList* namespaces = owner ? owner->namespacesInternalAPI() : nullptr) {
            // Namespaces come before attributes whatever their order in the text, as in <a
            // xmlns:p="u" k="v">. Values are put between the quotes as they are, without escaping.
            for (const QVXMLNodePtr& n : *namespaces) {
                const QString prefix = n->name();
                // An empty prefix is the default namespace, which is written without the colon.
                append(text, prefix.isEmpty() ? QStringLiteral(" xmlns=") : QStringLiteral(" xmlns:%1=").arg(prefix),
                       QVXMLConstants::namespaceNameMarkupDictionary());
                append(text, QLatin1Char('"') + n->stringValue() + QLatin1Char('"'),
                       QVXMLConstants::namespaceValueMarkupDictionary());
            }
        }
        if (const QVXMLNodeList* attributes = owner ? owner->attributesInternalAPI() : nullptr) {
            for (const QVXMLNodePtr& a : *attributes) {
                append(text, QStringLiteral(" %1=").arg(a->name()), QVXMLConstants::attributeNameMarkupDictionary());
                append(text, QLatin1Char('"') + a->stringValue() + QLatin1Char('"'),
                       QVXMLConstants::attributeValueMarkupDictionary());
            }
        }
        append(text, QStringLiteral(">"), element);
        break;
    }
    case XMLNodeKind::ProcessingInstruction:
        // The two-argument form of arg fills both places in one pass. With two chained calls, a
        // "%2" inside the target would be taken for a placeholder.
        append(text, QStringLiteral("<?%1 %2?>").arg(t, stringValue()),
               QVXMLConstants::processingInstructionMarkupDictionary());
        break;
    case XMLNodeKind::Comment:
        append(text, QStringLiteral("<!-- %1 -->").arg(withReturnSymbols(t).trimmed()),
               QVXMLConstants::commentMarkupDictionary());
        break;
    case XMLNodeKind::Text: {
        const QString shown = withReturnSymbols(t);
        // Outer spaces stay only where the node preserves them. A text of nothing but spaces is
        // otherwise shown as an empty string, which still counts as a result.
        append(text, preservesSpaces() ? shown : shown.trimmed(), QVXMLConstants::textMarkupDictionary());
        break;
    }
    case XMLNodeKind::DTD:
        append(text, QStringLiteral("<!DOCTYPE %1>").arg(t), QVXMLConstants::directiveMarkupDictionary());
        break;
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        append(text, XMLString(), QVXMLConstants::directiveMarkupDictionary());
        break;
    default:
        return std::nullopt;
    }
    // Cutting comes last, so the limit counts what is really shown, with brackets, quotes and
    // return symbols.
    text = finished(std::move(text), QVXMLConstants::outlineFont());
    truncate(text, displayNameMaxLength(true));
    return text;
}

quint64 QVXMLNode::displayNameMaxLength(bool useCached) const
{
    // A preference of 0 means none is set; a value above 0 overrides the document's own limit for
    // nodes of any kind.
    if (const quint64 preference = QVXMLConstants::nodeDisplayNameMaxLength())
        return preference;
    // Must come before the question to the document below: for this kind rootDocumentPointer
    // answers the node itself.
    if (kind() == XMLNodeKind::Document)
        return 100;
    if (const QVXMLDocument* document = rootDocumentPointer())
        return document->displayNameMaxLength(useCached);
    // A node outside a document has no limit, and `truncate` leaves its text whole.
    return platform::NotFound;
}

// The markup code does the whole job; the font, paragraph style and length limit of displayName
// are not applied on top.
std::optional<AttributedString> QVXMLNode::attributedXMLString() const
{
    return QVXML::markedUpXMLStringForNode(*this);
}
