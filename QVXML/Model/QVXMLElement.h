// The parsed element of the editor: an element with three ranges (the whole element, the
// start tag, the end tag), its incomplete and self-closing flags, its attribute and
// namespace nodes in text order, and tag tests for the cursor.
//
// The three ranges follow the concrete node's rules with two differences: an insertion at
// a range's edge never widens it (no merging at either end), and a range stored without a
// stamp binds itself to the document it is first read through.
#pragma once

#include "QVXML/Model/QVXMLAbstractElement.h"
#include "QVXML/Model/QVXMLNodeRef.h"

class QVXMLElement : public QVXMLAbstractElement {
public:
    // A new element of that name (and URI); null when the platform refuses the name.
    static QVXMLRef<QVXMLElement> elementWithName(const QString& name);
    static QVXMLRef<QVXMLElement> elementWithNameURI(const QString& name, const QString& URI);
    // The text lives in the platform element only: the model has no children.
    static QVXMLRef<QVXMLElement> elementWithNameStringValue(const QString& name, const QString& value);
    static QVXMLRef<QVXMLElement> elementWithNameChildrenAttributes(const QString& name, const QVXMLNodeArray& children,
                                                                    const QVXMLNodeArray& attributes);
    // The element written in `text`, wrapped one level deep; null and the platform's error
    // when the text is not one well-formed element.
    static QVXMLRef<QVXMLElement> elementWithXMLStringError(const QString& text, platform::Error* error);
    // Wraps an existing platform element; null for a node that is not an element.
    static QVXMLRef<QVXMLElement> elementWithNSXMLNode(platform::XMLRef<platform::XMLNode> element);

    using QVXMLAbstractElement::QVXMLAbstractElement;
    ~QVXMLElement() override;

    // --- Ranges (UTF-16 code units) -----------------------------------------------------
    platform::Range rangeAdjustedForDocument(const QVXMLDocument* document) const override;
    void setRangeUnadjustedForDocument(const platform::Range& range, const QVXMLDocument* document) override;
    platform::Range openingTagRange() const override;
    void setOpeningTagRange(const platform::Range& range);
    platform::Range openingTagRangeAdjustedForDocument(const QVXMLDocument* document) const;
    void setOpeningTagRangeUnadjustedForDocument(const platform::Range& range, const QVXMLDocument* document);
    platform::Range closingTagRange() const override;
    void setClosingTagRange(const platform::Range& range);
    platform::Range closingTagRangeAdjustedForDocument(const QVXMLDocument* document) const;
    void setClosingTagRangeUnadjustedForDocument(const platform::Range& range, const QVXMLDocument* document);
    QVRange storedOpeningTagRange() const { return openingRecord().toQVRange(); }
    QVRange storedClosingTagRange() const { return closingRecord().toQVRange(); }

    // Binds the three ranges to `document`'s current text (stamp: its edit count); the
    // descendants keep theirs.
    void documentDidChangeTo(const QVXMLDocument* document) override;

    // Caret positions strictly inside the tag: after its "<" and before its ">".
    bool locationIsInOpeningTag(quint64 location) const;
    bool locationIsInClosingTag(quint64 location) const;
    // The element's name right after the "<" of its range, with or without the prefix.
    platform::Range nameRangeIncludingPrefix(bool includingPrefix) const;
    // Attribute and namespace nodes ordered by their ranges (a namespace first on equal
    // locations, nodes without a range last).
    QVXMLNodeArray attributesAndNamespaces() const;

    bool isIncomplete() const { return flag(QVXMLNodeFlags::incomplete); }
    void setIncomplete(bool incomplete) { setFlag(QVXMLNodeFlags::incomplete, incomplete); }
    bool isSelfClosing() const { return flag(QVXMLNodeFlags::selfClosing); }
    void setSelfClosing(bool selfClosing) { setFlag(QVXMLNodeFlags::selfClosing, selfClosing); }

    // The abstract element's insertion; an element child is then bound to this element's
    // document.
    void insertChildAtIndex(const QVXMLNodePtr& child, quint64 index) override;
    void appendNewChild(const QVXMLNodePtr& child) override;
    void insertObjectInAllChildrenAtIndex(const QVXMLNodePtr& child, quint64 index) { insertChildAtIndex(child, index); }
    void removeObjectFromAllChildrenAtIndex(quint64 index) { removeChildAtIndex(index); }

    void replaceRangeDocument(const QVXMLDocument* from, const QVXMLDocument* to) override;

    const char* className() const override { return "QVXMLElement"; }
    using QVXMLAbstractNode::asElement;
    QVXMLElement* asElement() override { return this; }

protected:
    QVXMLRef<QVXMLNode> makeEmptyCopy() const override;
    void copyFieldsTo(QVXMLNode& copy) const override;

private:
    // Reads a stored tag or element record through `document`, binding an unstamped record.
    platform::Range readRange(QVStoredRange& stored, const QVXMLDocument* document) const;
    void storeRange(QVStoredRange& stored, const platform::Range& range, const QVXMLDocument* document);

    // The tag records (QVXMLElementTagRecords.cpp). As a parse makes them, the opening tag
    // starts where the element starts and the closing tag ends where it ends, both with the
    // element's document and stamp: then the word holds their two lengths (low bit set), 8
    // bytes instead of 32 on every element. Any other pair lives in a block of its own that
    // the word points at. Each change of the element's own record or of a tag record goes
    // through storeRecords(), which keeps the tags as they were read before.
    struct TagRecords {
        QVStoredRange opening;
        QVStoredRange closing;
    };
    QVStoredRange openingRecord() const
    {
        if (!(m_tagWord & CompactTags))
            return reinterpret_cast<const TagRecords*>(m_tagWord)->opening;
        QVStoredRange record = m_range;
        record.length = qint32(quint32(m_tagWord >> 32));
        return record;
    }
    QVStoredRange closingRecord() const
    {
        if (!(m_tagWord & CompactTags))
            return reinterpret_cast<const TagRecords*>(m_tagWord)->closing;
        return closingAt(m_range, qint32((m_tagWord >> 1) & 0x7fffffffu));
    }
    // The closing tag of `length` that ends where `range` ends, with its document and stamp.
    static QVStoredRange closingAt(const QVStoredRange& range, qint32 length)
    {
        QVStoredRange record = range;
        record.length = length;
        record.setLocation(range.location() + quint64(qint64(range.length) - qint64(length)));
        return record;
    }
    void storeRecords(const QVStoredRange& range, const QVStoredRange& opening, const QVStoredRange& closing) const;
    // Reads `record` (a copy of one of the three) through `document` and stores the three back
    // when the read bound it.
    platform::Range readRecord(QVStoredRange record, int which, const QVXMLDocument* document) const;
    static constexpr quintptr CompactTags = 1;
    mutable quintptr m_tagWord = CompactTags;  // mutable: the first read binds an unstamped record
};
