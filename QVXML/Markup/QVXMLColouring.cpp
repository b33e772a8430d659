// QVXML: the colouring pass. It walks the parsed tree in document order and lays, for every
// node, the colours of its parts and its "XML" value over the marked-up text; it stretches
// elements and a DOCTYPE that the text leaves open to the end of the text and records the
// innermost open node. Later writes replace earlier ones on the same characters.
//
// "XML" ranges leave out a node's first character ("<"), which keeps the value laid before
// it: the enclosing node's, or that of the text node just before, whose value reaches one
// character past its end. So the "<" of a tag belongs, in "XML" terms, to what precedes it.
#include "QVXML/Markup/QVXML.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVException.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVXMLNodeTextAttributes.h"
#include "QVXML/Model/QVRange.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"

#include <cmath>
#include <span>
#include <vector>

using platform::Range;
using platform::XMLNodeKind;

namespace {

// The nodes from a root on in document order, as QVXMLNode::nextNode walks them (attribute
// and namespace nodes left out), reached through the child lists themselves: nextNode finds
// each next sibling by looking up the node's index, and a walk by childAtIndex copies a shared
// pointer per step. The walk holds pointers into the lists, so nothing may add or remove
// children while it runs (the pass writes ranges and flags only); the root must outlive it.
class DocumentOrder {
public:
    explicit DocumentOrder(const QVXMLNodePtr& root) : m_current(&root) {}
    // Null past the last node.
    const QVXMLNodePtr* current() const { return m_current; }
    void advance()
    {
        do
            step();
        while (m_current && isAttributeOrNamespace(**m_current));
    }

private:
    struct Level {
        const QVXMLNodePtr* next;  // the next child of this ancestor to take
        const QVXMLNodePtr* end;
    };
    static bool isAttributeOrNamespace(const QVXMLNode& node)
    {
        const XMLNodeKind kind = node.kind();
        return kind == XMLNodeKind::Attribute || kind == XMLNodeKind::Namespace;
    }
    void step()
    {
        if (const std::span<const QVXMLNodePtr> children = (*m_current)->childNodes(); !children.empty()) {
            m_levels.push_back(Level{children.data() + 1, children.data() + children.size()});
            m_current = children.data();
            return;
        }
        while (!m_levels.empty()) {
            Level& level = m_levels.back();
            if (level.next != level.end) {
                m_current = level.next++;
                return;
            }
            m_levels.pop_back();
        }
        m_current = nullptr;
    }

    const QVXMLNodePtr* m_current;
    std::vector<Level> m_levels;  // the ancestors below the root, with the children not taken yet
};

// "<![CDATA[" and "]]>".
constexpr quint64 CDATAOpeningLength = 9;
constexpr quint64 CDATAClosingLength = 3;

}  // namespace

bool QVXML::versionIsCurrent(const std::atomic<qint64>* versionCheck) const
{
    return !versionCheck || versionCheck->load(std::memory_order_relaxed) == m_version;
}

void QVXML::markup(const std::atomic<qint64>* versionCheck)
{
    if (!m_document || !m_string)
        return;
    QVMarkedUpText& text = *m_string;
    m_palette = Palette{text.paletteIndexForColour(m_processingInstructionColour),
                        text.paletteIndexForColour(m_directiveColour),
                        text.paletteIndexForColour(m_elementColour),
                        text.paletteIndexForColour(m_namespaceNameColour),
                        text.paletteIndexForColour(m_namespaceValueColour),
                        text.paletteIndexForColour(m_attributeNameColour),
                        text.paletteIndexForColour(m_attributeValueColour),
                        text.paletteIndexForColour(m_commentColour),
                        text.paletteIndexForColour(m_textColour)};

    // The marked-up text keeps its runs current with every write: there is no editing batch
    // to open or close around the pass.
    completeTreeForText();
    markupDocumentInRange(m_document, Range{0, text.length()});
    if (const QVXMLNodePtr declaration = m_document->XMLProcessingInstruction())
        markupProcessingInstructionInRange(declaration, declaration->range());
    if (const QVXMLRef<QVXMLDTD> DTD = m_document->DTD()) {
        markupDocumentTypeInRange(DTD, DTD->range());
        markupDTDChildren(*DTD, versionCheck);
    }
    markupTree(versionCheck);
    reportProgress(stages(), stages());
}

void QVXML::markupDTDChildren(const QVXMLDTD& DTD, const std::atomic<qint64>* versionCheck)
{
    for (const QVXMLNodePtr& child : DTD.childNodes()) {
        if (!versionIsCurrent(versionCheck))
            return;
        try {
            if (QVXMLNodeAs<QVXMLDTDNode>(child.get()))
                markupDTDNodeInRange(child, child->range());
            else if (child->kind() == XMLNodeKind::Comment)
                markupCommentInRange(child, child->range());
        } catch (...) {
            reportCaughtException();
        }
    }
}

// What the pass writes into the tree, all of it here and before anything is coloured, so that
// colouring only reads the tree. The parser leaves these writes to the pass because they need
// the whole text: the document's range (the whole text) and node count; a DOCTYPE or element
// the parser left open (range length 0: the text ends inside it) runs to the end of the text,
// and such an element is flagged incomplete. The innermost open node, the last in document
// order, becomes the text's "InnermostIncompleteXML" value (the document when none is open).
void QVXML::completeTreeForText()
{
    m_document->setRange(Range{0, m_string->length()});
    setInnermostIncompleteNode(m_document);
    if (const QVXMLRef<QVXMLDTD> DTD = m_document->DTD()) {
        if (const Range range = DTD->range(); !range.isNotFound() && range.length == 0) {
            DTD->setRangeUnadjustedForDocument(rangeToTheEnd(range), m_document.get());
            setInnermostIncompleteNode(DTD);
        }
    }
    // The document's node count, as nodeCount() would walk it, counted the faster way.
    qint64 count = 0;
    const QVXMLNodePtr root = m_document;
    for (DocumentOrder order(root); order.current(); order.advance()) {
        ++count;
        const QVXMLNodePtr& node = *order.current();
        QVXMLElement* element = node->asElement();
        if (!element)
            continue;
        const Range range = element->rangeAdjustedForDocument(m_document.get());
        if (range.isNotFound() || range.length > 0)
            continue;
        element->setRangeUnadjustedForDocument(rangeToTheEnd(range), m_document.get());
        element->setIncomplete(true);
        setInnermostIncompleteNode(node);
    }
    m_document->setNodeCount(count);
}

Range QVXML::rangeToTheEnd(Range range) const
{
    return Range{range.location, m_string->length() - std::min(range.location, m_string->length())};
}

void QVXML::markupTree(const std::atomic<qint64>* versionCheck)
{
    const qint64 count = m_document->nodeCount(true);
    // Generous room (most documents need about 4 runs and 1.5 values a node): what is never
    // written stays address space, while growing by copies would need twice the memory.
    m_string->reserve(8 * count + 64, 3 * count + 64);
    const double nodes = double(std::max<qint64>(1, m_document->nodeCount(true)));
    const double stageCount = stages();

    qint64 visited = 0;
    double before = 1;  // the stage reached before the node, as computed for the previous one
    const QVXMLNodePtr root = m_document;
    for (DocumentOrder order(root); order.current() && versionIsCurrent(versionCheck); order.advance()) {
        try {
            markupNode(*order.current());
        } catch (...) {
            reportCaughtException();
        }
        ++visited;
        const double reached = std::round((stageCount - 2) * double(visited) / nodes) + 1;
        if (reached > before)
            reportProgress(reached, stageCount);
        before = reached;
    }
}

void QVXML::markupNode(const QVXMLRef<QVXMLNode>& node)
{
    switch (node->kind()) {
    case XMLNodeKind::Element:
        if (auto element = QVXMLNodeAs<QVXMLElement>(node))
            markupElementInRange(element, element->rangeAdjustedForDocument(m_document.get()));
        break;
    case XMLNodeKind::ProcessingInstruction:
        markupProcessingInstructionInRange(node, node->rangeAdjustedForDocument(m_document.get()));
        break;
    case XMLNodeKind::Comment:
        markupCommentInRange(node, node->rangeAdjustedForDocument(m_document.get()));
        break;
    case XMLNodeKind::Text:
        if (auto text = QVXMLNodeAs<QVXMLTextNode>(node))
            markupTextInRange(text, text->rangeAdjustedForDocument(m_document.get()));
        break;
    default:
        break;  // the document, and nodes the walk does not meet
    }
}

void QVXML::reportCaughtException()
{
    QVReportCaughtException();
}

// --- Writes -----------------------------------------------------------------------------------

namespace {

// A range that the tree gives for its text must lie inside it.
void requireInside(Range range, quint64 length)
{
    if (range.location > length || range.length > length - range.location)
        throw QVException(QStringLiteral("NSRangeException"),
                          platform::format("range %@ out of bounds of a text of length %lu",
                                           platform::stringFromRange(range), length));
}

}  // namespace

void QVXML::colour(quint8 paletteIndex, Range range)
{
    if (range.isNotFound() || range.length == 0)
        return;
    requireInside(range, m_string->length());
    m_string->addForegroundColourIndex(paletteIndex, range);
}

void QVXML::tag(const QVXMLRef<QVXMLNode>& node, Range range, const QVXMLNode* owner)
{
    if (range.isNotFound() || range.length == 0)
        return;
    requireInside(range, m_string->length());
    add_xml_node_attribute(*m_string, node, range, owner);
}

// --- Per kind ---------------------------------------------------------------------------------

void QVXML::markupDocumentInRange(const QVXMLRef<QVXMLDocument>& document, Range range)
{
    if (range.isNotFound()) {
        QVLog(QVLogLevelInformation, "invalid range %@ for document", platform::stringFromRange(range));
        return;
    }
    tag(document, range, document.get());
}

void QVXML::markupDocumentTypeInRange(const QVXMLRef<QVXMLDTD>& DTD, Range range)
{
    if (range.isNotFound())
        return;
    // The DTD's parent is its document, which the model keeps as the DTD's root document.
    const QVXMLNode* owner = DTD->parentNode() ? DTD->parentNode() : DTD->rootDocumentPointer();
    tag(DTD, Range{range.location + 1, range.length - 1}, owner);
    colour(m_palette.directive, range);
}

void QVXML::markupDTDNodeInRange(const QVXMLRef<QVXMLNode>& declaration, Range range)
{
    if (range.isNotFound() || range.length == 0)
        return;
    tag(declaration, Range{range.location + 1, range.length - 1}, declaration->parentNode());
    colour(m_palette.directive, range);
}

void QVXML::markupElementInRange(const QVXMLRef<QVXMLElement>& element, Range range)
{
    if (range.isNotFound()) {
        QVLog(QVLogLevelInformation, "invalid range %@ for element %@!", platform::stringFromRange(range),
              element->description());
        return;
    }
    // An element the parser left open already runs to the end of the text (completeTreeForText).
    if (range.length > 0)
        tag(element, Range{range.location + 1, range.length - 1}, m_document.get());

    const Range opening = element->openingTagRangeAdjustedForDocument(m_document.get());
    QVXMLCheckRange(opening, "opening tag range", quorvel_operation_name(__PRETTY_FUNCTION__));
    colour(m_palette.element, opening);
    const Range closing = element->closingTagRangeAdjustedForDocument(m_document.get());
    QVXMLCheckRange(closing, "closing tag range", quorvel_operation_name(__PRETTY_FUNCTION__));
    colour(m_palette.element, closing);

    markupAttributesOf(element->namespaceNodes(), m_palette.namespaceName, m_palette.namespaceValue);
    markupAttributesOf(element->attributeNodes(), m_palette.attributeName, m_palette.attributeValue);
}

quint64 QVXML::valuePartLength(const QVXMLNode& attribute, Range range) const
{
    if (range.end() <= m_string->length()) {
        const QStringView written = QStringView(m_string->string()).mid(qsizetype(range.location), qsizetype(range.length));
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (written[i] == u'"' || written[i] == u'\'')
                return quint64(written.size() - i);
        }
    }
    // No quote in the text: the value with two quotes, counted back from the end.
    return std::min<quint64>(quint64(attribute.stringValue().size()) + 2, range.length);
}

void QVXML::markupAttributesOf(std::span<const QVXMLNodePtr> nodes, quint8 nameColour, quint8 valueColour)
{
    for (const QVXMLNodePtr& node : nodes) {
        const Range range = node->rangeAdjustedForDocument(m_document.get());
        if (range.isNotFound())
            continue;
        // The value part runs from its opening quote as written, so references inside it are
        // coloured with it; it never reaches out of the node.
        const quint64 value = valuePartLength(*node, range);
        colour(valueColour, Range{range.end() - value, value});
        colour(nameColour, Range{range.location, range.length - value});
        tag(node, range, m_document.get());
    }
}

void QVXML::markupCommentInRange(const QVXMLRef<QVXMLNode>& comment, Range range)
{
    if (range.isNotFound() || range.length == 0)
        return;
    const QVXMLNode* parent = comment->parentNode();
    const QVXMLNode* owner = QVXMLNodeAs<QVXMLDTD>(parent) ? parent : m_document.get();
    tag(comment, Range{range.location + 1, range.length - 1}, owner);
    colour(m_palette.comment, range);
}

void QVXML::markupProcessingInstructionInRange(const QVXMLRef<QVXMLNode>& instruction, Range range)
{
    if (range.isNotFound()) {
        QVLog(QVLogLevelInformation, "invalid range %@ for processing instruction %@!",
              platform::stringFromRange(range), instruction->description());
        return;
    }
    if (range.length == 0)
        return;
    const QVXMLNode* parent = instruction->parentNode();
    const QVXMLNode* owner = QVXMLNodeAs<QVXMLDTD>(parent) ? parent : m_document.get();
    tag(instruction, Range{range.location + 1, range.length - 1}, owner);
    colour(m_palette.processingInstruction, range);
}

void QVXML::markupTextInRange(const QVXMLRef<QVXMLTextNode>& text, Range range)
{
    if (range.isNotFound())
        return;
    const quint64 length = m_string->length();
    // A text node that reaches the end (or stops one character short of it) is left open.
    if (range.end() + 1 < length) {
        tag(text, Range{range.location, range.length + 1}, m_document.get());
    } else {
        tag(text, range, m_document.get());
        setInnermostIncompleteNode(text);
    }
    colour(m_palette.text, range);
    if (!text->isCDATA()) {
        markupReferences(range);
    } else if (range.length >= CDATAOpeningLength + CDATAClosingLength) {
        colour(m_palette.directive, Range{range.location, CDATAOpeningLength});
        colour(m_palette.directive, Range{range.end() - CDATAClosingLength, CDATAClosingLength});
    }
}

void QVXML::markupReferences(Range range)
{
    // "&" up to the next ";" of the same text node; an "&" without one ends the search.
    const quint64 start = std::min(range.location, m_string->length());
    const QStringView characters =
        QStringView(m_string->string()).mid(qsizetype(start), qsizetype(std::min(range.end(), m_string->length()) - start));
    qsizetype ampersand = characters.indexOf(u'&');
    while (ampersand >= 0) {
        const qsizetype semicolon = characters.indexOf(u';', ampersand + 1);
        if (semicolon < 0)
            return;
        colour(m_palette.directive, Range{start + quint64(ampersand), quint64(semicolon - ampersand + 1)});
        ampersand = characters.indexOf(u'&', semicolon + 1);
    }
}
