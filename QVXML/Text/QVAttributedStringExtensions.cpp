/*
 * Answers which node or element a position in a marked-up text belongs to. The node lookups read
 * an attribute at the index and take the node its value holds; the element lookups climb from that
 * node to the nearest element. The bracket heuristics first find a tag bracket before the index,
 * then compare it with the tag ranges of the element found there to choose between that element
 * and its parent. Nothing is kept between calls, so the answers are as current as the text's
 * attributes and the nodes' ranges.
 */
#include "QVXML/Text/QVAttributedStringExtensions.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "QVXML/Parser/QVParserConstants.h"

using platform::AttributedString;

namespace {

// Element, attribute, instruction, comment, DTD and declarations: not document, namespace
// or text.
bool isMarkup(const QVXMLNodePtr& node)
{
    switch (node->kind()) {
    case QVXMLNodeKind::Element:
    case QVXMLNodeKind::Attribute:
    case QVXMLNodeKind::ProcessingInstruction:
    case QVXMLNodeKind::Comment:
    case QVXMLNodeKind::DTD:
    case QVXMLNodeKind::EntityDeclaration:
    case QVXMLNodeKind::AttributeDeclaration:
    case QVXMLNodeKind::ElementDeclaration:
    case QVXMLNodeKind::NotationDeclaration: return true;
    default: return false;
    }
}

// The walk starts with the node itself, so an element answers itself; a null node, or a chain that
// ends without an element, gives null.
std::shared_ptr<QVXMLElement> enclosingElement(QVXMLNodePtr node)
{
    for (; node; node = node->parent()) {
        if (node->kind() == QVXMLNodeKind::Element)
            return std::dynamic_pointer_cast<QVXMLElement>(node);
    }
    return nullptr;
}

// Looks one step up and no further: a node directly under the document has no parent element and
// gives null.
std::shared_ptr<QVXMLElement> parentElement(const QVXMLNodePtr& node)
{
    const QVXMLNodePtr parent = node ? node->parent() : nullptr;
    return parent && parent->kind() == QVXMLNodeKind::Element ? std::dynamic_pointer_cast<QVXMLElement>(parent)
                                                              : nullptr;
}

// The last index before `index` whose character is in `set`, or -1.
qint64 lastIndexBefore(const QString& text, quint64 index, const QVXMLCharacterSet& set)
{
    // The character at the index itself is left out, and an index past the end is cut to the
    // length. In "<a>b" with index 4 the search starts at 3 ("b") and stops at 2 (">"); with index
    // 0 it starts at -1 and finds nothing.
    for (qint64 i = qMin<qint64>(qint64(index), text.size()) - 1; i >= 0; --i) {
        if (set.contains(text[i]))
            return i;
    }
    return -1;
}

}  // namespace

int QVAttributedStringExtensions::compare(const AttributedString& string, const AttributedString& other)
{
    const int order = string.string().compare(other.string());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QVXMLNodePtr QVAttributedStringExtensions::nodeOfAttribute(const AttributedString& string, const QString& name,
                                                           quint64 index)
{
    // A missing attribute, or a value of another type, converts to a null pointer, which is why
    // the pointer is tested before its node is asked for.
    const auto attribute = string.attributeAtIndex(name, index).value<std::shared_ptr<QVXMLStringAttribute>>();
    return attribute ? attribute->node() : nullptr;
}

QVXMLNodePtr QVAttributedStringExtensions::nodeAt(const AttributedString& string, quint64 index)
{
    if (index >= string.length())
        return innermostIncompleteNode(string);
    return nodeOfAttribute(string, QVXMLNodeAttributeName, index);
}

QVXMLNodePtr QVAttributedStringExtensions::nodeForCharacterAt(const AttributedString& string, quint64 index)
{
    const QVXMLNodePtr node = nodeAt(string, index);
    if (index >= string.length())
        return node;
    // For the last character this index equals the length, so the neighbour is then the innermost
    // incomplete node.
    const QVXMLNodePtr next = nodeAt(string, index + 1);
    if (next == node)
        return node;
    // In "<a>x<b/>" index 3 is the text "x" and index 4 belongs to b, which is markup, so b is
    // answered. If the next character belongs to text, the node at the index stays.
    return next && isMarkup(next) ? next : node;
}

std::shared_ptr<QVXMLElement> QVAttributedStringExtensions::elementAt(const AttributedString& string, quint64 index)
{
    return enclosingElement(nodeAt(string, index));
}

std::shared_ptr<QVXMLElement> QVAttributedStringExtensions::elementForCharacterAt(const AttributedString& string,
                                                                                  quint64 index)
{
    return enclosingElement(nodeForCharacterAt(string, index));
}

QVXMLNodePtr QVAttributedStringExtensions::nodeAtCursor(const AttributedString& string, platform::Range cursor)
{
    return cursor.length == 0 ? nodeAt(string, cursor.location) : nodeForCharacterAt(string, cursor.location);
}

std::shared_ptr<QVXMLElement> QVAttributedStringExtensions::elementAtCursor(const AttributedString& string,
                                                                           platform::Range cursor)
{
    return cursor.length == 0 ? elementAt(string, cursor.location) : elementForCharacterAt(string, cursor.location);
}

QVXMLNodePtr QVAttributedStringExtensions::innermostIncompleteNode(const AttributedString& string)
{
    // The attribute sits on the first character, so an empty text has nowhere to carry it, and
    // index 0 is the place to read.
    if (string.isEmpty())
        return nullptr;
    return nodeOfAttribute(string, QVXMLInnermostIncompleteNodeAttributeName, 0);
}

void QVAttributedStringExtensions::assertInnermostIncompleteNodeAttributeExists(const AttributedString& string)
{
    // Tests that the attribute is present, not that its value still holds a node.
    if (string.isEmpty() || string.attributeAtIndex(QVXMLInnermostIncompleteNodeAttributeName, 0).isValid())
        return;
    QVReportInternalError("The inner-most XML attribute has not been set for text storage %p!",
                          static_cast<const void*>(&string));
}

std::shared_ptr<QVXMLElement> QVAttributedStringExtensions::elementUsingHeuristicsForTagBracketCharacterAt(
    const AttributedString& string, quint64 index)
{
    // An index outside the text yields a null character instead of a read past the end; it then
    // goes through the same report as a wrong character.
    const QChar character = index < string.length() ? string.string()[qsizetype(index)] : QChar();
    if (!QVXMLTagBracketCharacterSet.contains(character))
        QVReportInternalError("character at location %lu expected to be a tag bracket (ie, either a '<' or a '>'); "
                              "found '%C'",
                              static_cast<unsigned long>(index), character);
    const QVXMLNodePtr node = nodeAt(string, index);
    if (node && node->kind() == QVXMLNodeKind::Element) {
        auto* element = static_cast<QVXMLNode*>(node.get());
        const platform::Range opening = element->openingTagRange();
        const platform::Range closing = element->closingTagRange();
        const auto* concrete = dynamic_cast<const QVXMLElement*>(element);
        // The subtraction is unsigned, so one comparison checks both ends of the range. With a tag
        // at location 5 and index 2 the difference wraps to a huge number and fails, and an empty
        // range contains no index.
        if (index - opening.location < opening.length) {
            // A self-closing element can't hold content, so it falls through to its parent below,
            // as a closing tag does.
            if (!(concrete && concrete->isSelfClosing()))
                return std::dynamic_pointer_cast<QVXMLElement>(node);
        } else if (!(index - closing.location < closing.length)) {
            // The bracket lies in neither tag of its element, so it says nothing about which
            // element is meant.
            return nullptr;
        }
    }
    // In "<a><b>x</b>" the ">" at 5 is in b's opening tag and has answered b above, while the ">"
    // at 10 is in b's closing tag and gets here, answering a.
    return parentElement(node);
}

std::shared_ptr<QVXMLElement> QVAttributedStringExtensions::elementUsingHeuristicsAt(const AttributedString& string,
                                                                                     quint64 index)
{
    // Looked up first as the fallback for the last step, where the bracket's node may not be an
    // element.
    const std::shared_ptr<QVXMLElement> element = elementAt(string, index);
    const qint64 bracket = lastIndexBefore(string.string(), index, QVXMLTagBracketCharacterSet);
    if (bracket < 0)
        return nullptr;
    // After a ">" the index is outside that tag, so the kind of tag decides whether its element or
    // the one around it applies.
    if (string.string()[bracket] == u'>')
        return elementUsingHeuristicsForTagBracketCharacterAt(string, quint64(bracket));
    // After a "<" the index is still inside the markup begun there. An element's tag answers that
    // element; a comment, for example, leaves the element found at the index.
    const QVXMLNodePtr node = nodeForCharacterAt(string, quint64(bracket));
    return node && node->kind() == QVXMLNodeKind::Element ? std::dynamic_pointer_cast<QVXMLElement>(node) : element;
}

std::shared_ptr<QVXMLElement> QVAttributedStringExtensions::elementForAutoCloseAt(const AttributedString& string,
                                                                                  quint64 index)
{
    // Unlike the search above, this one skips any "<", so an unfinished tag before the index
    // doesn't hide the last finished one.
    const qint64 bracket = string.string().lastIndexOf(u'>', qint64(qMin<quint64>(index, string.length())) - 1);
    // For index 0 the search position is -1, which Qt takes as the last character of the text. The
    // result may then be a bracket after the index, so it must be dropped here.
    if (index == 0 || bracket < 0)
        return nullptr;
    return elementUsingHeuristicsForTagBracketCharacterAt(string, quint64(bracket));
}
