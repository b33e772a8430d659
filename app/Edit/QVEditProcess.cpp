// QVEdit: processing one change. process() keeps the markup result in step with the text
// storage (edit log and mirror), re-parses the fragment inside its dummy root, merges the
// parsed node M into the live tree in place or splices it in (QVEditMerge.cpp,
// QVEditSplice.cpp), and answers the fragment's text coloured and tagged with live nodes.
//
// Tagging rules of the returned text: a re-parsed element's tag from its second character on
// carries the element; its "<" carries the element's previous sibling when that is a text
// node, else its parent; the first character of its closing tag carries its last child (the
// element itself without children); a text node's characters and the one character after
// them carry the text node.
//
// Nothing is handled (the window marks the whole document up instead) when the fragment's
// parse reports any problem, when the returned text would not hold exactly the fragment's
// characters, or when the fragment is too large to parse on the main thread.
#include "app/Edit/QVEdit.h"
#include "app/Edit/QVEditRanges.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Edit/QVEditSource.h"
#include "app/Edit/QVMarkupMirror.h"
#include "app/Editor/QVTextView.h"

using platform::AttributedString;
using platform::NotFound;
using platform::Range;
using namespace QVEditRanges;

namespace {

bool isDeclarationTarget(const QString& target)
{
    return target.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

bool overflowed(Range range, bool location)
{
    return location ? (range.location != NotFound && range.location >= OverflowThreshold)
                    : range.length >= OverflowThreshold;
}

QVariant tagValue(const QVXMLNodePtr& node)
{
    return QVariant::fromValue(
        QVXMLStringAttribute::stringAttributeWithNodeLink(node, node ? node->attributeLink() : QVXMLStringAttributeLink()));
}

bool isElement(const QVXMLNodePtr& node)
{
    return node && node->kind() == QVXMLNodeKind::Element;
}

bool isAttributeOrNamespace(const QVXMLNodePtr& node)
{
    return node && (node->kind() == QVXMLNodeKind::Attribute || node->kind() == QVXMLNodeKind::Namespace);
}

void tag(AttributedString& F, const QVXMLNodePtr& node, Range range)
{
    if (range.length == 0 || range.location >= F.length())
        return;
    range.length = std::min(range.length, F.length() - range.location);
    F.addAttribute(QVXMLNodeAttributeName, tagValue(node), range);
}

}  // namespace

// --- Small operations -------------------------------------------------------------------------

bool QVEdit::textNodeEndingAt(const QVXMLNodePtr& node, quint64 location) const
{
    if (!node || node->kind() != QVXMLNodeKind::Text)
        return false;
    const Range r = node->range();
    // The markup leaves a text node that reaches (or stops one short of) the end untagged past it.
    return r.location != NotFound && rangeEnd(r) == location && location + 1 < m_textStorage->length();
}

QVXMLNodePtr QVEdit::closingBracketOwner(const QVXMLRef<QVXMLElement>& element, quint64 location) const
{
    const quint64 count = element->childCount();
    const QVXMLNodePtr last = count ? element->childAtIndex(count - 1) : nullptr;
    return textNodeEndingAt(last, location) ? last : QVXMLNodePtr(element);
}

QVMarkupMirror* QVEdit::markupMirror() const
{
    return m_editSource ? m_editSource->markupMirror() : nullptr;
}

bool QVEdit::undoManagerIsUndoingOrRedoing() const
{
    QVTextViewUndoManager* undo = m_text ? m_text->textViewUndoManager() : nullptr;
    return undo && (undo->isUndoing() || undo->isRedoing());
}

QString QVEdit::fragmentText() const
{
    if (!m_textStorage || m_fragmentRange.location == NotFound || rangeEnd(m_fragmentRange) > m_textStorage->length())
        return QString();
    return m_textStorage->string().mid(m_fragmentRange.location, m_fragmentRange.length);
}

QString QVEdit::parsableDocument(bool)
{
    QVReportInternalError("QVEdit subclasses must override this method!");
    return QString();
}

QVXMLNodePtr QVEdit::existingNodeAtLocation(quint64 location)
{
    QVXMLNodePtr node = QVAttributedStringExtensions::nodeAt(*m_textStorage, location);
    if (isElement(node))
        if (auto element = QVAttributedStringExtensions::elementUsingHeuristicsAt(*m_textStorage, location))
            node = element;
    return node;
}

QVXMLNodePtr QVEdit::parentForExistingNodeAtLocation(const QVXMLNodePtr& node, quint64)
{
    return node ? node->parent() : nullptr;
}

Range QVEdit::spanOfNode(const QVXMLNodePtr& node)
{
    const QVXMLNodePtr owner = isAttributeOrNamespace(node) ? node->parent() : node;
    if (!owner)
        return Range{NotFound, 0};
    return isElement(owner) ? owner->openingTagRange() : owner->range();
}

bool QVEdit::spanHolds(Range span, Range replaced, const QVXMLNodePtr& node) const
{
    if (span.location == NotFound || replaced.location == NotFound)
        return false;
    // A tag keeps its brackets; a text node or comment may grow at either end.
    const bool tag = node->kind() != QVXMLNodeKind::Text && node->kind() != QVXMLNodeKind::Comment;
    const quint64 from = span.location + (tag ? 1 : 0);
    const quint64 to = rangeEnd(span) - (tag && span.length ? 1 : 0);
    return from <= replaced.location && rangeEnd(replaced) <= to;
}

bool QVEdit::fragmentIsNode(const QVXMLNodePtr& node)
{
    if (!node)
        return false;
    const QVXMLNodePtr owner = isAttributeOrNamespace(node) ? node->parent() : node;
    if (!owner)
        return false;
    // The fragment must be all of the node's text (an element's: its opening tag) as it
    // stands now: a change that split the node leaves text that no fragment covers.
    const Range range = isElement(owner) ? owner->openingTagRange() : owner->range();
    return range == m_fragmentRange;
}

Range QVEdit::sanitiseTextAttributeRange(const QString& name, Range range) const
{
    if (name == QVXMLNodeAttributeName && m_textStorage && range.length > 0
        && rangeEnd(range) == m_textStorage->length() + 1)
        --range.length;
    return range;
}

void QVEdit::addTextAttributeValueRange(const QString& name, const QVariant& value, Range range)
{
    range = sanitiseTextAttributeRange(name, range);
    if (!m_textStorage || range.location == NotFound || rangeEnd(range) > m_textStorage->length()) {
        QVReportInternalError("range out of bounds for _textStorage: %@ > %ld!!", platform::stringFromRange(range),
                              qint64(m_textStorage ? m_textStorage->length() : 0));
        return;
    }
    m_textStorage->addAttribute(name, value, range);
    if (QVMarkupMirror* mirror = markupMirror())
        mirror->touch(range);
}

void QVEdit::removeTextAttributeRange(const QString& name, Range range)
{
    range = sanitiseTextAttributeRange(name, range);
    if (!m_textStorage || range.location == NotFound || rangeEnd(range) > m_textStorage->length()) {
        QVReportInternalError("range out of bounds for _textStorage: %@ > %ld!!", platform::stringFromRange(range),
                              qint64(m_textStorage ? m_textStorage->length() : 0));
        return;
    }
    m_textStorage->removeAttribute(name, range);
    if (QVMarkupMirror* mirror = markupMirror())
        mirror->touch(range);
}

bool QVEdit::changeTextInRangeReplacementStringRegisterUndoAction(Range range, const QString& string,
                                                                  bool registerUndo)
{
    if (!m_textStorage || rangeEnd(range) > m_textStorage->length()) {
        QVReportInternalError("range out of bounds for _textStorage: %@ > %ld!!", platform::stringFromRange(range),
                              qint64(m_textStorage ? m_textStorage->length() : 0));
        return false;
    }
    const bool agreed = m_text->shouldChangeTextInRangeReplacementStringRegisterUndoAction(range, string, registerUndo);
    if (!agreed)
        return false;
    m_textStorage->replaceCharacters(range, string);
    m_text->didChangeText();
    if (!m_XML || !m_XML->document()) {
        QVReportInternalError("_XML is nil");
        return true;
    }
    if (QVMarkupMirror* mirror = markupMirror())
        mirror->replaceCharacters(range, quint64(string.size()));
    m_XML->document()->addRangeAdjustment(QVMakeRange(range.location, qint32(qint64(string.size()) - qint64(range.length))));
    return true;
}

// --- The dummy wrapper ------------------------------------------------------------------------

bool QVEdit::deleteDummyTags(AttributedString& F)
{
    const quint64 open = quint64(m_dummyOpeningTag.size()), close = quint64(m_dummyClosingTag.size());
    // Everything deleted below must be there: a short text (a parse that made no text) is
    // not cut at all and the edit goes to a full markup.
    if (F.length() < open + close)
        return false;
    F.deleteCharacters(Range{F.length() - close, close});
    F.deleteCharacters(Range{0, open});
    for (Range* tagRange : {&m_fragmentOpeningTagRange, &m_fragmentClosingTagRange}) {
        if (tagRange->location == NotFound)
            continue;
        if (tagRange->location < open) {
            QVReportInternalError("invalid state: _fragmentOpeningTagRange.location (%lu) < [_dummyOpeningTag length] (%lu)!",
                                  tagRange->location, open);
            *tagRange = Range{NotFound, 0};
        } else {
            tagRange->location -= open;
        }
    }
    return true;
}

quint64 QVEdit::indexByRange(const QVXMLNodePtr& node)
{
    // Found among the parent's children by halving over their ranges (in text order): a
    // sibling index would first build a parsed tree's whole platform tree.
    const QVXMLNodePtr parent = node->parent();
    const Range r = node->range();
    if (!parent || r.location == NotFound)
        return node->index();
    quint64 low = 0, high = parent->childCount();
    while (low < high) {
        const quint64 middle = low + (high - low) / 2;
        const QVXMLNodePtr child = parent->childAtIndex(middle);
        const Range c = child ? child->range() : Range{NotFound, 0};
        if (c.location == NotFound)
            return node->index();
        if (child == node)
            return middle;
        if (c.location < r.location || (c.location == r.location && rangeEnd(c) < rangeEnd(r)))
            low = middle + 1;
        else
            high = middle;
    }
    if (low < parent->childCount() && parent->childAtIndex(low) == node)
        return low;
    return node->index();
}

QVXMLNodePtr QVEdit::previousSiblingByRange(const QVXMLNodePtr& node)
{
    const QVXMLNodePtr parent = node->parent();
    if (!parent)
        return node->previousSibling();
    const quint64 index = indexByRange(node);
    return index ? parent->childAtIndex(index - 1) : nullptr;
}

void QVEdit::applyAttributesForElementToAttributedString(const QVXMLRef<QVXMLElement>& X, AttributedString& F)
{
    // A tag's "<" carries what precedes it: the text node that ends there, else the parent.
    if (m_fragmentOpeningTagRange.location != NotFound) {
        const QVXMLNodePtr previous = previousSiblingByRange(X);
        const quint64 at = m_fragmentRange.location + m_fragmentOpeningTagRange.location;
        const QVXMLNodePtr owner = textNodeEndingAt(previous, at) ? previous : X->parent();
        if (owner)
            tag(F, owner, Range{m_fragmentOpeningTagRange.location, 1});
    }
    if (F.isEmpty())
        QVReportInternalError("invalid state: [attributedString length] (%lu) < 1 (%d)!", F.length(), 1);
    else
        tag(F, X, Range{1, F.length() - 1});
    if (m_fragmentClosingTagRange.location != NotFound && !X->isSelfClosing())
        tag(F, closingBracketOwner(X, m_fragmentRange.location + m_fragmentClosingTagRange.location),
            Range{m_fragmentClosingTagRange.location, 1});
}

// --- process ----------------------------------------------------------------------------------

std::optional<AttributedString> QVEdit::process()
{
    const Range E = m_editedRange;
    const qint64 C = m_changeInLength;
    if (E.location == NotFound || !m_textStorage)
        return std::nullopt;

    // The selection to put back after the fragment was coloured.
    const Range selection = m_text->selectedRange();
    if (!undoManagerIsUndoingOrRedoing()) {
        quint64 location = selection.location;
        if (location != NotFound) {
            if (location == E.location)
                location = rangeEnd(E);
            else if (!(C < 0 && quint64(-C) > location))
                location = quint64(qint64(location) + C);
        }
        m_originalSelection = Range{location, 0};
    } else {
        m_originalSelection = selection;
    }

    // What the change replaced must lie inside the node it is merged into, read before the
    // change enters the log: a deletion that took a tag with it is no in-place update, even
    // when what is left looks like the node.
    const QVXMLNodePtr nodeBefore = m_fragmentRange.location != NotFound ? existingNodeAtLocation(E.location) : nullptr;
    const Range spanBefore = nodeBefore ? spanOfNode(nodeBefore) : Range{NotFound, 0};
    const Range replacedBefore{E.location, quint64(qint64(E.length) - C)};

    // Mirror the change into the markup result: its edit log, and the record of the text
    // (never the characters themselves: see QVMarkupMirror).
    if (m_XML && m_XML->document()) {
        if (QVMarkupMirror* mirror = markupMirror())
            mirror->replaceCharacters(Range{E.location, quint64(qint64(E.length) - C)}, E.length);
        m_XML->document()->addRangeAdjustment(QVMakeRange(E.location, qint32(C)));
    }

    if (m_fragmentRange.location == NotFound || m_fragmentRange.length == 0 || !m_XML || !m_XML->document())
        return std::nullopt;
    // A parse this size belongs to the background markup, not to the keystroke.
    const quint64 textLength = m_textStorage->length();
    if (rangeEnd(m_fragmentRange) > textLength || m_fragmentRange.length > MaxFragmentLength
        || (rangeEnd(m_fragmentRange) == textLength && textLength > MaxFragmentLength))
        return std::nullopt;

    fixExistingAttributesPriorToProcessing();

    QVXMLNodePtr N = existingNodeAtLocation(E.location);
    QVXMLNodePtr P = parentForExistingNodeAtLocation(N, E.location);
    if (N && overflowed(N->range(), true))
        QVReportInternalError("range.location for existingNode appears to have overflowed!!");
    if (N && overflowed(N->range(), false))
        QVReportInternalError("range.length for existingNode appears to have overflowed!!");
    if (P && overflowed(P->range(), true))
        QVReportInternalError("range.location for existingParent appears to have overflowed!!");
    if (P && overflowed(P->range(), false))
        QVReportInternalError("range.length for existingParent appears to have overflowed!!");

    checkFragmentRangeAgainstExistingNode();
    if (rangeEnd(m_fragmentRange) > m_textStorage->length() || m_fragmentRange.length > MaxFragmentLength)
        return std::nullopt;

    const QString parsable = parsableDocument(N ? N->preservesSpaces() : false);
    if (parsable.isNull())
        return std::nullopt;

    // The fragment alone, with the live DTD for its entity references.
    const QVXMLRef<QVXMLDocument> live = m_XML->document();
    QVXML fresh;
    fresh.markupURLSupplementalDTDVersionVersionCheck(parsable, platform::URL::URLWithString(QStringLiteral("quorvel://QVEdit")),
                                                      live->DTD(), -1, nullptr);
    const QVXMLRef<QVXMLDocument> D = fresh.document();
    // Any problem in the fragment's own text leaves the edit to a full markup, so that a new
    // error is never reported as valid. The one problem the wrapper itself makes (a lone
    // opening tag left open inside it) is told apart by parsing it closed.
    bool clean = fresh.documentParseError().isNull();

    bool merged = false, moved = false, handled = false, spaceChanged = false;
    QVXMLNodePtr M;
    QVXMLNodeArray oldAttributes;
    if (N) {
        if (auto element = QVXMLDynamicCast<QVXMLElement>(N))
            oldAttributes = element->attributesAndNamespaces();
        else if (isAttributeOrNamespace(N))
            if (auto parent = QVXMLDynamicCast<QVXMLElement>(P))
                oldAttributes = parent->attributesAndNamespaces();

        if (!D) {
        } else if (m_dummyOpeningTag.isEmpty() && D->DTD()) {
            M = D->DTD();
            if (clean && fragmentIsNode(N) && N->kind() == M->kind()) {
                shiftNodeRanges(M);
                updateDocumentNodeWithNode(N, M);
                merged = true;
            }
        } else if (const auto root = D->rootElement(); root && root->childCount() > 0) {
            M = root->childAtIndex(0);
            if (auto element = QVXMLDynamicCast<QVXMLElement>(M)) {
                m_fragmentOpeningTagRange = element->openingTagRange();
                m_fragmentClosingTagRange = element->closingTagRange();
                const QVXMLNodePtr R = isElement(N) ? N : N->parent();
                if (R)
                    spaceChanged = element->preservesSpaces() != R->preservesSpaces()
                                   || element->specifiesSpaceHandling() != R->specifiesSpaceHandling();
                if (!clean && element->closingTagRange().location == NotFound && !element->isSelfClosing())
                    clean = parsesCleanlyWhenClosed(parsable, element->name());
            }
            // A text fragment that runs over references may hold what their replacement
            // texts make of it (elements, and the texts around them sharing one range): it is
            // that one text node only when it parses into nothing else.
            const bool wholeText = N->kind() != QVXMLNodeKind::Text || root->childCount() == 1;
            if (!clean) {
                // Nothing merged: the window marks the document up.
            } else if (fragmentIsNode(N) && wholeText && N == nodeBefore && spanHolds(spanBefore, replacedBefore, N)
                       && (N->kind() == M->kind()
                           || (isElement(M)
                               && (isAttributeOrNamespace(N) || N->kind() == QVXMLNodeKind::Document)))) {
                auto X = QVXMLDynamicCast<QVXMLElement>(N);
                const bool hadClosingTag = !X || X->closingTagRange().location != NotFound;
                // The XML declaration is no processing instruction to a fresh parse: a target
                // typed into or out of "xml" changes what the document's start is.
                const bool declarationChanged = N->kind() == QVXMLNodeKind::ProcessingInstruction
                    && N->name() != M->name() && (isDeclarationTarget(N->name()) || isDeclarationTarget(M->name()));
                shiftNodeRanges(M);
                const bool complete = updateDocumentNodeWithNode(N, M);
                merged = true;
                handled = complete && !spaceChanged && !declarationChanged;
                if (!hadClosingTag)
                    handled = handled && X->closingTagRange().location == NotFound;
            } else if (fragmentIsNode(N) && N->kind() != QVXMLNodeKind::Text) {
                // The kinds do not fit: nothing merged.
            } else if (!spliceBuildsPlatformTree(textLength) && spliceAllowed(N, M)) {
                if (N->kind() == QVXMLNodeKind::Text) {
                    N = N->parent();
                    P = P ? P->parent() : nullptr;
                }
                setExistingNode(nullptr);
                shiftNodeRanges(M);
                if (auto element = QVXMLDynamicCast<QVXMLElement>(M);
                    element && element->closingTagRange().location == NotFound && !element->isSelfClosing())
                    element->setRange(element->openingTagRange());
                moveNewNodeToExistingNode(M, N);
                merged = moved = true;
            }
        }
    }

    fresh.setInnermostIncompleteNode(QVAttributedStringExtensions::innermostIncompleteNode(*m_textStorage));
    if (!fresh.attributedString())
        return std::nullopt;
    AttributedString F = fresh.attributedString()->attributedString();
    F.removeAttribute(QVXMLInnermostIncompleteNodeAttributeName, Range{0, F.length()});
    if (!deleteDummyTags(F))
        return std::nullopt;
    F.removeAttribute(QVXMLNodeAttributeName, Range{0, F.length()});

    if (!merged) {
        if (isAttributeOrNamespace(N))
            N = N->parent();
        N = elementHoldingFragment(N);
        if (N) {
            auto element = QVXMLDynamicCast<QVXMLElement>(N);
            if (element && !F.string().trimmed().isEmpty())
                applyAttributesForElementToAttributedString(element, F);
            else if (!N->attributeLink().isNull())
                tag(F, N, Range{0, F.length()});
        }
        m_handledEdit = false;
        return checkedFragment(std::move(F));
    }

    QVXMLNodePtr U;
    if (isAttributeOrNamespace(N))
        U = P;
    else if (M && N && M->parent() == N)
        U = M;
    else
        U = N;
    if (!U && M && moved)
        U = M;
    if (!U) {
        QVReportInternalError("nodeToUpdate is nil");
        m_handledEdit = false;
        return checkedFragment(std::move(F));
    }
    switch (U->kind()) {
    case QVXMLNodeKind::Document:
        if (M && M->kind() == QVXMLNodeKind::Comment) {
            if (F.isEmpty())
                QVReportInternalError("invalid state: [attributedString length] (%lu) < 1 (%d)!", F.length(), 1);
            tag(F, M, Range{1, F.length() ? F.length() - 1 : 0});
        } else {
            tag(F, M, Range{0, F.length()});
        }
        break;
    case QVXMLNodeKind::Element: {
        auto X = QVXMLDynamicCast<QVXMLElement>(U);
        applyAttributesForElementToAttributedString(X, F);
        if (!m_fragmentIsClosingTag) {
            const quint64 base = X->range().location;
            for (const QVXMLNodePtr& attribute : X->attributesAndNamespaces()) {
                const Range r = attribute->range();
                if (r.location == NotFound || base == NotFound || r.location < base)
                    continue;
                const Range inF{r.location - base, r.length};
                if (rangeEnd(inF) > F.length()) {
                    QVReportInternalError("Adjusted range (%@) for attribute %@ is outside range of string (%@)! "
                                          "Attribute range location was adjusted by %ld",
                                          platform::stringFromRange(inF), attribute->name(),
                                          platform::stringFromRange(Range{0, F.length()}), -qint64(base));
                    continue;
                }
                tag(F, attribute, inF);
            }
        }
        // Attributes the update removed no longer tag anything.
        for (const QVXMLNodePtr& old : oldAttributes) {
            if (old->parent())
                continue;
            const Range r = old->rangeAdjustedForDocument(live.get());
            if (r.location == NotFound || rangeEnd(r) > m_textStorage->length())
                continue;
            for (quint64 i = r.location; i < rangeEnd(r); ++i) {
                const auto value = m_textStorage->attributeAtIndex(QVXMLNodeAttributeName, i)
                                       .value<std::shared_ptr<QVXMLStringAttribute>>();
                if (value && value->node() == old)
                    value->setNodeLink(nullptr, QVXMLStringAttributeLink());
            }
        }
        break;
    }
    case QVXMLNodeKind::ProcessingInstruction:
    case QVXMLNodeKind::Comment:
    case QVXMLNodeKind::DTD:
        if (F.isEmpty()) {
            QVReportInternalError("invalid state: [attributedString length] (%lu) < 1 (%d)!", F.length(), 1);
            break;
        }
        if (auto first = QVAttributedStringExtensions::nodeAt(*m_textStorage, m_fragmentRange.location))
            tag(F, first, Range{0, 1});
        tag(F, U, Range{1, F.length() - 1});
        break;
    case QVXMLNodeKind::Text:
        // The "<" of a CDATA section that follows is the section's own (a text node of its own
        // from its first character), not the text's one character after.
        if (rangeEnd(m_fragmentRange) + 1 < m_textStorage->length()
            && m_textStorage->string().mid(qsizetype(rangeEnd(m_fragmentRange)), 9) != QLatin1String("<![CDATA[")) {
            F.append(m_textStorage->attributedSubstring(Range{rangeEnd(m_fragmentRange), 1}));
            ++m_fragmentRange.length;
        }
        tag(F, U, Range{0, F.length()});
        break;
    default:
        break;
    }

    // The one character after a spliced node or a retyped closing tag may be an ancestor's
    // closing tag, which names the ancestor's last child.
    if ((moved || m_fragmentIsClosingTag) && rangeEnd(m_fragmentRange) < m_textStorage->length()) {
        for (QVXMLNodePtr A = U->parent(); isElement(A); A = A->parent()) {
            auto element = QVXMLStaticCast<QVXMLElement>(A);
            const Range closing = element->closingTagRange();
            if (closing.location == rangeEnd(m_fragmentRange)) {
                addTextAttributeValueRange(QVXMLNodeAttributeName, tagValue(closingBracketOwner(element, closing.location)),
                                           Range{closing.location, 1});
                break;
            }
        }
    }

    m_handledEdit = handled;
    if (rangeEnd(U->range()) > m_textStorage->length() && U->range().location != NotFound && !undoManagerIsUndoingOrRedoing())
        QVLog(QVLogLevelInformation, "nodeToUpdate range (%@) extends past the end of textStorage length (%lu)!",
              platform::stringFromRange(U->range()), m_textStorage->length());
    return checkedFragment(std::move(F));
}

std::optional<AttributedString> QVEdit::checkedFragment(AttributedString F)
{
    m_text->updateTypingAttributes();
    // The hook lays F over the fragment range: it must hold exactly those characters.
    if (F.string() != fragmentText()) {
        m_handledEdit = false;
        return std::nullopt;
    }
    return F;
}

QVXMLNodePtr QVEdit::elementHoldingFragment(QVXMLNodePtr node) const
{
    // White space typed after the root's closing tag (or where no node is tagged) lies in no
    // element: the document holds it, as a fresh markup tags it.
    const auto holds = [this](const QVXMLNodePtr& candidate) {
        const Range r = candidate->range();
        return r.location != NotFound && r.location <= m_fragmentRange.location
            && rangeEnd(m_fragmentRange) <= rangeEnd(r);
    };
    while (isElement(node) && !holds(node))
        node = node->parent();
    if (!node && m_XML && m_XML->document())
        node = m_XML->document();
    return node;
}

bool QVEdit::parsesCleanlyWhenClosed(const QString& parsable, const QString& name) const
{
    QString closed = parsable;
    closed.insert(closed.size() - m_dummyClosingTag.size(), QStringLiteral("</") + name + QLatin1Char('>'));
    QVXML check;
    check.parseURLSupplementalDTDVersionVersionCheck(closed, platform::URL::URLWithString(QStringLiteral("quorvel://QVEdit")),
                                                     m_XML->document()->DTD(), -1, nullptr);
    return check.documentParseError().isNull();
}

bool QVEdit::spliceBuildsPlatformTree(quint64 textLength) const
{
    // A parsed tree gets its platform tree on first need, the whole document at once: a splice
    // would make the keystroke pay for that in a large text. The full markup that follows any
    // splice brings the new node instead.
    const QVXMLRef<QVXMLDocument> live = m_XML ? m_XML->document() : nullptr;
    const QVXMLRef<QVXMLElement> root = live ? live->rootElement() : nullptr;
    return textLength > MaxFragmentLength && root && root->isLean();
}

bool QVEdit::spliceAllowed(const QVXMLNodePtr& N, const QVXMLNodePtr& M)
{
    using K = QVXMLNodeKind;
    const K n = N->kind(), m = M->kind();
    switch (n) {
    case K::Document: return m == K::Element || m == K::ProcessingInstruction || m == K::Comment || m == K::DTD;
    case K::Element:
        return m == K::Element || m == K::Attribute || m == K::Namespace || m == K::ProcessingInstruction
               || m == K::Comment || m == K::Text;
    case K::Text: return m == K::Element || m == K::ProcessingInstruction || m == K::Comment || m == K::Text;
    case K::DTD:
        return m == K::EntityDeclaration || m == K::AttributeDeclaration || m == K::ElementDeclaration
               || m == K::NotationDeclaration;
    default: return false;
    }
}
