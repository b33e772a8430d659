// A text view over a parsed document for the completion tests: the node at a location is the
// deepest node whose range holds the character there (attributes and namespaces of an element
// first); at or past the end of the text, the deepest element holding the last character.
// The completion ranges start unset.
#pragma once

#include "QVXML/Completion/QVXMLCompletionContextView.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <memory>
#include <optional>
#include <utility>

// Look-ups are worked out afresh on each call by walking down from the document, with nothing
// cached. Node ranges are used as indexes into the text, so the document passed in must be the
// parse of exactly the text passed beside it; the constructor doesn't compare the two.
class FakeCompletionView : public QVXMLCompletionContextView {
public:
    FakeCompletionView(QVXMLRef<QVXMLDocument> document, QString text, platform::Range selection,
                       std::shared_ptr<const platform::AttributedString> markedText = nullptr)
        : m_document(std::move(document)),
          m_text(std::move(text)),
          m_selection(selection),
          m_markedText(std::move(markedText))
    {
    }

    // Answered by nodeAtCursor() when set.
    QVXMLNodePtr forcedNodeAtCursor;
    // Whether nodeAt() answers the document where no node holds the location (else null).
    bool documentBetweenTopLevelNodes = false;

    QString string() const override { return m_text; }
    platform::Range selectedRange() const override { return m_selection; }
    std::shared_ptr<const platform::AttributedString> attributedString() const override { return m_markedText; }
    platform::Range rangeForAttributeOrNamespaceValue(const QVXMLNodePtr& node) const override
    {
        if (!node || (node->kind() != QVXMLNodeKind::Attribute && node->kind() != QVXMLNodeKind::Namespace))
            return Unset;
        const platform::Range range = node->range();
        // A node without a place in the text has no quotes to look for, so the answer is the same
        // unset range as for other kinds of node.
        if (range.isNotFound() || range.length == 0)
            return Unset;
        // The search starts just after the equals sign and steps over whitespace up to the opening
        // quote of either kind.
        qsizetype quote = m_text.indexOf(u'=', qsizetype(range.location)) + 1;
        while (quote < qsizetype(range.end()) && m_text.at(quote) != u'"' && m_text.at(quote) != u'\'')
            ++quote;
        // The quotes themselves are left out. For id='a' at location 10 the range ends at 16 and
        // the opening quote is at 13, so the answer starts at 14 with length 16 - 1 - 14 = 1; for
        // id='' the length is 0.
        return platform::Range{quint64(quote + 1), range.end() - 1 - quint64(quote + 1)};
    }

    QVXMLNodePtr nodeAt(quint64 location) const override
    {
        // In a text of 10 characters, location 10 asks for the element at 9. The check for a
        // location above 0 keeps an empty text from subtracting 1 from an unsigned zero, which
        // would wrap round.
        if (location >= quint64(m_text.size()) && location > 0)
            return elementAt(location - 1);
        const QVXMLNodePtr node = deepestAt(m_document, location);
        return node || !documentBetweenTopLevelNodes ? node : QVXMLNodePtr(m_document);
    }
    QVXMLRef<QVXMLElement> elementAt(quint64 location) const override
    {
        // The step back is repeated here because elementAtCursor() comes in directly, and a caret
        // may stand after the last character.
        const quint64 at = location >= quint64(m_text.size()) && location > 0 ? location - 1 : location;
        QVXMLNodePtr node = deepestAt(m_document, at);
        // A hit on an attribute, text or comment climbs to the nearest enclosing element. Outside
        // the root element the climb runs out of parents and the answer is null.
        while (node && node->kind() != QVXMLNodeKind::Element)
            node = node->parent();
        return QVXMLNodeAs<QVXMLElement>(node);
    }
    QVXMLNodePtr CDATANodeAt(quint64) const override { return nullptr; }
    QVXMLNodePtr nodeAtCursor() const override
    {
        // The forced node overrides this answer alone; elementAtCursor() and the look-ups by
        // location still go by the selection and the tree.
        return forcedNodeAtCursor ? forcedNodeAtCursor : nodeAt(m_selection.location);
    }
    QVXMLRef<QVXMLElement> elementAtCursor() const override { return elementAt(m_selection.location); }
    QVXMLNodePtr nodeForCharacterAt(quint64 location) const override { return nodeAt(location); }
    QVXMLRef<QVXMLElement> elementForCharacterAt(quint64 location) const override { return elementAt(location); }
    QVXMLNodePtr nodeAtPoint(const QPointF&) const override { return nullptr; }

    // The completion ranges are plain storage: the view neither checks them against the text nor
    // derives one from another.
    platform::Range completionFilterRange() const override { return m_filter; }
    void setCompletionFilterRange(platform::Range range) override { m_filter = range; }
    platform::Range completionReplacementRange() const override { return m_replacement; }
    void setCompletionReplacementRange(platform::Range range) override { m_replacement = range; }
    platform::Range completionPreviousReplacementRange() const override { return m_previous; }
    void setCompletionPreviousReplacementRange(platform::Range range) override { m_previous = range; }
    const std::optional<platform::AttributedString>& completionOriginalAttributedString() const override
    {
        // This hands out a reference to the member, so a caller holding it sees the value change
        // with the next set and must not keep it beyond the view's life.
        return m_original;
    }
    void setCompletionOriginalAttributedString(std::optional<platform::AttributedString> text) override
    {
        m_original = std::move(text);
    }

private:
    static constexpr platform::Range Unset{platform::NotFound, 0};

    // Returns null, not the parent, when no child holds the location; each caller decides what
    // stands in for it. The first child whose range holds the location is followed and later
    // siblings are not tried.
    static QVXMLNodePtr deepestAt(const QVXMLNodePtr& parent, quint64 location)
    {
        if (!parent)
            return nullptr;
        for (const QVXMLNodePtr& child : parent->allChildren()) {
            if (!child->range().contains(location))
                continue;
            // Testing these before going deeper makes a location inside an attribute answer that
            // attribute, while one on the tag's name falls through and answers the element.
            if (const auto element = QVXMLNodeAs<QVXMLElement>(child)) {
                for (const QVXMLNodePtr& attribute : element->attributesAndNamespaces())
                    if (attribute->range().contains(location))
                        return attribute;
            }
            const QVXMLNodePtr inner = deepestAt(child, location);
            // A null from the level below means that nothing inside the child holds the location,
            // so the child is itself the deepest node.
            return inner ? inner : child;
        }
        return nullptr;
    }

    QVXMLRef<QVXMLDocument> m_document;
    QString m_text;
    platform::Range m_selection;
    std::shared_ptr<const platform::AttributedString> m_markedText;
    platform::Range m_filter = Unset;
    platform::Range m_replacement = Unset;
    platform::Range m_previous = Unset;
    std::optional<platform::AttributedString> m_original;
};
