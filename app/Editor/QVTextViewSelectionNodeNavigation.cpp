// QVTextView: finding names, values and nodes in the text, selecting them and moving the
// caret node by node, and the places where a new node of each kind may go.
//
// The markup ties a node's characters to it from the second character of its range on, so
// the node answered at a node's "<" is the enclosing one: the inclusive caret positions (one
// past a tag's start) and the backward walks rely on that.
#include "app/Editor/QVTextView.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Window/QVBeep.h"

using platform::NotFound;
using platform::Range;

namespace QVTextViewNodeNavigation {

// Answer of the range functions when there is nothing to point at. selectRange drops it, so
// selectValue and its like can pass a result straight on without a check.
constexpr Range NoRange{NotFound, 0};

// True for the kinds whose inclusive caret position lies one past their start. Text, documents,
// attributes and namespaces get false, so the caret goes to their very start.
bool isTagKind(QVXMLNodeKind kind)
{
    switch (kind) {
    case QVXMLNodeKind::Element:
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

bool isAttributeOrNamespace(const QVXMLNode* node)
{
    return node && (node->kind() == QVXMLNodeKind::Attribute || node->kind() == QVXMLNodeKind::Namespace);
}

// An attribute or namespace counts as its element.
QVXMLNodePtr elementForAttribute(QVXMLNodePtr node)
{
    // An attribute without a parent gives null, and a null node comes back as null, so callers
    // need just one null check afterwards.
    if (isAttributeOrNamespace(node.get()))
        return node->parent();
    return node;
}

}  // namespace QVTextViewNodeNavigation

namespace nodenav = QVTextViewNodeNavigation;

// --- Predicates -------------------------------------------------------------------------------

bool QVTextView::nodeIsElement(const QVXMLNode* node)
{
    return node && node->kind() == QVXMLNodeKind::Element;
}

bool QVTextView::nodeIsAttribute(const QVXMLNode* node)
{
    return node && node->kind() == QVXMLNodeKind::Attribute;
}

bool QVTextView::nodeIsNamespace(const QVXMLNode* node)
{
    return node && node->kind() == QVXMLNodeKind::Namespace;
}

bool QVTextView::nodeIsText(const QVXMLNode* node)
{
    return node && node->kind() == QVXMLNodeKind::Text;
}

// --- Name and value ranges ----------------------------------------------------------------------

Range QVTextView::rangeForElementNameIncludePrefixUseClosestTag(const QVXMLNode* element, bool includePrefix,
                                                                bool useClosestTag) const
{
    if (!nodeIsElement(element))
        return nodenav::NoRange;
    const Range range = element->range();
    if (range.isNotFound() || range.length == 0)
        return nodenav::NoRange;
    if (useClosestTag) {
        const Range closing = element->closingTagRange();
        if (!closing.isNotFound() && closing.length > 0)
            QVLog(QVLogLevelInformation, "complete me!");
    }
    // The range starts at the "<", hence the + 1. For "<svg:rect" at 10 the full name is {11, 8};
    // the local name also skips the prefix and its colon and is {15, 4}.
    if (includePrefix)
        return Range{range.location + 1, quint64(element->name().size())};
    // The colon is counted only when there is a prefix; without one, the local name starts right
    // after the "<".
    const quint64 prefix = quint64(element->prefix().size());
    return Range{range.location + 1 + (prefix > 0 ? prefix + 1 : 0), quint64(element->localName().size())};
}

// Unlike an element's range, an attribute's starts at the name itself, so nothing is added for a
// "<". For xlink:href at 20 the full name is {20, 10} and the local name {26, 4}.
Range QVTextView::rangeForAttributeNameIncludePrefix(const QVXMLNode* attribute, bool includePrefix) const
{
    if (!nodeIsAttribute(attribute))
        return nodenav::NoRange;
    const Range range = attribute->range();
    if (range.isNotFound())
        return nodenav::NoRange;
    if (includePrefix)
        return Range{range.location, quint64(attribute->name().size())};
    const quint64 prefix = quint64(attribute->prefix().size());
    return Range{range.location + (prefix > 0 ? prefix + 1 : 0), quint64(attribute->localName().size())};
}

Range QVTextView::rangeForNamespaceNameIncludePrefix(const QVXMLNode* aNamespace, bool includePrefix) const
{
    if (!nodeIsNamespace(aNamespace))
        return nodenav::NoRange;
    const Range range = aNamespace->range();
    if (range.isNotFound())
        return nodenav::NoRange;
    if (includePrefix)
        return Range{range.location, quint64(QStringLiteral("xmlns:%1").arg(aNamespace->name()).size())};
    // 6 is the length of "xmlns:". For xmlns:svg at 20 this gives {26, 3}, while the form with the
    // prefix gives {20, 9}.
    return Range{range.location + 6, quint64(aNamespace->localName().size())};
}

// Null and nodes of other kinds fall through to the attribute version, which answers NoRange for
// them.
Range QVTextView::rangeForAttributeOrNamespaceNameIncludePrefix(const QVXMLNode* node, bool includePrefix) const
{
    return nodeIsNamespace(node) ? rangeForNamespaceNameIncludePrefix(node, includePrefix)
                                 : rangeForAttributeNameIncludePrefix(node, includePrefix);
}

Range QVTextView::rangeForAttributeValue(const QVXMLNode* attribute) const
{
    return nodeIsAttribute(attribute) ? rangeForAttributeOrNamespaceValue(attribute) : nodenav::NoRange;
}

Range QVTextView::rangeForNamespaceValue(const QVXMLNode* aNamespace) const
{
    return nodeIsNamespace(aNamespace) ? rangeForAttributeOrNamespaceValue(aNamespace) : nodenav::NoRange;
}

// Finds the value by reading the characters in the text storage, so the result covers the value as
// it is written in the source, without its quotes.
Range QVTextView::rangeForAttributeOrNamespaceValue(const QVXMLNode* node) const
{
    if (!nodenav::isAttributeOrNamespace(node))
        return nodenav::NoRange;
    const Range range = node->range();
    // The end is compared with the storage before the substring is taken, so a range reaching past
    // the current text is refused rather than cut out.
    if (range.isNotFound() || range.length == 0 || range.end() > m_textStorage->length())
        return nodenav::NoRange;
    const QString text = m_textStorage->string().substring(range);
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return nodenav::NoRange;
    // The search begins at the "=" so that spaces before the quote are skipped, and it takes
    // whichever quote character comes first.
    qsizetype quote = equals;
    while (quote < text.size() && text.at(quote) != u'"' && text.at(quote) != u'\'')
        ++quote;
    // Everything between the quote and the node's last character (its closing quote).
    if (quote + 1 >= text.size())
        return nodenav::NoRange;
    // For id="ab" at 10 the range is {10, 7} and the quote is at offset 3, which gives {14, 2}. An
    // empty value gives length 0. The check above also keeps this unsigned subtraction from
    // wrapping when nothing follows the opening quote.
    return Range{range.location + quint64(quote) + 1, range.length - quint64(quote) - 2};
}

// Answers the editable inside of a node: the content of an element, the text between quotes or
// comment marks, or the whole range for kinds that have no separate inside. An empty range is a
// valid answer and means a caret position, unlike NoRange.
Range QVTextView::rangeForValue(const QVXMLNode* node) const
{
    if (!node)
        return nodenav::NoRange;
    const Range range = node->range();
    switch (node->kind()) {
    case QVXMLNodeKind::Element: {
        const quint64 count = node->childCount();
        // Several children are covered by one range from the start of the first to the end of the
        // last. The order check keeps the unsigned length from wrapping if the child ranges
        // disagree.
        if (count >= 2) {
            const Range first = node->childAtIndex(0)->range();
            const Range last = node->childAtIndex(count - 1)->range();
            if (first.isNotFound() || last.isNotFound() || last.end() < first.location)
                return nodenav::NoRange;
            return Range{first.location, last.end() - first.location};
        }
        if (count == 1) {
            const QVXMLNodePtr child = node->childAtIndex(0);
            // A single child element is answered whole, with its tags. Another single child is
            // answered by its own value, so for an element holding just one comment the result is
            // the inside of that comment.
            return nodeIsElement(child.get()) ? child->range() : rangeForValue(child.get());
        }
        if (node->asElement()->isSelfClosing())
            return nodenav::NoRange;
        const Range opening = node->openingTagRange();
        if (opening.isNotFound() || opening.length == 0)
            return nodenav::NoRange;
        // An element with no children but with a closing tag has an empty inside just after its
        // opening tag: for "<a></a>" at 0 this is {3, 0}.
        return Range{opening.end(), 0};
    }
    case QVXMLNodeKind::Attribute:
    case QVXMLNodeKind::Namespace: return rangeForAttributeOrNamespaceValue(node);
    case QVXMLNodeKind::Comment:
        // The 9 is 5 characters for "<!-- " plus 4 for " -->", so "<!-- hi -->" at 0 gives {5, 2}.
        if (range.isNotFound())
            return nodenav::NoRange;
        // Inside "<!-- " and " -->" as this view writes comments, or inside "<!--" and "-->".
        if (range.length >= 9)
            return Range{range.location + 5, range.length - 9};
        // Shorter comments get a caret position instead: in "<!-- -->" after the one space, in
        // "<!---->" between the two marks. Below 7 characters the marks can't both be there, and
        // the whole range is the answer.
        if (range.length == 8)
            return Range{range.location + 5, 0};
        if (range.length == 7)
            return Range{range.location + 4, 0};
        return range;
    case QVXMLNodeKind::Text:
        // 12 is the 9 characters of the CDATA opening plus the 3 of its end. "<![CDATA[ab]]>" at 0
        // gives {9, 2}; plain text keeps its whole range.
        if (!range.isNotFound() && range.length >= 12 && range.end() <= m_textStorage->length()) {
            const QString text = m_textStorage->string().substring(range);
            if (text.startsWith(QLatin1String("<![CDATA[")) && text.endsWith(QLatin1String("]]>")))
                return Range{range.location + 9, range.length - 12};
        }
        return range;
    default: return range;
    }
}

// Picks the range to complete from the node at the caret: the whole text node, the inside of the
// tag around the caret, or the attribute or its value. NoRange means there is nothing to complete.
Range QVTextView::rangeForUserCompletion() const
{
    const QVXMLNodePtr node = nodeAtCursor();
    const quint64 S = selectedRange().location;
    Range answer = nodenav::NoRange;
    if (node && S != NotFound) {
        if (node->kind() == QVXMLNodeKind::Text) {
            answer = node->range();
        } else if (node->kind() == QVXMLNodeKind::Element) {
            const platform::TextBuffer& text = m_textStorage->string();
            const qsizetype caret = qsizetype(std::min(S, text.length()));
            const qsizetype before = text.lastIndexOfAny(u"<>", caret);
            // The nearest bracket before the caret has to be a "<"; a ">" means the caret is in
            // content, not in a tag. For "<item>" at 0 with the caret at 3, the answer is {1, 4}.
            if (before >= 0 && text.at(before) == u'<') {
                const qsizetype after = text.indexOfAny(u">", caret, text.size());
                if (after >= 0)
                    answer = Range{quint64(before) + 1, quint64(std::max<qsizetype>(after - before - 1, 0))};
            }
        } else if (nodenav::isAttributeOrNamespace(node.get())) {
            const Range name = rangeForAttributeOrNamespaceNameIncludePrefix(node.get(), true);
            // This range is NoRange for a namespace, so a namespace is answered just while the
            // caret touches its name.
            const Range value = rangeForAttributeValue(node.get());
            // For id="ab" at 10, a caret from 10 to 12 gives the whole attribute {10, 7} and one
            // from 13 to 16 gives the value {14, 2}. The value test adds 1 to S so that the
            // position before the opening quote counts, without subtracting from an unsigned
            // location.
            if (!name.isNotFound() && S >= name.location && S <= name.end())
                answer = node->range();
            else if (!value.isNotFound() && S + 1 >= value.location && S <= value.end())
                answer = value;
        }
    }
    QVLog(QVLogLevelInformation, "returning range %@", platform::stringFromRange(answer));
    return answer;
}

// --- Selecting ----------------------------------------------------------------------------------

void QVTextView::selectRange(Range range)
{
    // Returning before any other call leaves the selection, the undo grouping and the scroll
    // position as they were.
    if (range.isNotFound())
        return;
    breakUndoCoalescing();
    setSelectedRange(range);
    ensureCursorVisible();
}

void QVTextView::selectRanges(const std::vector<Range>& ranges)
{
    std::vector<Range> found;
    for (const Range& range : ranges)
        if (!range.isNotFound())
            found.push_back(range);
    // If none of the ranges was found, the present selection stays instead of being replaced by an
    // empty list.
    if (found.empty())
        return;
    breakUndoCoalescing();
    setSelectedRanges(found);
    // The first range is the caret's: showing the caret shows it.
    ensureCursorVisible();
}

void QVTextView::selectElementNameUseClosestTag(const QVXMLNode* element, bool useClosestTag)
{
    const Range local = rangeForElementNameIncludePrefixUseClosestTag(element, false, useClosestTag);
    if (local.isNotFound())
        return;
    // Repeated calls alternate: the first selects the local name, the next the name with its
    // prefix, and then the local name again. Without a prefix both ranges are equal and the
    // selection stays put.
    selectRange(selectedRange() == local ? rangeForElementNameIncludePrefixUseClosestTag(element, true, false) : local);
}

void QVTextView::selectCurrentElementName()
{
    QVXMLNodePtr node = nodeAtCursor();
    // Climbs from an attribute, text or other inner node to the nearest enclosing element; if
    // there is none, nothing is selected.
    while (node && !nodeIsElement(node.get()))
        node = node->parent();
    if (node)
        selectElementNameUseClosestTag(node.get(), true);
}

void QVTextView::selectCurrentAttribute()
{
    const QVXMLNodePtr node = nodeAtCursor();
    if (nodeIsAttribute(node.get()))
        selectNodeEscalate(node.get(), false);
}

void QVTextView::selectValue(const QVXMLNode* node)
{
    selectRange(rangeForValue(node));
}

void QVTextView::selectAttributeOrNamespaceName(const QVXMLNode* node)
{
    const Range local = rangeForAttributeOrNamespaceNameIncludePrefix(node, false);
    if (local.isNotFound())
        return;
    // Alternates between the local and the full name in the same way as
    // selectElementNameUseClosestTag.
    selectRange(selectedRange() == local ? rangeForAttributeOrNamespaceNameIncludePrefix(node, true) : local);
}

void QVTextView::selectAttributeOrNamespaceValue(const QVXMLNode* node)
{
    selectRange(rangeForAttributeOrNamespaceValue(node));
}

void QVTextView::selectCurrentAttributeOrNamespaceName()
{
    const QVXMLNodePtr node = nodeAtCursor();
    if (nodenav::isAttributeOrNamespace(node.get()))
        selectAttributeOrNamespaceName(node.get());
}

void QVTextView::selectCurrentAttributeOrNamespaceValue()
{
    const QVXMLNodePtr node = nodeAtCursor();
    if (nodenav::isAttributeOrNamespace(node.get()))
        selectAttributeOrNamespaceValue(node.get());
}

void QVTextView::selectNodeEscalate(const QVXMLNode* node, bool escalate)
{
    if (!node)
        return;
    const Range range = node->range();
    // With escalate, asking again for a node that is already selected exactly selects its parent.
    // At the top, where there is no parent, the selection stays.
    if (escalate && !range.isNotFound() && selectedRange() == range) {
        if (const QVXMLNodePtr parent = node->parent())
            selectRange(parent->range());
        return;
    }
    selectRange(range);
}

void QVTextView::selectNodes(const std::vector<QVXMLRef<QVXMLNode>>& nodes)
{
    std::vector<Range> ranges;
    for (const auto& node : nodes)
        if (node && !node->range().isNotFound())
            ranges.push_back(node->range());
    selectRanges(ranges);
}

void QVTextView::selectCurrentNodeEscalate(bool escalate)
{
    if (const QVXMLNodePtr node = nodeAtCursor())
        selectNodeEscalate(node.get(), escalate);
}

void QVTextView::selectDocumentTypeDeclaration()
{
    // The start of the text is tried as well, because the caret may have no location or no node.
    // The first location that leads to a document ends the search, and if that document has no
    // DTD, selectNodeEscalate gets null and changes nothing.
    for (const quint64 location : {selectedRange().location, quint64(0)})
        if (const QVXMLNodePtr node = location == NotFound ? nullptr : nodeAt(location))
            if (const auto document = node->rootDocument()) {
                selectNodeEscalate(document->DTD().get(), false);
                return;
            }
}

// --- Going to nodes -------------------------------------------------------------------------------

void QVTextView::gotoNodeInclusive(const QVXMLNode* node, bool inclusive)
{
    if (!node || node->range().isNotFound())
        return;
    quint64 location = node->range().location;
    // At the "<" the node answered would be the enclosing one, so an inclusive move to a tag at 5
    // puts the caret at 6, where the tag itself is answered.
    if (inclusive && nodenav::isTagKind(node->kind()))
        ++location;
    breakUndoCoalescing();
    setSelectedRange(Range{std::min(location, m_textStorage->length()), 0});
    ensureCursorVisible();
}

void QVTextView::gotoStartOfCurrentNodeInclusive(bool inclusive)
{
    const QVXMLNodePtr node = nodenav::elementForAttribute(nodeAtCursor());
    gotoNodeInclusive(node.get(), inclusive);
}

void QVTextView::gotoEndOfCurrentNodeInclusive(bool inclusive)
{
    const QVXMLNodePtr node = nodenav::elementForAttribute(nodeAtCursor());
    if (!node || node->range().isNotFound())
        return;
    const Range range = node->range();
    // NotFound stands for a kind without an end rule; such a node is reported below and the caret
    // goes to the end of the text.
    quint64 location = NotFound;
    // Inclusive stops before the tag's last character, so the caret stays within the node: for {5,
    // 4} it goes to 8, otherwise to 9. The length test keeps an empty range from stepping back
    // before its start.
    if (nodenav::isTagKind(node->kind()))
        location = inclusive && range.length > 0 ? range.end() - 1 : range.end();
    else if (node->kind() == QVXMLNodeKind::Document || node->kind() == QVXMLNodeKind::Text)
        location = range.end();
    if (location == NotFound) {
        QVReportInternalError("newLocation == NSNotFound");
        location = m_textStorage->length();
    }
    breakUndoCoalescing();
    setSelectedRange(Range{std::min(location, m_textStorage->length()), 0});
    ensureCursorVisible();
}

// Since an attribute counts as its element, a caret in an attribute goes to the parent of that
// element, not to the element.
void QVTextView::gotoParentNode()
{
    const QVXMLNodePtr node = nodenav::elementForAttribute(nodeAtCursor());
    if (const QVXMLNodePtr parent = node ? node->parent() : nullptr)
        gotoNode(parent.get());
}

void QVTextView::gotoNextNodeIgnoreError(bool ignoreError)
{
    const quint64 S = selectedRange().location;
    if (S == NotFound) {
        if (!ignoreError)
            qvBeep();
        return;
    }
    QVXMLNodePtr node = nodenav::elementForAttribute(nodeAt(S));
    // Walks forwards past nodes that start before the caret; one starting exactly at the caret is
    // accepted. In "<a><b/></a>" with the caret at 1, a starts at 0 and is passed, and b at 3 is
    // taken.
    while (node && !node->range().isNotFound() && node->range().location < S)
        node = node->nextNode();
    if (!node || node->range().isNotFound()) {
        if (!ignoreError)
            qvBeep();
        return;
    }
    gotoNode(node.get());
}

void QVTextView::gotoPreviousNode()
{
    const quint64 S = selectedRange().location;
    if (S == NotFound) {
        qvBeep();
        return;
    }
    // Steps forwards first, silently, so that the backward walk can begin from a node beyond the
    // caret. If there is no next node, the caret stays and the walk begins from the current one.
    gotoNextNodeIgnoreError(true);
    QVXMLNodePtr node = nodenav::elementForAttribute(nodeAtCursor());
    quint64 location = node && !node->range().isNotFound() ? node->range().location : NotFound;
    while (node && location != NotFound && location >= S) {
        node = node->previousNode();
        if (!node || node->range().isNotFound()) {
            node = nullptr;
            break;
        }
        // Tags are compared by their inclusive caret position, so the node the caret already sits
        // in is passed. In "<a><b/><c/></a>" with the caret at 4, the forward step reaches c at 7,
        // b counts as 4 and is skipped, and a counts as 1 and is taken.
        location = node->range().location + (nodenav::isTagKind(node->kind()) ? 1 : 0);
    }
    if (!node || location == NotFound) {
        // The inner step may have moved the caret: put it back before beeping.
        setSelectedRange(Range{S, 0});
        qvBeep();
        return;
    }
    gotoNode(node.get());
}

// --- Locations for new nodes ------------------------------------------------------------------

quint64 QVTextView::nextPotentialDTDLocation() const
{
    const quint64 S = selectedRange().location;
    if (S == NotFound)
        return NotFound;
    const QVXMLNodePtr node = nodeAt(S);
    const QVXMLRef<QVXMLDocument> document = node ? node->rootDocument() : nullptr;
    // A document can hold one DTD, so there is no place for a new one once it exists.
    if (!document || document->DTD())
        return NotFound;
    // Directly at document level the caret itself is the place. Inside another node it is not, so
    // the DTD goes after the XML declaration, or to the start of the text if there is no
    // declaration.
    if (node.get() == document.get())
        return S;
    const QVXMLNodePtr declaration = document->XMLProcessingInstruction();
    if (declaration && !declaration->range().isNotFound())
        return declaration->range().end();
    return 0;
}

namespace QVTextViewNodeNavigation {

// The common part of the node and comment locations, for a node other than a document.
quint64 locationAfterNode(const QVXMLNode& node, quint64 S, bool textAnswersS)
{
    const Range range = node.range();
    switch (node.kind()) {
    case QVXMLNodeKind::Element: {
        const QVXMLElement* element = node.asElement();
        // A caret inside a tag moves to just behind that tag, so no new node splits it. For
        // "<a>x</a>" at 0, a caret at 1 gives 3, inside the element, and a caret at 6 gives 8,
        // after it. In the content the caret stays.
        if (element->locationIsInOpeningTag(S))
            return element->openingTagRange().end();
        if (element->locationIsInClosingTag(S))
            return element->closingTagRange().end();
        return S;
    }
    case QVXMLNodeKind::ProcessingInstruction:
    case QVXMLNodeKind::Comment: return range.isNotFound() ? S : range.end();
    case QVXMLNodeKind::Text: return textAnswersS ? S : NotFound;
    default: return NotFound;
    }
}

// Attribute, namespace and declaration nodes count as their parent.
QVXMLNodePtr ownerForNewNode(QVXMLNodePtr node)
{
    // Climbing from an attribute to its element lets locationAfterNode move the place out of the
    // opening tag. The result is null if the parents run out.
    while (node
           && (isAttributeOrNamespace(node.get()) || node->kind() == QVXMLNodeKind::EntityDeclaration
               || node->kind() == QVXMLNodeKind::AttributeDeclaration
               || node->kind() == QVXMLNodeKind::ElementDeclaration
               || node->kind() == QVXMLNodeKind::NotationDeclaration))
        node = node->parent();
    return node;
}

}  // namespace QVTextViewNodeNavigation

quint64 QVTextView::nextPotentialNodeLocation() const
{
    const quint64 S = selectedRange().location;
    if (S == NotFound)
        return NotFound;
    // An empty text is answered before looking for a node, so the first node can be placed at 0.
    if (m_textStorage->isEmpty())
        return 0;
    const QVXMLNodePtr node = nodenav::ownerForNewNode(nodeAt(S));
    if (!node)
        return NotFound;
    if (const QVXMLDocument* document = node->asDocument()) {
        // A document takes one root element, so at document level a node is offered just while the
        // root is missing, at the end of what is there.
        if (document->rootElement())
            return NotFound;
        const Range range = document->range();
        return range.isNotFound() ? m_textStorage->length() : range.end();
    }
    return nodenav::locationAfterNode(*node, S, true);
}

quint64 QVTextView::nextPotentialCommentLocation() const
{
    const quint64 S = selectedRange().location;
    if (S == NotFound)
        return NotFound;
    const QVXMLNodePtr node = nodenav::ownerForNewNode(nodeAt(S));
    if (!node)
        return NotFound;
    // Unlike a new node, a comment is allowed beside the root element, so at document level the
    // caret is the answer whether or not a root exists.
    if (node->asDocument())
        return S;
    return nodenav::locationAfterNode(*node, S, true);
}

quint64 QVTextView::nextPotentialAttributeLocation() const
{
    const quint64 S = selectedRange().location;
    if (S == NotFound)
        return NotFound;
    const QVXMLNodePtr node = nodeAtCursor(selectedRange());
    if (!node)
        return NotFound;
    switch (node->kind()) {
    case QVXMLNodeKind::ProcessingInstruction: {
        const Range range = node->range();
        // Steps back over the closing "?>" so that the attribute lands inside the instruction; the
        // length test keeps the subtraction from wrapping.
        return range.isNotFound() || range.length < 2 ? NotFound : range.end() - 2;
    }
    case QVXMLNodeKind::Element: {
        const QVXMLElement* element = node->asElement();
        const Range opening = element->openingTagRange();
        if (opening.isNotFound() || opening.length < 2)
            return NotFound;
        // From the content or the closing tag, the attribute goes to the end of the opening tag,
        // before its ">" or "/>". For '<a b="1">' at 0 this is 8.
        if (!element->locationIsInOpeningTag(S))
            return opening.end() - (element->isSelfClosing() ? 2 : 1);
        if (element->name().isEmpty())
            return NotFound;
        // The place can't be before the end of the name: for "<item>" at 0 a caret at 2 is moved
        // to 5. In "<a/>" a caret at 3 lies between "/" and ">", so the next step moves it to 2.
        quint64 location = std::max(S, opening.location + quint64(element->name().size()) + 1);
        // Not between the "/" and ">" of a self-closing tag.
        if (element->isSelfClosing() && location == opening.end() - 1)
            --location;
        return location;
    }
    case QVXMLNodeKind::Attribute:
    // A new attribute goes right behind the one at the caret, so it can't split that one's name or
    // value.
    case QVXMLNodeKind::Namespace: return node->range().isNotFound() ? NotFound : node->range().end();
    default: return NotFound;
    }
}

quint64 QVTextView::nextPotentialDTDNodeLocation() const
{
    const quint64 S = selectedRange().location;
    if (S == NotFound)
        return NotFound;
    const QVXMLNodePtr node = nodeAt(S);
    if (!node)
        return NotFound;
    switch (node->kind()) {
    case QVXMLNodeKind::EntityDeclaration:
    case QVXMLNodeKind::AttributeDeclaration:
    case QVXMLNodeKind::ElementDeclaration:
    // Within a declaration the next one goes behind it, so the declaration isn't split; directly
    // in the DTD the caret is used as it is.
    case QVXMLNodeKind::NotationDeclaration: return node->range().isNotFound() ? NotFound : node->range().end();
    case QVXMLNodeKind::DTD: return S;
    // A document counts as a place for declarations just when it is itself a DTD; in an ordinary
    // document the caret has to be inside the DTD.
    case QVXMLNodeKind::Document: return node->asDocument()->isDTD() ? S : NotFound;
    default: return NotFound;
    }
}
