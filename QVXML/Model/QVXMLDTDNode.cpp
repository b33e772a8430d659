/*
 * Builds declaration nodes from text, from a kind or from an existing platform node, and answers
 * the details of the element and attribute declarations they wrap. The factories return null when
 * no suitable platform declaration can be had. The document pointer is shared between threads
 * through an atomic. Each styled name goes through its UsingFont form to directiveString; the
 * other two forms only choose the UI font or the outline font.
 */
#include "QVXML/Model/QVXMLDTDNode.h"

#include "QVXML/QVXMLConstants.h"
#include "platform/xml/XMLDTDNode.h"

#include <QRegularExpression>

namespace {

// Compares by number: 9 to 12 pass, 8 and 13 do not. The test relies on the four declaration kinds
// staying adjacent in the platform's enumeration.
bool isDeclarationKind(platform::XMLNodeKind kind)
{
    const auto k = static_cast<quint64>(kind);
    return k >= 9 && k <= 12;
}

}  // namespace

QVXMLDTDNode::~QVXMLDTDNode() = default;

QVXMLRef<QVXMLDTDNode> QVXMLDTDNode::DTDNodeWithXMLString(const QString& text)
{
    auto declaration = platform::XMLDTDNode::DTDNodeWithXMLString(text);
    if (!declaration)
        return nullptr;
    if (declaration->name().isEmpty()) {
        // The second word of the declaration ("%" for a parameter entity) names it.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Empty parts are skipped, so blanks before the declaration do not shift the count. A text
        // of one word leaves the name empty.
        const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
        if (words.size() > 1)
            declaration->setName(words[1]);
    }
    return QVXMLMakeNode<QVXMLDTDNode>(platform::XMLRef<platform::XMLNode>(declaration));
}

QVXMLRef<QVXMLDTDNode> QVXMLDTDNode::DTDNodeWithKind(QVXMLNodeKind kind)
{
    if (!isDeclarationKind(kind))
        return nullptr;
    auto declaration = platform::XMLNode::nodeWithKindOptions(kind);
    return declaration ? QVXMLMakeNode<QVXMLDTDNode>(std::move(declaration)) : nullptr;
}

QVXMLRef<QVXMLDTDNode> QVXMLDTDNode::DTDNodeWithNSXMLNode(platform::XMLRef<platform::XMLNode> declaration)
{
    if (!declaration || !declaration->asDTDNode())
        return nullptr;
    return QVXMLMakeNode<QVXMLDTDNode>(std::move(declaration));
}

QVXMLDocument* QVXMLDTDNode::rootDocumentPointer() const
{
    // Acquire pairs with the release in setRootDocument: a thread that sees the pointer also sees
    // what was written to the document before it was stored. The pointer keeps nothing alive; the
    // document clears it in its destructor.
    return m_rootDocument.load(std::memory_order_acquire);
}

void QVXMLDTDNode::setRootDocument(QVXMLDocument* document)
{
    m_rootDocument.store(document, std::memory_order_release);
}

QString QVXMLDTDNode::requiredValue() const
{
    return XMLString().contains(QLatin1String("#REQUIRED")) ? stringValue() : QString();
}

std::optional<QStringList> QVXMLDTDNode::enumerations() const
{
    // A node that wraps no platform declaration answers none.
    return NSXMLDTDNode() ? NSXMLDTDNode()->enumerations() : std::nullopt;
}

std::optional<platform::AttributedString> QVXMLDTDNode::attributedElementNameUsingFont(
    const std::optional<platform::Font>& font) const
{
    return directiveString(elementName(), font);
}

std::optional<platform::AttributedString> QVXMLDTDNode::attributedElementNameUsingUIFont() const
{
    return attributedElementNameUsingFont(QVXMLConstants::UIFont());
}

std::optional<platform::AttributedString> QVXMLDTDNode::attributedElementName() const
{
    return attributedElementNameUsingFont(QVXMLConstants::outlineFont());
}

std::optional<platform::AttributedString> QVXMLDTDNode::attributedAttributeNameUsingFont(
    const std::optional<platform::Font>& font) const
{
    return directiveString(attributeName(), font);
}

std::optional<platform::AttributedString> QVXMLDTDNode::attributedAttributeNameUsingUIFont() const
{
    return attributedAttributeNameUsingFont(QVXMLConstants::UIFont());
}

std::optional<platform::AttributedString> QVXMLDTDNode::attributedAttributeName() const
{
    return attributedAttributeNameUsingFont(QVXMLConstants::outlineFont());
}
