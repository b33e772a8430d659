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

// How an element keeps a tag record beside its own (see QVXMLElement's tag records).
namespace QVXMLElementTagForms {
enum TagForm : quintptr {
    AtEdge = 0,   // the element's document and stamp, at its start (opening) or end (closing)
    Nowhere = 1,  // the element's document and stamp, no location
    AsNew = 2,    // a record never stored
};
}  // namespace QVXMLElementTagForms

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

    // The tag records (QVXMLElementTagRecords.cpp). As a parse makes them, each tag is a
    // record as new, or has the element's document and stamp with the opening tag starting
    // where the element starts and the closing tag ending where it ends (or with no location
    // yet): then the word holds the two lengths and each tag's form (low bit set), 8 bytes
    // instead of 32 on every element. Any other pair lives in a block of its own that the word
    // points at. Each change of the element's own record or of a tag record goes through
    // storeRecords(), which keeps the tags as they were read before. The compact word: bit 0
    // set; bits 1-2 and 3-4 the opening and closing tag's form (TagForm); bits 5-31 the closing
    // tag's length; bits 32-63 the opening tag's.
    struct TagRecords {
        QVStoredRange opening;
        QVStoredRange closing;
    };
    using TagForm = QVXMLElementTagForms::TagForm;
    static constexpr quintptr AtEdge = QVXMLElementTagForms::AtEdge;
    static constexpr quintptr Nowhere = QVXMLElementTagForms::Nowhere;
    static constexpr quintptr AsNew = QVXMLElementTagForms::AsNew;
    static constexpr quintptr CompactTags = 1;
    static constexpr int OpeningFormShift = 1;
    static constexpr int ClosingFormShift = 3;
    static constexpr int ClosingShift = 5;
    static constexpr quint32 ClosingLengthLimit = 1u << (32 - ClosingShift);
    // The record of a tag of `form` and `length` beside the element record `range`; `closing`
    // for the closing tag.
    static QVStoredRange tagRecord(const QVStoredRange& range, quintptr form, qint32 length, bool closing)
    {
        if (form == AsNew)
            return QVStoredRange();
        QVStoredRange record = range;
        record.length = length;
        if (form == Nowhere)
            record.setLocation(platform::NotFound);
        else if (closing)
            record.setLocation(range.location() + quint64(qint64(range.length) - qint64(length)));
        return record;
    }
    QVStoredRange openingRecord() const
    {
        if (!(m_tagWord & CompactTags))
            return reinterpret_cast<const TagRecords*>(m_tagWord)->opening;
        return tagRecord(m_range, (m_tagWord >> OpeningFormShift) & 3, qint32(quint32(m_tagWord >> 32)), false);
    }
    QVStoredRange closingRecord() const
    {
        if (!(m_tagWord & CompactTags))
            return reinterpret_cast<const TagRecords*>(m_tagWord)->closing;
        return tagRecord(m_range, (m_tagWord >> ClosingFormShift) & 3, qint32(quint32(m_tagWord) >> ClosingShift), true);
    }
    void storeRecords(const QVStoredRange& range, const QVStoredRange& opening, const QVStoredRange& closing) const;
    // The short ways of storeRecords() for the parse's stores, false where they do not apply:
    // the element's record replaced where the compact tags read the same beside it, and one
    // tag (the closing one with `closing`) stored into the compact word.
    bool storeRangeKeepingTags(const QVStoredRange& range);
    bool storeTagKeepingRange(const QVStoredRange& record, bool closing);
    // Reads `record` (a copy of one of the three) through `document` and stores the three back
    // when the read bound it (only a record without a stamp binds).
    platform::Range readRecord(QVStoredRange record, int which, const QVXMLDocument* document) const
    {
        return record.firstAdjustment >= 0 ? readRange(record, document) : readBindingRecord(record, which, document);
    }
    platform::Range readBindingRecord(QVStoredRange record, int which, const QVXMLDocument* document) const;
    mutable quintptr m_tagWord = CompactTags | AsNew << OpeningFormShift | AsNew << ClosingFormShift;  // mutable: the first read binds an unstamped record
};
