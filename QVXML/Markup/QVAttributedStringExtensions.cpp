/*
 * Finds the XML node or element that belongs to a position in marked-up text, using the node
 * values that QVMarkedUpTextAccess reads from that text. nodeAt is the base lookup; the element
 * variants climb from its result to the nearest enclosing element. A position can mean a cursor
 * between characters or the character itself, and the two can differ right before markup. The
 * heuristic lookups instead search backwards for a tag bracket and work out from the tag ranges
 * which element is open there.
 */
#include "QVXML/Markup/QVAttributedStringExtensions.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVMarkedUpTextAccess.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParserConstants.h"

using platform::Range;
using platform::XMLNodeKind;

namespace {

using NodePtr = QVXMLRef<QVXMLNode>;
using ElementPtr = QVXMLRef<QVXMLElement>;

// Accepts null and gives null for any other kind, so callers can pass a parent() result unchecked.
ElementPtr asElement(const NodePtr& node)
{
    return node && node->kind() == XMLNodeKind::Element ? QVXMLNodeAs<QVXMLElement>(node) : nullptr;
}

// The node itself or its nearest ancestor that is an element.
ElementPtr enclosingElement(NodePtr node)
{
    // The climb ends with null when no ancestor is an element, and asElement passes that null on.
    while (node && node->kind() != XMLNodeKind::Element)
        node = node->parent();
    return asElement(node);
}

// Kinds that claim the character right before them (their "<", an attribute's blank).
bool claimsPrecedingCharacter(XMLNodeKind kind)
{
    // A kind not listed leaves the preceding character to the node before it, which
    // nodeForCharacterAt relies on.
    switch (kind) {
    case XMLNodeKind::Element:
    case XMLNodeKind::Attribute:
    case XMLNodeKind::ProcessingInstruction:
    case XMLNodeKind::Comment:
    case XMLNodeKind::DTD:
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        return true;
    default:
        return false;
    }
}

// Whether `index` lies in `range`, compared unsigned as the platform does (a range without a
// location holds nothing).
bool liesIn(quint64 index, Range range)
{
    // An index before the range wraps to a huge number and fails the test: 3 - 5 is far above any
    // real length. One comparison thus checks both ends.
    return index - range.location < range.length;
}

// The nearest index before `index` (at most the text's length) whose character is in
// `characters`; -1 when there is none.
template <class String>
qsizetype lastIndexBefore(const String& text, quint64 index, const QVXMLCharacterSet& characters)
{
    // The decrement in the condition makes the first character tested the one before the limit.
    // With index 9 in a text of 3 characters, i starts at 3 and tests 2, 1, 0; with index 0 the
    // loop body never runs.
    for (qsizetype i = static_cast<qsizetype>(std::min<quint64>(index, quint64(text.size()))); i-- > 0;) {
        if (characters.contains(text[i]))
            return i;
    }
    return -1;
}

constexpr QVXMLCharacterSet ClosingBracket{u">"};

}  // namespace

// Orders by characters alone, so texts that differ only in their attributes compare equal. The
// result is reduced to -1, 0 or 1.
template <class Text>
int QVAttributedStringExtensions::compare(const Text& text, const Text& other)
{
    const int order = text.string().compare(other.string());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

template <class Text>
NodePtr QVAttributedStringExtensions::nodeAt(const Text& text, quint64 index)
{
    // There is no character to read at or past the end, so the node still open there answers
    // instead; an empty text has none.
    if (index >= text.length())
        return text.isEmpty() ? nullptr : innermostIncompleteNode(text);
    return QVMarkedUpTextAccess::nodeValueNodeAt(text, index);
}

template <class Text>
ElementPtr QVAttributedStringExtensions::elementAt(const Text& text, quint64 index)
{
    return enclosingElement(nodeAt(text, index));
}

template <class Text>
NodePtr QVAttributedStringExtensions::nodeForCharacterAt(const Text& text, quint64 index)
{
    const NodePtr node = nodeAt(text, index);
    if (index >= text.length())
        return node;
    // At the last character this is the innermost incomplete node.
    const NodePtr next = nodeAt(text, index + 1);
    // In "a<b>", the lookup at the "<" can still give the node around "a", while the next index
    // gives element b. Since an element claims its "<", b is returned. If the next node is of a
    // kind that claims nothing, the first result stands.
    if (next == node)
        return node;
    return next && claimsPrecedingCharacter(next->kind()) ? next : node;
}

template <class Text>
ElementPtr QVAttributedStringExtensions::elementForCharacterAt(const Text& text, quint64 index)
{
    return enclosingElement(nodeForCharacterAt(text, index));
}

template <class Text>
NodePtr QVAttributedStringExtensions::nodeAtCursor(const Text& text, Range selection)
{
    // An empty selection is a cursor between two characters; otherwise the first selected
    // character decides and the rest of the selection is not looked at.
    return selection.length == 0 ? nodeAt(text, selection.location) : nodeForCharacterAt(text, selection.location);
}

template <class Text>
ElementPtr QVAttributedStringExtensions::elementAtCursor(const Text& text, Range selection)
{
    return selection.length == 0 ? elementAt(text, selection.location)
                                 : elementForCharacterAt(text, selection.location);
}

template <class Text>
NodePtr QVAttributedStringExtensions::innermostIncompleteNode(const Text& text)
{
    if (text.isEmpty())
        return nullptr;
    const std::shared_ptr<QVXMLStringAttribute> value = QVMarkedUpTextAccess::innermostValue(text);
    return value ? value->node() : nullptr;
}

template <class Text>
void QVAttributedStringExtensions::assertInnermostIncompleteNodeAttributeExists(const Text& text)
{
    // Text that is not empty must carry an innermost value, because without one nodeAt has no node
    // to give at the end of the text. The address identifies the storage in the report.
    if (!text.isEmpty() && !QVMarkedUpTextAccess::innermostValue(text))
        QVReportInternalError("%@", platform::format("The inner-most XML attribute has not been set for text storage %p!",
                                                     static_cast<const void*>(&text)));
}

template <class Text>
ElementPtr QVAttributedStringExtensions::elementUsingHeuristicsForTagBracketCharacterAt(const Text& text,
                                                                                       quint64 index)
{
    // An index past the end yields a null character, which is reported like any other character
    // that is not a bracket.
    const QChar character = index < text.length() ? text.string()[qsizetype(index)] : QChar();
    if (!QVXMLTagBracketCharacterSet.contains(character) || character.isNull())
        QVReportInternalError("%@", platform::format("character at location %lu expected to be a tag bracket (ie, "
                                                     "either a '<' or a '>'); found '%C'",
                                                     index, character));
    const NodePtr node = nodeAt(text, index);
    // The result is the element that is open just after the bracket. In "<a><b/></a>", the ">" at
    // 2 lies in a's opening tag and gives a; the one at 6 ends the self-closing b and gives its
    // parent a; the one at 10 lies in a's closing tag and gives a's parent, or null if that is not
    // an element.
    if (const ElementPtr element = asElement(node)) {
        if (liesIn(index, element->openingTagRange()))
            return element->isSelfClosing() ? asElement(element->parent()) : element;
        if (liesIn(index, element->closingTagRange()))
            return asElement(element->parent());
        return nullptr;
    }
    // For a node that is not an element, such as a comment, the containing element is the answer.
    return node ? asElement(node->parent()) : nullptr;
}

template <class Text>
ElementPtr QVAttributedStringExtensions::elementUsingHeuristicsAt(const Text& text, quint64 index)
{
    // Kept as the fallback for a "<" whose node is not an element. It is not used when no bracket
    // precedes the index: the result is then null.
    const ElementPtr element = elementAt(text, index);
    const qsizetype bracket = lastIndexBefore(text.string(), index, QVXMLTagBracketCharacterSet);
    if (bracket < 0)
        return nullptr;
    // A "<" as the last bracket means the index is inside a tag that has not ended yet, so the
    // node owning that "<" is wanted. After a ">" the index is past the tag, and the tag ranges
    // decide.
    if (text.string()[bracket] == u'<') {
        const ElementPtr opened = asElement(nodeForCharacterAt(text, quint64(bracket)));
        return opened ? opened : element;
    }
    return elementUsingHeuristicsForTagBracketCharacterAt(text, quint64(bracket));
}

template <class Text>
ElementPtr QVAttributedStringExtensions::elementForAutoCloseAt(const Text& text, quint64 index)
{
    // Skipping "<" ignores a tag still being typed. In "<a><b" at index 5, the search passes the
    // "<" at 3 and stops at the ">" at 2, giving a, whereas elementUsingHeuristicsAt would start
    // from the "<".
    const qsizetype bracket = lastIndexBefore(text.string(), index, ClosingBracket);
    return bracket < 0 ? nullptr : elementUsingHeuristicsForTagBracketCharacterAt(text, quint64(bracket));
}

// The kinds of marked-up text: fragments, a markup's result, a text view's storage.
#define QV_INSTANTIATE_LOOKUPS(Text)                                                                             \
    template int QVAttributedStringExtensions::compare(const Text&, const Text&);                                 \
    template NodePtr QVAttributedStringExtensions::nodeAt(const Text&, quint64);                                  \
    template ElementPtr QVAttributedStringExtensions::elementAt(const Text&, quint64);                            \
    template NodePtr QVAttributedStringExtensions::nodeForCharacterAt(const Text&, quint64);                      \
    template ElementPtr QVAttributedStringExtensions::elementForCharacterAt(const Text&, quint64);                \
    template NodePtr QVAttributedStringExtensions::nodeAtCursor(const Text&, Range);                              \
    template ElementPtr QVAttributedStringExtensions::elementAtCursor(const Text&, Range);                        \
    template NodePtr QVAttributedStringExtensions::innermostIncompleteNode(const Text&);                          \
    template void QVAttributedStringExtensions::assertInnermostIncompleteNodeAttributeExists(const Text&);        \
    template ElementPtr QVAttributedStringExtensions::elementUsingHeuristicsForTagBracketCharacterAt(const Text&, \
                                                                                                    quint64);    \
    template ElementPtr QVAttributedStringExtensions::elementUsingHeuristicsAt(const Text&, quint64);             \
    template ElementPtr QVAttributedStringExtensions::elementForAutoCloseAt(const Text&, quint64);

// The templates are defined in this source file, so other sources can link only against the text
// types instantiated here. A new text type needs its own line, and a new lookup an entry in the
// macro.
QV_INSTANTIATE_LOOKUPS(platform::AttributedString)
QV_INSTANTIATE_LOOKUPS(QVMarkedUpText)
QV_INSTANTIATE_LOOKUPS(platform::TextStorage)
