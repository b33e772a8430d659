/*
 * Classifies the caret in two stages around the assembly of the completion list. positionAtCursor
 * clears the view's ranges, then tries an attribute value, a tag and finally the surrounding
 * content, and hands the result to one classifier that fills in grammar, filter and ranges.
 * finishAfterAssembly later takes the same position and derives the replacement range from its tag
 * and mode. It also reads the filter range back from the view, so nothing may change that range
 * between the two calls.
 */
#include "QVXML/Completion/QVXMLCompletionContext.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"

#include <algorithm>

namespace {

using platform::NotFound;
using platform::Range;
using ContextNodeKind = QVXMLNodeKind;
using Position = QVXMLCompletionPosition;
using PositionKind = QVXMLCompletionPositionKind;

// Doubles as the reset value for the view's ranges and as the "no tag" answer of
// openingTagHoldingCaret; isNotFound() is the test for both.
constexpr Range UnsetRange{NotFound, 0};

QVXMLRef<QVXMLDTD> rootDTDOf(const QVXMLNodePtr& node)
{
    const QVXMLRef<QVXMLDocument> document = node ? node->rootDocument() : nullptr;
    return document ? document->DTD() : nullptr;
}

void chooseDTDOrSchema(Position& position, QVXMLRef<QVXMLDTD> DTD)
{
    // The grammar is chosen before the reference is moved from, because the moved reference could
    // no longer be tested. A null DTD means the schema is asked.
    position.grammar = DTD ? QVXMLCompletionGrammar::DTD : QVXMLCompletionGrammar::Schema;
    position.DTD = std::move(DTD);
}

// Whether the tag ends with "/>" in `text`.
bool endsEmptyElementTag(const QString& text, Range tag)
{
    // For a tag shorter than two characters this unsigned subtraction may wrap, so the length is
    // tested before the value is used. The tag "<br/>" at {10, 5} ends at 15, and its slash is at
    // 13.
    const quint64 slash = tag.end() - 2;
    return tag.length >= 2 && slash < quint64(text.size()) && text.at(qsizetype(slash)) == u'/';
}

QString textIn(const QString& text, Range range)
{
    // A location past the end gives a null string, while a length that runs past the end is cut by
    // mid().
    if (range.isNotFound() || range.location > quint64(text.size()))
        return QString();
    return text.mid(qsizetype(range.location), qsizetype(range.length));
}

// The filter is the view's text in the filter range as the view stored it.
void setFilterRange(QVXMLCompletionContextView& view, Position& position, Range range)
{
    view.setCompletionFilterRange(range);
    position.filter = textIn(view.string(), view.completionFilterRange());
}

Position attributeValuePosition(QVXMLCompletionContextView& view, const QVXMLNodePtr& attribute, Range selection)
{
    Position position;
    const Range value = view.rangeForAttributeOrNamespaceValue(attribute);
    // Both ends are inclusive, so a caret just after the opening quote or just before the closing
    // one counts as inside. A selection must lie wholly within the value.
    const bool inside = !value.isNotFound() && value.location <= selection.location &&
                        selection.location + selection.length <= value.location + value.length;
    if (!inside)
        return position;
    position.kind = PositionKind::AttributeValue;
    position.node = attribute;
    position.caretLocation = selection.location;
    // The whole value is replaced, but only the part before the caret filters. For a value at {20,
    // 5} and a caret at 23, the filter range is {20, 3} and the replacement {20, 5}.
    view.setCompletionReplacementRange(value);
    setFilterRange(view, position, Range{value.location, selection.location - value.location});
    const QVXMLNodePtr element = attribute->parent();
    position.parent = element ? element->parent() : nullptr;
    chooseDTDOrSchema(position, rootDTDOf(attribute));
    return position;
}

// The opening tag of the element at the caret when the caret stands after its '<' and before
// its '>': a quoted '>' inside the tag must not end it for the text scan.
Range openingTagHoldingCaret(const QVXMLCompletionContextView& view, quint64 caret)
{
    const QVXMLRef<QVXMLElement> element = view.elementAt(caret);
    if (!element)
        return UnsetRange;
    const Range tag = element->openingTagRange();
    // A caret directly before '<' or directly after '>' is outside the tag: for a tag at {0, 5}
    // the carets 1 to 4 qualify.
    if (tag.isNotFound() || tag.length < 2 || caret <= tag.location || caret >= tag.end())
        return UnsetRange;
    return tag;
}

// The tag around the caret by the text: the last '<' or '>' before the caret; a '<' then
// needs the first '>' at or after the caret. Nothing found: outside tags (none) or an
// unterminated tag (`unterminated` set).
std::optional<Range> tagAroundCaretInText(const QString& text, quint64 caret, bool* unterminated)
{
    // The caret is clamped to the text, and the backward scan starts at the character before it.
    // In "x<b>" with the caret at 2, '<' is found at 1 and '>' at 3, which gives {1, 3}.
    const qsizetype end = qsizetype(std::min<quint64>(caret, quint64(text.size())));
    qsizetype lt = end - 1;
    while (lt >= 0 && text.at(lt) != u'<' && text.at(lt) != u'>')
        --lt;
    if (lt < 0 || text.at(lt) == u'>')
        return std::nullopt;
    const qsizetype gt = text.indexOf(u'>', end);
    // Reported apart from "outside tags", since the caller must not treat a half-typed tag as
    // element content.
    if (gt < 0) {
        *unterminated = true;
        return std::nullopt;
    }
    return Range{quint64(lt), quint64(gt + 1 - lt)};
}

void classifyOpeningTag(QVXMLCompletionContextView& view, Position& position, const QVXMLNodePtr& caretNode,
                        Range selection, const QVXMLCompletionRequest& request)
{
    const QString text = view.string();
    const Range tag = position.tagRange;
    const quint64 lt = tag.location;
    position.kind = PositionKind::OpeningTag;
    position.elementsAreSelfClosing = request.elementsAreSelfClosing || endsEmptyElementTag(text, tag);
    position.parent = position.node->parent();
    // Without a parent there is no context to ask a grammar about: grammar stays None, the mode
    // stays Name and no filter is set.
    if (!position.parent)
        return;
    const ContextNodeKind parentKind = position.parent->kind();
    const QVXMLRef<QVXMLDTD> DTD = rootDTDOf(caretNode);
    if (DTD && (parentKind == ContextNodeKind::Document || parentKind == ContextNodeKind::Element))
        chooseDTDOrSchema(position, DTD);
    else
        position.grammar = QVXMLCompletionGrammar::Schema;
    // Not negative, because both ways of finding a tag put '<' before the caret.
    const qint64 typedLength = qint64(selection.location - lt - 1);
    setFilterRange(view, position, Range{lt + 1, quint64(std::min(qint64(tag.length) - 2, typedLength))});
    const QString typed = textIn(text, Range{lt + 1, quint64(typedLength)});
    const QString name = caretNode->name();
    // With a caret node named "item", typed text "ite" gives Name. "item" gives NameAndAttributes
    // if the request allows leading white space, else Name. "item " is no longer a prefix of the
    // name and gives Attributes.
    const bool inName = typed.isEmpty() || name.startsWith(typed);
    const bool exact = name == typed && request.insertLeadingWhitespaceIfNecessary;
    position.mode = exact    ? QVXMLOpeningTagMode::NameAndAttributes
                    : inName ? QVXMLOpeningTagMode::Name
                             : QVXMLOpeningTagMode::Attributes;
    if (position.mode != QVXMLOpeningTagMode::Name) {
        // What was typed is the element's name or earlier attributes, which must not narrow a list
        // of attributes. The filter shrinks to an empty range at the caret, which
        // finishAfterAssembly reuses as the insertion point in Attributes mode.
        view.setCompletionFilterRange(Range{selection.location, 0});
        position.filter = QString();
    }
}

void classifyOtherTag(QVXMLCompletionContextView& view, Position& position, const QVXMLNodePtr& caretNode,
                      const QVXMLCompletionRequest& request)
{
    position.kind = PositionKind::OtherTag;
    position.elementsAreSelfClosing = request.elementsAreSelfClosing;
    const QVXMLRef<QVXMLDTD> DTD = rootDTDOf(caretNode);
    if (!DTD || !position.node)
        return;  // the child templates of the element stand in for a grammar
    chooseDTDOrSchema(position, DTD);
    // The whole interior filters here, not just the part before the caret: "</b>" at {6, 4} gives
    // {7, 2}, the text "/b". A tag holds at least '<' and '>', so the length cannot go below zero.
    setFilterRange(view, position, Range{position.tagRange.location + 1, position.tagRange.length - 2});
}

Position outsideTagsPosition(QVXMLNodePtr node)
{
    Position position;
    const ContextNodeKind kind = node->kind();
    // These nodes hold no elements, so completion applies to the node that contains them. Other
    // kinds than document and element leave the position at Nothing.
    if (kind == ContextNodeKind::ProcessingInstruction || kind == ContextNodeKind::Comment || kind == ContextNodeKind::Text)
        node = node->parent();
    if (!node)
        return position;
    if (node->kind() == ContextNodeKind::Document) {
        position.kind = PositionKind::DocumentLevel;
        position.node = node;
    } else if (node->kind() == ContextNodeKind::Element) {
        position.kind = PositionKind::ElementContent;
        position.node = node;
        chooseDTDOrSchema(position, rootDTDOf(node));
    }
    return position;
}

}  // namespace

QVXMLCompletionPosition QVXMLCompletionContext::positionAtCursor(QVXMLCompletionContextView& view,
                                                                 const QVXMLCompletionRequest& request)
{
    // Cleared before any return, so that ranges of an earlier completion cannot survive;
    // finishAfterAssembly also depends on an unset replacement being recognisable.
    view.setCompletionReplacementRange(UnsetRange);
    view.setCompletionFilterRange(UnsetRange);
    const QVXMLNodePtr node = view.nodeAtCursor();
    const Range selection = view.selectedRange();
    if (!node) {
        Position position;
        if (view.string().trimmed().isEmpty())
            position.kind = PositionKind::EmptyDocument;
        return position;
    }
    // Comes before the search for a tag, because an attribute lies inside an opening tag and would
    // otherwise be classified as part of it.
    if (node->kind() == ContextNodeKind::Attribute)
        return attributeValuePosition(view, node, selection);

    bool unterminated = false;
    // The parsed model is asked first and the text is scanned only when it has no answer. The
    // optional holds a value here; it can become empty only through the scan below.
    std::optional<Range> tag = openingTagHoldingCaret(view, selection.location);
    if (tag->isNotFound())
        tag = tagAroundCaretInText(view.string(), selection.location, &unterminated);
    if (unterminated)
        return Position{};
    if (!tag) {
        Position position = outsideTagsPosition(node);
        position.caretLocation = selection.location;
        return position;
    }
    Position position;
    position.caretLocation = selection.location;
    position.tagRange = *tag;
    const QVXMLRef<QVXMLElement> element = view.elementAt(selection.location);
    position.node = element;
    // elementAt may give an element whose opening tag is not the tag found, for instance when the
    // caret is in an end tag. Only equal ranges make it the opening tag.
    if (element && element->openingTagRange() == *tag)
        classifyOpeningTag(view, position, node, selection, request);
    else
        classifyOtherTag(view, position, node, request);
    return position;
}

void QVXMLCompletionContext::finishAfterAssembly(QVXMLCompletionContextView& view,
                                                 const QVXMLCompletionPosition& position, bool producedAny)
{
    const bool inTag =
        position.kind == PositionKind::OpeningTag || position.kind == PositionKind::OtherTag;
    if (!producedAny || !inTag)
        return;
    if (position.kind == PositionKind::OpeningTag && position.parent) {
        const Range tag = position.tagRange;
        if (position.mode == QVXMLOpeningTagMode::Attributes) {
            view.setCompletionReplacementRange(view.completionFilterRange());
        } else {
            // The slash of an empty element tag is kept: for "<br/>" at {10, 5} the replacement is
            // {11, 2}, just "br".
            const quint64 slash = endsEmptyElementTag(view.string(), tag) ? 1 : 0;
            view.setCompletionReplacementRange(Range{tag.location + 1, tag.length - 2 - slash});
        }
    }
    // Reached still unset by other tags and by an opening tag without a parent. The angle brackets
    // are then replaced too.
    if (view.completionReplacementRange().isNotFound())
        view.setCompletionReplacementRange(position.tagRange);
}
