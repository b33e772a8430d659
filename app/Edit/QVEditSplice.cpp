// QVEdit: splicing a parsed node M into the live tree as a new node. M goes among the
// children of the element the change was made in, next to the child at the edit; a text
// child it falls into is split around it; an element M without a closing tag takes the
// siblings that follow it (it runs to its parent's end), and an element whose closing tag
// was retyped hands the children it no longer covers to its parent.
//
// A splice always leaves the edit unhandled: the moved nodes keep the ranges they had, M's
// descendants those of the parsed text, until the full markup replaces the tree.
#include "app/Edit/QVEdit.h"
#include "app/Edit/QVEditRanges.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "app/Edit/QVEditDelegate.h"
#include "platform/text/TextStorage.h"

using platform::NotFound;
using platform::Range;
using namespace QVEditRanges;

namespace {



bool isText(const QVXMLNodePtr& node)
{
    return node && node->kind() == QVXMLNodeKind::Text;
}

// A node's ranges, to set again after it moved (a move binds ranges to the new document).
struct Ranges {
    Range range, opening, closing;
    std::vector<std::pair<QVXMLNodePtr, Range>> attributes;

    explicit Ranges(const QVXMLNodePtr& node) : range(node->range())
    {
        if (auto element = QVXMLDynamicCast<QVXMLElement>(node)) {
            opening = element->openingTagRange();
            closing = element->closingTagRange();
            for (const QVXMLNodePtr& a : element->attributeNodes())
                attributes.emplace_back(a, a->range());
            for (const QVXMLNodePtr& n : element->namespaceNodes())
                attributes.emplace_back(n, n->range());
        }
    }
    void restore(const QVXMLNodePtr& node) const
    {
        node->setRange(range);
        if (auto element = QVXMLDynamicCast<QVXMLElement>(node)) {
            element->setOpeningTagRange(opening);
            element->setClosingTagRange(closing);
            for (const auto& [a, r] : attributes)
                a->setRange(r);
        }
    }
};

QString trimmedUnlessPreserved(const QString& text, bool preserves)
{
    return preserves ? text : text.trimmed();
}

}  // namespace

void QVEdit::insertChildAtIndexForParent(const QVXMLNodePtr& child, quint64 index, const QVXMLNodePtr& parent)
{
    changeChildrenOfParent(child, parent, [&] { parent->insertChildAtIndex(child, index); });
}

void QVEdit::replaceChildAtIndexWithChildForParent(quint64 index, const QVXMLNodePtr& child, const QVXMLNodePtr& parent)
{
    changeChildrenOfParent(child, parent, [&] { parent->replaceChildAtIndexWithNode(index, child); });
}

// Puts `child` into `parent` through `change`, keeping the ranges the child had (a move binds
// ranges to the new document) and telling the delegate around the change.
void QVEdit::changeChildrenOfParent(const QVXMLNodePtr& child, const QVXMLNodePtr& parent,
                                    const std::function<void()>& change)
{
    if (!parent || (parent->kind() != QVXMLNodeKind::Document && parent->kind() != QVXMLNodeKind::Element)) {
        QVReportInternalError("parent must be a document or an element, but is %@",
                              parent ? parent->QVXMLNodeDescription() : QStringLiteral("(null)"));
        return;
    }
    const Ranges ranges(child);
    if (m_delegate)
        m_delegate->willChangeChildrenForNode(parent);
    change();
    ranges.restore(child);
    if (m_delegate)
        m_delegate->didChangeChildrenForNode(parent);
}

void QVEdit::tagTextRange(const QVXMLNodePtr& node, Range range)
{
    if (range.location == NotFound)
        return;
    addTextAttributeValueRange(QVXMLNodeAttributeName,
                               QVariant::fromValue(QVXMLStringAttribute::stringAttributeWithNodeLink(
                                   node, node ? node->attributeLink() : QVXMLStringAttributeLink())),
                               Range{range.location, range.length + 1});
}

void QVEdit::tagWithNearestPreviousNode(const QVXMLNodePtr& before, Range range)
{
    if (range.location == NotFound || range.length == 0)
        return;
    QVXMLNodePtr node = before ? before->previousNode() : nullptr;
    while (node && !intersects(node->range(), range))
        node = node->previousNode();
    if (node)
        tagTextRange(node, Range{range.location, range.length - 1});
}

void QVEdit::moveNewNodeToExistingNode(const QVXMLNodePtr& M, const QVXMLNodePtr& N)
{
    const Ranges ranges(M);
    M->detachCompletely();
    ranges.restore(M);
    if (auto element = QVXMLDynamicCast<QVXMLElement>(N)) {
        moveNewNodeToExistingElement(M, element);
    } else if (auto document = QVXMLDynamicCast<QVXMLDocument>(N)) {
        if (auto newRoot = QVXMLDynamicCast<QVXMLElement>(M))
            replaceRootElement(*document, newRoot);
    } else {
        QVLog(QVLogLevelInformation, "is this bad?");
    }
}

namespace {

// The index of the first child of `X` whose range ends at or after `location`, found by halving
// (sibling ranges are in text order): a root of a hundred thousand children is not walked
// whole per keystroke. A child without a range on the way makes the answer 0 (walk them all).
quint64 firstChildEndingAtOrAfter(const QVXMLElement& X, quint64 location)
{
    quint64 low = 0, high = X.childCount();
    while (low < high) {
        const quint64 middle = low + (high - low) / 2;
        const QVXMLNodePtr child = X.childAtIndex(middle);
        const Range r = child ? child->range() : Range{NotFound, 0};
        if (r.location == NotFound)
            return 0;
        if (rangeEnd(r) < location)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

void QVEdit::moveNewNodeToExistingElement(const QVXMLNodePtr& M, const QVXMLRef<QVXMLElement>& X)
{
    const Range E = m_editedRange;
    const qint64 C = m_changeInLength;
    if (auto element = QVXMLDynamicCast<QVXMLElement>(M))
        trimChildTextNodesOfAdjacentTo(*X, *element);
    const Range m = M->range();
    auto intoM = [&](quint64 from) {
        if (auto element = QVXMLDynamicCast<QVXMLElement>(M))
            moveChildrenOfNodeEncompassedByNewNodeStartingAtIndex(*X, *element, from);
    };

    // Children that end before the change take no part: the walk starts past them.
    for (quint64 i = firstChildEndingAtOrAfter(*X, E.location); i < X->childCount(); ++i) {
        const QVXMLNodePtr c = X->childAtIndex(i);
        const Range cr = c ? c->range() : Range{NotFound, 0};
        if (cr.location == NotFound)
            continue;
        if (C < 0) {
            if (cr.location <= E.location && E.location < rangeEnd(cr) && isText(c) && isText(M)) {
                replaceChildAtIndexWithChildForParent(i, M, X);
                break;
            }
            continue;
        }
        if (cr.location == E.location || cr.location == rangeEnd(E)) {
            if (isText(c) && isText(M)) {
                replaceChildAtIndexWithChildForParent(i, M, X);
            } else {
                if (isText(c) && rangeEnd(m) > cr.location) {
                    const quint64 cut = std::min(cr.length, rangeEnd(m) - cr.location);
                    c->setRange(cr.length > cut ? Range{rangeEnd(m), cr.length - cut} : Range{NotFound, 0});
                }
                insertChildAtIndexForParent(M, i, X);
                intoM(i + 1);
            }
            break;
        }
        if (rangeEnd(cr) == E.location) {
            if (isText(c) && isText(M)) {
                replaceChildAtIndexWithChildForParent(i, M, X);
            } else {
                insertChildAtIndexForParent(M, i + 1, X);
                intoM(i + 2);
            }
            break;
        }
        if (E.location < cr.location) {
            insertChildAtIndexForParent(M, i, X);
            intoM(i + 1);
            break;
        }
        if (cr.location <= E.location && E.location < rangeEnd(cr)) {
            if (isText(c))
                splitTextChildAroundNewNode(X, i, M);
            break;
        }
    }
    if (!M->parent())
        insertChildAtIndexForParent(M, X->childCount(), X);
}

void QVEdit::splitTextChildAroundNewNode(const QVXMLRef<QVXMLElement>& X, quint64 i, const QVXMLNodePtr& M)
{
    const QVXMLNodePtr c = X->childAtIndex(i);
    const Range cr = c->range(), m = M->range();
    const quint64 from = std::max(cr.location, m.location), to = std::min(rangeEnd(cr), rangeEnd(m));
    if (m.location == NotFound || from >= to) {
        // M lies in c without overlapping it (an insertion): c keeps what comes before M.
        if (m.location != NotFound && rangeEnd(cr) > m.location && m.location >= cr.location)
            c->setRange(Range{cr.location, m.location - cr.location});
        insertChildAtIndexForParent(M, i + 1, X);
        if (auto element = QVXMLDynamicCast<QVXMLElement>(M))
            moveChildrenOfNodeEncompassedByNewNodeStartingAtIndex(*X, *element, i + 2);
        return;
    }
    if (from < cr.location)
        QVReportInternalError("invalid state: overlapRange.location (%lu) < childRange.location (%lu)!", from,
                              cr.location);
    const bool preserves = c->preservesSpaces();
    const QString text = c->stringValue();
    // The node's value and its text may differ (references); cut by positions in the text.
    const QString source = m_textStorage->string().mid(cr.location, cr.length);
    const QString before = trimmedUnlessPreserved(source.left(qsizetype(from - cr.location)), preserves);
    const QString after =
        rangeEnd(cr) > rangeEnd(m) ? trimmedUnlessPreserved(source.mid(qsizetype(rangeEnd(m) - cr.location)), preserves) : QString();
    (void)text;
    quint64 index = i;
    if (!before.isEmpty()) {
        c->setStringValue(source.left(qsizetype(from - cr.location)));
        removeTextAttributeRange(QVXMLNodeAttributeName, Range{cr.location, std::min(cr.length + 1, m_textStorage->length() - cr.location)});
        c->setRange(Range{cr.location, from - cr.location});
        tagTextRange(c, c->range());
        insertChildAtIndexForParent(M, i + 1, X);
        index = i + 1;
    } else {
        removeTextAttributeRange(QVXMLNodeAttributeName, Range{cr.location, std::min(cr.length + 1, m_textStorage->length() - cr.location)});
        tagWithNearestPreviousNode(c, Range{cr.location, from - cr.location + 1});
        replaceChildAtIndexWithChildForParent(i, M, X);
        index = i;
    }
    if (rangeEnd(cr) > rangeEnd(m)) {
        const Range rest{rangeEnd(m), rangeEnd(cr) - rangeEnd(m)};
        if (!after.isEmpty()) {
            auto node = QVXMLNode::textWithStringValue(source.mid(qsizetype(rangeEnd(m) - cr.location)));
            node->setRange(rest);
            insertChildAtIndexForParent(node, index + 1, X);
            node->setRange(rest);
            tagTextRange(node, rest);
        } else {
            tagWithNearestPreviousNode(c, Range{rest.location, rest.length + 1});
        }
    }
    if (auto element = QVXMLDynamicCast<QVXMLElement>(M))
        moveChildrenOfNodeEncompassedByNewNodeStartingAtIndex(*X, *element, M->index() + 1);
}

void QVEdit::moveChildrenOfNodeEncompassedByNewNodeStartingAtIndex(QVXMLNode& P, QVXMLElement& M, quint64 i)
{
    while (i < P.childCount()) {
        const QVXMLNodePtr child = P.childAtIndex(i);
        if (M.closingTagRange().location != NotFound && !intersects(M.range(), child->range()))
            break;
        const Ranges ranges(child);
        child->detach();
        M.appendNewChild(child);
        ranges.restore(child);
    }
}

void QVEdit::moveChildrenNoLongerEncompassedByNodeToNodeStartingAtIndex(const QVXMLRef<QVXMLElement>& X,
                                                                        const QVXMLNodePtr& Y, quint64 j)
{
    const Range xr = X->range(), closing = X->closingTagRange();
    for (quint64 i = 0; i < X->childCount();) {
        const QVXMLNodePtr c = X->childAtIndex(i);
        const Range cr = c->range();
        if (closing.location != NotFound && cr.location != NotFound && !intersects(cr, xr)) {
            const Ranges ranges(c);
            c->detach();
            auto document = QVXMLDynamicCast<QVXMLDocument>(Y);
            const bool fits = !document
                              || (c->kind() == QVXMLNodeKind::Element && !document->rootElement())
                              || (c->kind() != QVXMLNodeKind::Element && !isText(c));
            if (fits) {
                insertChildAtIndexForParent(c, j, Y);
                ranges.restore(c);
                ++j;
            }
            continue;
        }
        if (isText(c) && intersects(cr, closing)) {
            const quint64 e = rangeEnd(closing);
            if (rangeEnd(cr) < e) {
                // Nothing sound can be made of a text that ends inside the closing tag: it is
                // left to the full markup (ranges only are logged, never the text).
                QVLog(QVLogLevelInformation,
                      "invalid state: NSMaxRange(nextChildNodeRange) (%lu) < NSMaxRange(oldParentClosingTagRange) (%lu)!@",
                      rangeEnd(cr), e);
                QVLog(QVLogLevelInformation, "selection: %@; edited range: %@; change in length: %ld; fragment range: %@",
                      platform::stringFromRange(originalSelection()), platform::stringFromRange(m_editedRange),
                      m_changeInLength, platform::stringFromRange(m_fragmentRange));
                QVReportInternalError("terminating...");
                return;
            }
            const quint64 o = std::max(cr.location, closing.location);
            const QString source = m_textStorage->string().mid(cr.location, cr.length);
            const bool preserves = c->preservesSpaces();
            const QString before = trimmedUnlessPreserved(source.left(qsizetype(o - cr.location)), preserves);
            const QString afterText = source.mid(qsizetype(e - cr.location));
            const QString after = trimmedUnlessPreserved(afterText, preserves);
            bool detached = false;
            if (!before.isEmpty()) {
                c->setStringValue(source.left(qsizetype(o - cr.location)));
                c->setRange(Range{cr.location, o - cr.location});
                tagTextRange(c, c->range());
            } else {
                tagWithNearestPreviousNode(c, Range{cr.location, o - cr.location + 1});
                c->detach();
                detached = true;
            }
            const Range rest{e, rangeEnd(cr) - e};
            if (!after.isEmpty()) {
                auto node = QVXMLNode::textWithStringValue(afterText);
                node->setRange(rest);
                insertChildAtIndexForParent(node, j, Y);
                node->setRange(rest);
                tagTextRange(node, rest);
                ++j;
            } else if (rest.length) {
                tagWithNearestPreviousNode(c, Range{rest.location, rest.length + 1});
            }
            if (detached)
                continue;
        }
        ++i;
    }
}
