// QVTextView: stepping through a document's values as through the fields of a form, either
// the attribute and namespace values alone or every value stop in document order (values,
// whole attributes, comment insides, texts, the empty inside of empty elements).
//
// The walks read the node of each character: a node answers from its second character on,
// so walking backwards the first position where a node m is answered is m's location + 1.
// Each walk stops when a step would land on the node it is already on, so none can loop.
#include "app/Editor/QVTextView.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"

using platform::NotFound;
using platform::Range;

namespace QVTextViewValueNavigation {

bool isAttributeOrNamespace(const QVXMLNode* node)
{
    return node && (node->kind() == QVXMLNodeKind::Attribute || node->kind() == QVXMLNodeKind::Namespace);
}

// The attribute or namespace `offset` places from `node` in its element's text order; none
// past either end.
QVXMLNodePtr siblingAttribute(const QVXMLNode& node, int offset)
{
    const QVXMLNodePtr parent = node.parent();
    const QVXMLElement* element = parent ? parent->asElement() : nullptr;
    if (!element)
        return nullptr;
    const QVXMLNodeArray all = element->attributesAndNamespaces();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == &node) {
            const qint64 j = qint64(i) + offset;
            return j >= 0 && j < qint64(all.size()) ? all[size_t(j)] : nullptr;
        }
    return nullptr;
}

// An element without children that is written with a closing tag: its empty inside is a stop.
bool hasEmptyInside(const QVXMLNode& node)
{
    const QVXMLElement* element = node.asElement();
    return element && !element->isSelfClosing() && element->childCount() == 0;
}

quint64 maximumSteps(const QVTextView& view)
{
    return 4 * (view.textStorage().length() + 16);
}

}  // namespace QVTextViewValueNavigation

namespace valuenav = QVTextViewValueNavigation;

namespace QVTextViewValueNavigation {

// The first attribute or namespace value after (+1) or before (-1) the caret, in document
// order: each element's attributes and namespaces in turn, then on to the next node.
void selectAttributeOrNamespaceValue(QVTextView& view, int direction)
{
    QVXMLNodePtr node = view.nodeAtCursor();
    const quint64 S = view.selectedRange().location;
    if (!node || S == NotFound)
        return;
    const bool forwards = direction > 0;
    const auto step = [forwards](const QVXMLNode& n) { return forwards ? n.nextNode() : n.previousNode(); };
    while (node) {
        if (isAttributeOrNamespace(node.get())) {
            const Range value = view.rangeForAttributeOrNamespaceValue(node.get());
            if (!value.isNotFound() && (forwards ? value.location > S : value.location < S)) {
                view.selectRange(value);
                return;
            }
            QVXMLNodePtr sibling = siblingAttribute(*node, direction);
            node = sibling ? sibling : (node->parent() ? step(*node->parent()) : nullptr);
        } else if (const QVXMLElement* element = node->asElement()) {
            const QVXMLNodeArray attributes = element->attributesAndNamespaces();
            node = attributes.empty() ? step(*node) : (forwards ? attributes.front() : attributes.back());
        } else {
            node = step(*node);
        }
    }
}

}  // namespace QVTextViewValueNavigation

void QVTextView::selectNextAttributeOrNamespaceValue()
{
    valuenav::selectAttributeOrNamespaceValue(*this, +1);
}

void QVTextView::selectPreviousAttributeOrNamespaceValue()
{
    valuenav::selectAttributeOrNamespaceValue(*this, -1);
}

void QVTextView::selectNextValue()
{
    QVXMLNodePtr node = nodeAtCursor();
    const Range selection = selectedRange();
    if (!node || selection.isNotFound())
        return;
    breakUndoCoalescing();
    const quint64 S = selection.location, E = selection.end(), length = m_textStorage->length();
    // Each rule either selects (true) or names the node to go on with (null: stop).
    const auto stepOnce = [&](const QVXMLNodePtr& n, bool& selected) -> QVXMLNodePtr {
        const Range range = n->range();
        const quint64 L = range.location;
        if (S < L || E == L) {
            selectRange(range);
            selected = true;
            return nullptr;
        }
        if (valuenav::isAttributeOrNamespace(n.get())) {
            const Range value = rangeForAttributeOrNamespaceValue(n.get());
            if (selection == range
                || (!value.isNotFound() && (value.location > E || (value.location == E && value.length > 0)))) {
                selectRange(value);
                selected = !value.isNotFound();
                return nullptr;
            }
            if (QVXMLNodePtr next = valuenav::siblingAttribute(*n, +1))
                return next;
            const QVXMLNodePtr element = n->parent();
            if (!element)
                return nullptr;
            const Range inside = rangeForValue(element.get());
            if (valuenav::hasEmptyInside(*element) && !inside.isNotFound()) {
                selectRange(inside);
                selected = true;
                return nullptr;
            }
            return element->nextNode();
        }
        switch (n->kind()) {
        case QVXMLNodeKind::Element: {
            if (S >= length)
                return nullptr;
            const Range inside = rangeForValue(n.get());
            for (quint64 p = S + 1; p < length; ++p) {
                const QVXMLNodePtr m = nodeAt(p);
                if (!m)
                    return nullptr;
                if (m == n && valuenav::hasEmptyInside(*n) && !inside.isNotFound() && inside.location > S
                    && inside.location == p) {
                    selectRange(inside);
                    selected = true;
                    return nullptr;
                }
                const Range mRange = m->range();
                if ((m != n && mRange.location == S) || mRange.isNotFound() || mRange.location > S)
                    return m;
            }
            return nullptr;
        }
        case QVXMLNodeKind::ProcessingInstruction: {
            if (E > range.end()) {
                selectRange(range);
                selected = true;
                return nullptr;
            }
            // The XML declaration: on to the first node after it.
            const QVXMLRef<QVXMLDocument> document = n->rootDocument();
            const QVXMLNodePtr first = document && document->childCount() > 0 ? document->childAtIndex(0) : nullptr;
            if (first && !first->range().isNotFound()) {
                selectRange(first->range());
                selected = true;
            }
            return nullptr;
        }
        default: {
            const Range value = rangeForValue(n.get());
            if (selection == range && !value.isNotFound() && value != selection) {
                selectRange(value);
                selected = true;
                return nullptr;
            }
            return n->nextNode();
        }
        }
    };
    bool selected = false;
    // Each step moves on in the tree or stops; the bound only guards against a tree whose
    // ranges disagree with its order.
    for (quint64 steps = 0; node && !node->range().isNotFound() && !selected && steps < valuenav::maximumSteps(*this);
         ++steps) {
        QVXMLNodePtr next = stepOnce(node, selected);
        if (next == node)
            break;
        node = std::move(next);
    }
    ensureCursorVisible();
}

void QVTextView::selectPreviousValue()
{
    QVXMLNodePtr node = nodeAtCursor();
    const Range selection = selectedRange();
    if (!node || selection.isNotFound())
        return;
    breakUndoCoalescing();
    const quint64 S = selection.location, E = selection.end();
    const auto stepOnce = [&](const QVXMLNodePtr& n, bool& selected) -> QVXMLNodePtr {
        const Range range = n->range();
        const quint64 L = range.location;
        const auto select = [&](Range r) {
            selectRange(r);
            selected = !r.isNotFound();
            return nullptr;
        };
        if (valuenav::isAttributeOrNamespace(n.get())) {
            const Range value = rangeForAttributeOrNamespaceValue(n.get());
            if (S >= range.end())
                return select(value);
            if (S > L && S < range.end())
                return select(range);
            if (selection != range && !value.isNotFound() && value.location <= E)
                return select(range);
            if (QVXMLNodePtr previous = valuenav::siblingAttribute(*n, -1))
                return previous;
            return n->parent();
        }
        switch (n->kind()) {
        case QVXMLNodeKind::Document: return nullptr;
        case QVXMLNodeKind::Element: {
            if (S == 0)
                return nullptr;
            for (quint64 p = S - 1;; --p) {
                const QVXMLNodePtr m = nodeAt(p);
                if (!m)
                    return nullptr;
                const Range mRange = m->range();
                if (!mRange.isNotFound() && p == mRange.location + 1)
                    return select(mRange);
                if (m != n) {
                    if (!m->asElement())
                        return m;
                    const Range inside = rangeForValue(m.get());
                    if (valuenav::hasEmptyInside(*m) && !inside.isNotFound() && inside.location == p && p < S)
                        return select(Range{p, 0});
                    const Range name = m->asElement()->nameRangeIncludingPrefix(true);
                    if (!name.isNotFound() && p <= name.end())
                        return select(mRange);
                }
                if (mRange.isNotFound() || mRange.location > S || p == 0)
                    return m;
            }
        }
        default: {
            const Range value = rangeForValue(n.get());
            if (S >= range.end())
                return select(value);
            if (selection == range || value.isNotFound() || value.location > E)
                return n->previousNodeIncludingNamespacesAndAttributes();
            return select(range);
        }
        }
    };
    bool selected = false;
    // Each step moves on in the tree or stops; the bound only guards against a tree whose
    // ranges disagree with its order.
    for (quint64 steps = 0; node && !node->range().isNotFound() && !selected && steps < valuenav::maximumSteps(*this);
         ++steps) {
        QVXMLNodePtr next = stepOnce(node, selected);
        if (next == node)
            break;
        node = std::move(next);
    }
    ensureCursorVisible();
}
