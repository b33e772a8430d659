// QVEdit: bringing the parsed node M into the live tree in place. Its ranges are first moved
// from the coordinates of the parsed text to the document's; then the live node X takes
// over M's name, value, ranges, attributes and namespaces. An update is complete when it
// changes nothing beyond X: a renamed partner tag, a changed self-closing form, a namespace
// or schema-related attribute added, removed or changed, or a prefix changed all make it
// incomplete, and the window then marks the whole document up.
//
// Only M itself, its tags, attributes and namespaces are moved: its descendants keep the
// ranges of the parsed text (a splice is never complete, so a full markup replaces them).
#include "app/Edit/QVEdit.h"
#include "app/Edit/QVEditRanges.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/QVXMLConstants.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "app/Edit/QVEditDelegate.h"
#include "app/Editor/QVTextView.h"

using platform::NotFound;
using platform::Range;
using namespace QVEditRanges;

namespace {




void checkOverflow(Range range, const char* what)
{
    // NotFound is a valid location and is exempt. Subtracting too much from an unsigned position
    // wraps round to a huge number, which this test catches; it reports and leaves the range as it
    // is.
    if (range.location != NotFound && range.location >= OverflowThreshold)
        QVReportInternalError("%s.location appears to have overflowed!!", what);
    if (range.length >= OverflowThreshold)
        QVReportInternalError("%s.length appears to have overflowed!!", what);
}

bool schemaRelated(const QVXMLNodePtr& node)
{
    // The prefix as written decides, not the namespace it is bound to.
    return node && (node->prefix() == QLatin1String("xs") || node->prefix() == QLatin1String("xsi"));
}

// The namespace URI of an element or attribute as URI() answers it, read from a lean node
// without building its platform tree (a whole large document's, for one keystroke): the
// nearest declaration of its prefix (an attribute without prefix has none), else the
// document's DTD default of xmlns for the element.
QString namespaceURIOf(const QVXMLNode& node)
{
    if (!node.isLean())
        return node.URI();
    const bool attribute = node.kind() == QVXMLNodeKind::Attribute;
    const QVXMLNodePtr owner = attribute ? node.parent() : QVXMLNodePtr();
    // An element is asked for its own declarations, an attribute for those of its parent. An
    // attribute without a parent, or a node of another kind, falls back to URI().
    const QVXMLElement* element = QVXMLNodeAs<QVXMLElement>(attribute ? owner.get() : &node);
    if (!element)
        return node.URI();
    const QString prefix = node.prefix();
    // This prefix is bound by the XML namespaces standard and needs no declaration, so a search
    // for one could come back empty.
    if (prefix == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    if (!attribute || !prefix.isEmpty()) {
        if (const QVXMLNodePtr declaration = element->namespaceForPrefix(prefix)) {
            const QString URI = declaration->stringValue();
            // An empty value, as in xmlns='', does not end the search; the DTD is asked next.
            if (!URI.isEmpty())
                return URI;
        }
    }
    const QVXMLRef<QVXMLDocument> document = node.rootDocument();
    const QVXMLRef<QVXMLDTD> DTD = document ? document->DTD() : nullptr;
    const auto declaration = DTD ? DTD->attributeDeclarationForNameElementName(QStringLiteral("xmlns"), element->name())
                                 : nullptr;
    // With no document, DTD or declaration the result is a null string. Two such results compare
    // equal, so they do not make an update incomplete.
    return declaration ? declaration->stringValue() : QString();
}

}  // namespace

// --- Shifting ---------------------------------------------------------------------------------

void QVEdit::shiftNodeRanges(const QVXMLNodePtr& M)
{
    // Takes away the wrapper in front of the parsed text and adds the fragment's place in the
    // document. The offset is signed because it can be negative: a fragment at 10 behind a wrapper
    // of 27 gives -17, and parsed position 27 becomes 10.
    const qint64 offset = qint64(m_fragmentRange.location) - qint64(m_dummyOpeningTag.size());
    M->setRange(moved(M->range(), offset));
    checkOverflow(M->range(), "range");
    if (auto element = QVXMLDynamicCast<QVXMLElement>(M))
        shiftElementRangesByOffsetForElement(offset, *element);
}

void QVEdit::shiftElementRangesByOffsetForElement(qint64 offset, QVXMLElement& M)
{
    const Range parsedOpening = M.openingTagRange(), parsedClosing = M.closingTagRange();
    const Range opening = moved(parsedOpening, offset);
    // A range that has not changed despite an offset other than zero means that moved() did not
    // apply it; this is logged and the work goes on.
    if (opening == parsedOpening && offset != 0 && parsedOpening.location != NotFound)
        QVLog(QVLogLevelDebug,
              "not applying offset of %ld to openingTagRange.location (%lu), as it would cause openingTagRange.location to underflow!",
              offset, parsedOpening.location);
    M.setOpeningTagRange(opening);
    auto X = QVXMLDynamicCast<QVXMLElement>(m_existingNode);
    if (X) {
        const Range closing = X->closingTagRange();
        if (closing.location != NotFound && opening != closing) {
            // The closing tag stands where the live one does, but its length is reckoned ahead
            // with the new name, which synchroniseClosingTagForExistingElementWithNewElement
            // writes later. Renaming "ab" to "abcd" gives 2, so "</ab>" goes from 5 to 7. The
            // difference is signed, and a decrease larger than the tag is refused because the
            // unsigned length would wrap.
            const qint64 d = M.isSelfClosing() ? 0 : qint64(M.name().size()) - qint64(X->name().size());
            if (d < 0 && quint64(-d) > closing.length) {
                QVLog(QVLogLevelDebug,
                      "not applying change of %ld to closingTagRange.length (%lu), as it would cause closingTagRange.length to underflow!",
                      d, closing.length);
            } else {
                const quint64 length = quint64(qint64(closing.length) + d);
                // An empty range is written as NotFound with length 0, here and in the other range
                // code, so that later tests need to look at the location alone.
                M.setClosingTagRange(length ? Range{closing.location, length} : Range{NotFound, 0});
            }
        }
    } else if (parsedClosing != parsedOpening) {
        // Without a live element the closing tag comes from the parsed text. Equal tag ranges mean
        // one tag serving as both, and then there is no separate one to move.
        M.setClosingTagRange(moved(parsedClosing, offset));
    }
    checkOverflow(M.openingTagRange(), "openingTagRange");
    checkOverflow(M.closingTagRange(), "closingTagRange");
    shiftAttributeRangesByOffsetForElement(offset, M);
    shiftNamespaceRangesByOffsetForElement(offset, M);
}

void QVEdit::shiftAttributeRangesByOffsetForElement(qint64 offset, QVXMLElement& M)
{
    // updateNodeWithNode copies these ranges to the live attributes unchanged, so they must be in
    // document coordinates before the merge.
    for (const QVXMLNodePtr& attribute : M.attributeNodes()) {
        attribute->setRange(moved(attribute->range(), offset));
        checkOverflow(attribute->range(), "attributeRange");
    }
}

void QVEdit::shiftNamespaceRangesByOffsetForElement(qint64 offset, QVXMLElement& M)
{
    for (const QVXMLNodePtr& aNamespace : M.namespaceNodes()) {
        aNamespace->setRange(moved(aNamespace->range(), offset));
        checkOverflow(aNamespace->range(), "namespaceRange");
    }
}

// --- In-place update --------------------------------------------------------------------------

bool QVEdit::updateDocumentNodeWithNode(const QVXMLNodePtr& X, const QVXMLNodePtr& M)
{
    // The announcements before and after the change form a pair. The cases below leave by break
    // and not by return, so that the closing pair is sent after a failure as well.
    X->willChangeValuesForNode();
    if (m_delegate)
        m_delegate->willChangeNode(X);
    bool complete = true;
    switch (M->kind()) {
    case QVXMLNodeKind::Element: {
        auto element = QVXMLStaticCast<QVXMLElement>(M);
        // When the live node is the document itself, the parsed element becomes its root as a
        // whole instead of being merged into an element.
        if (auto document = QVXMLDynamicCast<QVXMLDocument>(X)) {
            replaceRootElement(*document, element);
        } else {
            // An edit may start from an attribute or namespace although the fragment is the whole
            // tag. The element to update is then the owner.
            const QVXMLNodePtr target =
                X->kind() == QVXMLNodeKind::Attribute || X->kind() == QVXMLNodeKind::Namespace ? X->parent() : X;
            auto existing = QVXMLDynamicCast<QVXMLElement>(target);
            if (!existing) {
                QVReportInternalError("existingElement kind is %lu (should be NSXMLElementKind)!",
                                      quint64(target ? target->kind() : QVXMLNodeKind::Invalid));
                complete = false;
            } else {
                complete = updateElementWithElement(existing, element);
            }
        }
        break;
    }
    case QVXMLNodeKind::Attribute:
    case QVXMLNodeKind::Namespace:
    case QVXMLNodeKind::ProcessingInstruction:
    case QVXMLNodeKind::Comment:
    case QVXMLNodeKind::Text:
    case QVXMLNodeKind::DTD:
        // Name, value and range are copied without conversion, so both nodes must be of one kind.
        if (X->kind() != M->kind()) {
            QVReportInternalError("existingNode kind is %lu (should be %lu)!", quint64(X->kind()), quint64(M->kind()));
            complete = false;
            break;
        }
        updateNodeWithNode(*X, *M);
        break;
    default: QVReportInternalError("Unhandled node kind: %lu!", quint64(X->kind())); break;
    }
    X->didChangeValuesForNode();
    if (m_delegate)
        m_delegate->didChangeNode(X);
    return complete;
}

void QVEdit::updateNodeWithNode(QVXMLNode& X, const QVXMLNode& M)
{
    // Text and comments have no name to carry over. Name and value are written where they differ,
    // while the range is copied in every case, since an edit moves nodes whose content is the
    // same.
    if (M.kind() != QVXMLNodeKind::Text && M.kind() != QVXMLNodeKind::Comment && X.name() != M.name())
        X.setName(M.name());
    if (X.stringValue() != M.stringValue())
        X.setStringValue(M.stringValue());
    // A text that gains or loses its CDATA markers keeps its value: the flag says which it is.
    if (QVXMLTextNode* text = QVXMLNodeAs<QVXMLTextNode>(&X); text && M.kind() == QVXMLNodeKind::Text)
        text->setIsCDATA(M.isCDATA());
    X.setRange(M.range());
}

void QVEdit::replaceRootElement(QVXMLDocument& document, const QVXMLRef<QVXMLElement>& M)
{
    // The ranges are read before the element leaves its parsed tree and set again at the end, so
    // that neither detaching nor inserting decides what they are.
    const Range range = M->range(), opening = M->openingTagRange(), closing = M->closingTagRange();
    M->detachCompletely();
    const auto documentNode = QVXMLNodePtr(&document);
    if (auto root = document.rootElement()) {
        const Range old = root->range();
        if (old.location != NotFound && rangeEnd(old) <= m_textStorage->length()) {
            // The old root's text still points at a node that is about to leave the tree. It loses
            // that link and is shown in the colour for invalid XML. The bounds test above keeps
            // the range within the text.
            removeTextAttributeRange(QVXMLNodeAttributeName, old);
            addTextAttributeValueRange(platform::ForegroundColourAttributeName,
                                       QVariant::fromValue(QVXMLConstants::invalidXMLColour()),
                                       old);
        }
        // The new root takes the old one's index, so comments and instructions before and after it
        // keep their places. Without a root it is added behind the document's last child.
        replaceChildAtIndexWithChildForParent(root->index(), M, documentNode);
    } else {
        insertChildAtIndexForParent(M, document.childCount(), documentNode);
    }
    M->setRange(range);
    M->setOpeningTagRange(opening);
    M->setClosingTagRange(closing);
}

void QVEdit::trimChildTextNodesOfAdjacentTo(QVXMLElement& X, const QVXMLElement& M)
{
    for (quint64 i = 0; i < X.childCount(); ++i) {
        const QVXMLNodePtr t = X.childAtIndex(i);
        if (!t || t->kind() != QVXMLNodeKind::Text)
            continue;
        Range R = t->range();
        if (R.location == NotFound)
            continue;
        // Characters that now belong to a tag are taken from the text beside it. Text at 10 of
        // length 8 and a tag at 15 of length 4 overlap by 3, leaving length 5; a tag from 6 to 13
        // cuts the front, giving location 13 and length 5. The second tag is tested against what
        // the first one left.
        for (const Range tagRange : {M.openingTagRange(), M.closingTagRange()}) {
            if (tagRange.location == NotFound || R.location == NotFound)
                continue;
            const quint64 from = std::max(tagRange.location, R.location), to = std::min(rangeEnd(tagRange), rangeEnd(R));
            if (from >= to)
                continue;
            const quint64 overlap = to - from;
            if (from == R.location)
                R = Range{R.location + overlap, R.length - overlap};
            else if (to == rangeEnd(R))
                R.length -= overlap;
            if (R.length == 0)
                R = Range{NotFound, 0};
        }
        t->setRange(R);
    }
}

bool QVEdit::attributeIsEqualTo(const QVXMLNodePtr& a, const QVXMLNodePtr& b)
{
    // Two missing nodes count as equal, one missing node does not. Ranges are not compared, so an
    // attribute that just moved is unchanged.
    if (!a || !b)
        return !a && !b;
    return a->name() == b->name() && a->stringValue() == b->stringValue();
}

bool QVEdit::isNamespacePrefixSchemaRelated(const QString& prefix)
{
    return prefix == QLatin1String("xs") || prefix == QLatin1String("xsi");
}

bool QVEdit::updateElementWithElement(const QVXMLRef<QVXMLElement>& X, const QVXMLRef<QVXMLElement>& M)
{
    // Trimming and renaming the partner tag come first, while X still has its old name and ranges:
    // the old name's length is what finds the partner's name in the text.
    trimChildTextNodesOfAdjacentTo(*X, *M);
    if (!m_fragmentIsClosingTag) {
        // A self-closing tag was opened, "<a/>" to "<a>". Equal tag ranges are left from the old
        // form, and no closing tag exists yet.
        if (X->isSelfClosing() && !M->isSelfClosing() && M->openingTagRange() == M->closingTagRange())
            M->setClosingTagRange(Range{NotFound, 0});
        synchroniseClosingTagForExistingElementWithNewElement(*X, *M);
    } else {
        synchroniseOpeningTagForExistingElementWithNewElement(*X, *M);
    }
    // The comparisons must come before X is overwritten below, after which both sides would agree.
    // When "<a/>" becomes "<a>", the content that follows changes its parent, which an update of X
    // alone cannot express.
    bool complete = X->isSelfClosing() == M->isSelfClosing();
    // A new prefix names another namespace, for the element and what it holds.
    if (X->prefix() != M->prefix() || namespaceURIOf(*X) != namespaceURIOf(*M))
        complete = false;

    // One tag plays both parts, so the end computed below is the end of that tag.
    if (M->isSelfClosing())
        M->setClosingTagRange(M->openingTagRange());
    const quint64 start = M->openingTagRange().location;
    quint64 stop;
    if (M->closingTagRange().location == NotFound) {
        // An element that is not closed reaches to the end of the text. With an opening tag at 10
        // and a closing tag at 30 of length 6, the range is location 10 and length 26.
        stop = m_textStorage->length();
        if (stop < start)
            QVReportInternalError("invalid state: [[_textStorage string] length] (%lu) < openingTagRange.location (%lu)!",
                                  stop, start);
    } else {
        stop = rangeEnd(M->closingTagRange());
        if (stop < start)
            QVReportInternalError("invalid state: closingTagRange.location + closingTagRange.length (%lu) < openingTagRange.location (%lu)!",
                                  stop, start);
    }
    const Range range = start == NotFound || stop <= start ? Range{NotFound, 0} : Range{start, stop - start};

    if (X->name() != M->name())
        X->setName(M->name());
    X->setRange(range);
    X->setOpeningTagRange(M->openingTagRange());
    X->setClosingTagRange(M->closingTagRange());
    X->setSelfClosing(M->isSelfClosing());

    if (m_fragmentIsClosingTag && X->parent())
        moveChildrenNoLongerEncompassedByNodeToNodeStartingAtIndex(X, X->parent(), indexByRange(X) + 1);

    // Attributes, in their order.
    const QVXMLNodeArray A(X->attributeNodes().begin(), X->attributeNodes().end());
    // Both lists are copies, because the loops below add and remove attributes while they run over
    // them.
    const QVXMLNodeArray B(M->attributeNodes().begin(), M->attributeNodes().end());
    // Attributes are paired by position, not by name. With id and class before, and id, title and
    // lang after, class is turned into title in place and lang is added.
    for (size_t i = 0; i < std::min(A.size(), B.size()); ++i) {
        if (!attributeIsEqualTo(A[i], B[i])) {
            if (schemaRelated(A[i]) || schemaRelated(B[i]))
                complete = false;
            // Prefixes and namespaces are compared while the live attribute still has its old
            // name; the update at the end of the loop overwrites it.
            if (!A[i]->prefix().isEmpty() || !B[i]->prefix().isEmpty())
                complete = complete && A[i]->prefix() == B[i]->prefix() && namespaceURIOf(*A[i]) == namespaceURIOf(*B[i]);
            // xml:space decides how the children's white space was parsed.
            if (A[i]->name() == QLatin1String("xml:space") || B[i]->name() == QLatin1String("xml:space"))
                complete = false;
        }
        // Equal pairs are updated as well, since their ranges shift when anything before them
        // changes length.
        updateNodeWithNode(*A[i], *B[i]);
    }
    for (size_t i = B.size(); i < A.size(); ++i) {
        if (schemaRelated(A[i]) || A[i]->name() == QLatin1String("xml:space"))
            complete = false;
        X->removeAttributeForName(A[i]->name());
    }
    for (size_t i = A.size(); i < B.size(); ++i) {
        if (schemaRelated(B[i]) || B[i]->name() == QLatin1String("xml:space"))
            complete = false;
        // The attribute leaves the parsed element before it joins the live one, so that it has one
        // owner at a time. Its range is kept aside and set again once it is in place.
        const Range r = B[i]->range();
        M->removeAttributeForName(B[i]->name());
        B[i]->detachCompletely();
        X->addAttribute(B[i]);
        B[i]->setRange(r);
    }

    // Namespaces: any change among them changes what the names below mean.
    const QVXMLNodeArray NA(X->namespaceNodes().begin(), X->namespaceNodes().end());
    const QVXMLNodeArray NB(M->namespaceNodes().begin(), M->namespaceNodes().end());
    for (size_t i = 0; i < std::min(NA.size(), NB.size()); ++i) {
        // Compared before the update, which makes both sides alike. Pairing is by position here
        // too, so declarations that merely swap places also count as a change.
        if (!attributeIsEqualTo(NA[i], NB[i]))
            complete = false;
        updateNodeWithNode(*NA[i], *NB[i]);
    }
    for (size_t i = NB.size(); i < NA.size(); ++i) {
        complete = false;
        X->removeNamespaceForPrefix(NA[i]->name());
    }
    for (size_t i = NA.size(); i < NB.size(); ++i) {
        complete = false;
        const Range r = NB[i]->range();
        M->removeNamespaceForPrefix(NB[i]->name());
        NB[i]->detachCompletely();
        X->addNamespace(NB[i]);
        NB[i]->setRange(r);
    }
    return complete;
}

// --- Partner tags -----------------------------------------------------------------------------

void QVEdit::synchroniseClosingTagForExistingElementWithNewElement(QVXMLElement& X, QVXMLElement& M)
{
    // The partner's change is registered for undo, so undo and redo bring it back themselves, and
    // a further change here would interfere. An unchanged name needs nothing.
    if (undoManagerIsUndoingOrRedoing() || M.name() == X.name())
        return;
    const Range closing = X.closingTagRange(), opening = X.openingTagRange();
    // A closing tag at the opening tag's location is the same tag, so there is no partner to
    // rename.
    if (M.isSelfClosing() || closing.location == NotFound || closing.location == opening.location)
        return;
    // Skips the "</". For "</ab>" at 30 the name is at 32 with length 2, the length of the old
    // name that is still in the text.
    const Range name{closing.location + 2, quint64(X.name().size())};
    if (rangeEnd(name) > m_textStorage->length()) {
        QVReportInternalError("closingTagNameRange out of bounds for _textStorage: %@ > %ld!!",
                              platform::stringFromRange(name), qint64(m_textStorage->length()));
        return;
    }
    changeTextInRangeReplacementStringRegisterUndoAction(name, M.name(), true);
}

void QVEdit::synchroniseOpeningTagForExistingElementWithNewElement(QVXMLElement& X, QVXMLElement& M)
{
    if (undoManagerIsUndoingOrRedoing() || M.name() == X.name())
        return;
    // Skips the "<". The result is used after the test below has ruled out a missing tag and a
    // name that reaches past the text.
    const Range name{X.openingTagRange().location + 1, quint64(X.name().size())};
    if (X.openingTagRange().location == NotFound || rangeEnd(name) > m_textStorage->length()) {
        QVReportInternalError("existingOpeningTagNameRange out of bounds for _textStorage: %@ > %lu!!",
                              platform::stringFromRange(name), m_textStorage->length());
        return;
    }
    // If the text was not changed, no range may move either.
    if (!changeTextInRangeReplacementStringRegisterUndoAction(name, M.name(), true))
        return;
    // The opening tag lies before the edited closing tag, so its new length pushes everything
    // behind it. Changing "<a>" at 10 to "<abc>" gives 2: the opening tag grows from 3 to 5, and a
    // closing tag at 20 moves to 22 with its length kept, since it already holds the new name.
    const qint64 d = qint64(M.name().size()) - qint64(X.name().size());
    const Range opening = M.openingTagRange();
    const quint64 length = quint64(qint64(opening.length) + d);
    M.setOpeningTagRange(length ? Range{opening.location, length} : Range{NotFound, 0});
    M.setClosingTagRange(moved(M.closingTagRange(), d));
    // The selection and the fragment belong to the closing tag and must follow it, or later steps
    // would work on text 2 characters too early in that example.
    setOriginalSelection(moved(originalSelection(), d));
    m_fragmentRange = moved(m_fragmentRange, d);
}
