/*
 * Creates elements over platform nodes and keeps three ranges per element in step with a
 * document's edit log. A setter takes a copy of the current record, gives it the new range and the
 * document's stamp, then tries a compact store and falls back to storeRecords(). A getter goes
 * through readRecord(), which maps the record through the log and stores it back only if the read
 * bound it. Compact tag records are computed from m_range, so the tags have to be read before
 * m_range changes. Inserting an element child rebinds its ranges to this element's document.
 */
#include "QVXML/Model/QVXMLElement.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLModelReport.h"
#include "platform/xml/XMLElement.h"

using platform::XMLNodeKind;

namespace {

// Keeps null as null, so a name or text that the platform refuses gives no model element instead
// of one around nothing.
QVXMLRef<QVXMLElement> wrap(platform::XMLRef<platform::XMLElement> element)
{
    return element ? QVXMLMakeNode<QVXMLElement>(platform::XMLRef<platform::XMLNode>(element)) : nullptr;
}

}  // namespace

// --- Factories ------------------------------------------------------------------------------------

QVXMLRef<QVXMLElement> QVXMLElement::elementWithName(const QString& name)
{
    return wrap(platform::XMLElement::elementWithName(name));
}

// Only a null URI takes the plain path; an empty but non-null string still goes to the platform's
// URI factory.
QVXMLRef<QVXMLElement> QVXMLElement::elementWithNameURI(const QString& name, const QString& URI)
{
    if (URI.isNull())
        return elementWithName(name);
    return wrap(platform::XMLElement::elementWithNameURI(name, URI));
}

QVXMLRef<QVXMLElement> QVXMLElement::elementWithNameStringValue(const QString& name, const QString& value)
{
    QVXMLRef<QVXMLElement> element = elementWithName(name);
    // The value goes straight to the platform node, past the model's child operations, so no model
    // text node is made for it.
    if (element)
        element->NSXMLNode()->setStringValue(value);
    return element;
}

QVXMLRef<QVXMLElement> QVXMLElement::elementWithNameChildrenAttributes(const QString& name,
                                                                       const QVXMLNodeArray& children,
                                                                       const QVXMLNodeArray& attributes)
{
    QVXMLRef<QVXMLElement> element = elementWithName(name);
    // Children and attributes go through the model's own setters, and only once the name has been
    // accepted.
    if (element) {
        element->setChildren(children);
        element->setAttributes(attributes);
    }
    return element;
}

QVXMLRef<QVXMLElement> QVXMLElement::elementWithXMLStringError(const QString& text, platform::Error* error)
{
    return wrap(platform::XMLElement::elementWithXMLStringError(text, error));
}

QVXMLRef<QVXMLElement> QVXMLElement::elementWithNSXMLNode(platform::XMLRef<platform::XMLNode> element)
{
    // The kind is tested before the reference is moved into the new node; a null reference and a
    // node of another kind both give null.
    if (!element || element->kind() != XMLNodeKind::Element)
        return nullptr;
    return QVXMLMakeNode<QVXMLElement>(std::move(element));
}

// --- Ranges ---------------------------------------------------------------------------------------

platform::Range QVXMLElement::readRange(QVStoredRange& stored, const QVXMLDocument* document) const
{
    // Without a document there is no log to map through, so the stored numbers are returned as
    // they are and the record stays unbound.
    if (!document)
        return NSRangeFromQVRange(QVMakeRange(stored.location(), stored.length));
    if (!document->rangeAdjustments()) {
        // No edit log: the record reads as stored (what the mapping below gives, without
        // building the range record). An unstamped record of another document is bound.
        if (stored.firstAdjustment < 0 && stored.documentSerial != document->serial()) {
            stored.documentSerial = document->serial();
            stored.firstAdjustment = 0;
        }
        return NSRangeFromQVRange(QVMakeRange(stored.location(), stored.length));
    }
    // Both merge flags are false, so text inserted exactly at the start or end of the range stays
    // outside it.
    const QVRange mapped = document->adjustedStoredRange(stored, false, false);
    // A record stored without a stamp is taken to be in the text as it stands at its
    // first read, and follows the edits from then on.
    if (stored.firstAdjustment < 0) {
        // The write goes to the caller's record. Readers pass a copy, so the binding lasts only
        // because the path for unstamped records stores it back into the element.
        stored.documentSerial = document->serial();
        stored.firstAdjustment = mapped.firstAdjustment;
    }
    return NSRangeFromQVRange(mapped);
}

// With a log, the record gets the next record number, so edits already logged are not applied to
// the new range. Without a log, a record of another document gets stamp 0 and one already bound
// keeps its stamp. A null document changes only the location and length.
void QVXMLElement::storeRange(QVStoredRange& stored, const platform::Range& range, const QVXMLDocument* document)
{
    // In place: the stored document and stamp stay, the location and length are replaced.
    stored.store(range);
    if (document)
        document->stampStoredRange(stored);
}

platform::Range QVXMLElement::rangeAdjustedForDocument(const QVXMLDocument* document) const
{
    // The number names the record to write back if the read binds it: 0 for the element, 1 for the
    // opening tag, 2 for the closing tag.
    const platform::Range result = readRecord(m_range, 0, document);
    QVXMLCheckRange(result, "range after being adjusted for node's document", "-[QVXMLElement rangeAdjustedForDocument:]");
    return result;
}

void QVXMLElement::setRangeUnadjustedForDocument(const platform::Range& range, const QVXMLDocument* document)
{
    QVXMLCheckRange(range, "range before being adjusted for node's document",
                    "-[QVXMLElement setRange:unadjustedForDocument:]");
    // Work on a copy: m_range must keep its old value until the tags have been read, because
    // compact tags take their location, document and stamp from it.
    QVStoredRange record = m_range;
    storeRange(record, range, document);
    // A compact closing tag sits at the element's end. With the element at 10, length 20, and a
    // closing tag of length 4, it reads as 26. Growing the element to length 30 would move it to
    // 36, so where the short store does not apply, the tags are read against the old range and
    // stored explicitly at 26.
    if (!storeRangeKeepingTags(record))
        storeRecords(record, openingRecord(), closingRecord());
}

platform::Range QVXMLElement::openingTagRange() const
{
    // The document is looked up on each call, so the result follows the tree the element is in
    // now.
    return openingTagRangeAdjustedForDocument(rootDocumentPointer());
}

void QVXMLElement::setOpeningTagRange(const platform::Range& range)
{
    setOpeningTagRangeUnadjustedForDocument(range, rootDocumentPointer());
}

platform::Range QVXMLElement::openingTagRangeAdjustedForDocument(const QVXMLDocument* document) const
{
    const platform::Range result = readRecord(openingRecord(), 1, document);
    QVXMLCheckRange(result, "openingTagRange after being adjusted for node's document",
                    "-[QVXMLElement openingTagRangeAdjustedForDocument:]");
    return result;
}

void QVXMLElement::setOpeningTagRangeUnadjustedForDocument(const platform::Range& range,
                                                           const QVXMLDocument* document)
{
    QVXMLCheckRange(range, "openingTagRange before being adjusted for node's document",
                    "-[QVXMLElement setOpeningTagRange:unadjustedForDocument:]");
    QVStoredRange record = openingRecord();
    storeRange(record, range, document);
    // False selects the opening tag. If the compact word cannot hold the record, all three are
    // stored again, with the element's range and the closing tag unchanged.
    if (!storeTagKeepingRange(record, false))
        storeRecords(m_range, record, closingRecord());
}

platform::Range QVXMLElement::closingTagRange() const
{
    return closingTagRangeAdjustedForDocument(rootDocumentPointer());
}

void QVXMLElement::setClosingTagRange(const platform::Range& range)
{
    setClosingTagRangeUnadjustedForDocument(range, rootDocumentPointer());
}

platform::Range QVXMLElement::closingTagRangeAdjustedForDocument(const QVXMLDocument* document) const
{
    const platform::Range result = readRecord(closingRecord(), 2, document);
    QVXMLCheckRange(result, "closingTagRange after being adjusted for node's document",
                    "-[QVXMLElement closingTagRangeAdjustedForDocument:]");
    return result;
}

void QVXMLElement::setClosingTagRangeUnadjustedForDocument(const platform::Range& range,
                                                           const QVXMLDocument* document)
{
    QVXMLCheckRange(range, "closingTagRange before being adjusted for node's document",
                    "-[QVXMLElement setClosingTagRange:unadjustedForDocument:]");
    QVStoredRange record = closingRecord();
    storeRange(record, range, document);
    // True selects the closing tag; the fallback keeps the element's range and the opening tag as
    // they are.
    if (!storeTagKeepingRange(record, true))
        storeRecords(m_range, openingRecord(), record);
}

// Only the document and stamp change; locations and lengths stay, so they must already be right
// for the new document's current text. With three logged edits the stamp is 3, and with no
// document or no log it is 0.
void QVXMLElement::documentDidChangeTo(const QVXMLDocument* document)
{
    const QVRangeAdjustments* log = document ? document->rangeAdjustments() : nullptr;
    const qint32 stamp = log ? static_cast<qint32>(log->count()) : 0;
    if (m_tagWord & CompactTags) {
        // Kept beside the element's record, the tags take its document and stamp with it; a
        // tag never stored (length 0, no location) then has them and no location.
        m_range.documentSerial = QVXMLDocument::serialOf(document);
        m_range.firstAdjustment = stamp;
        // A tag in the AsNew form reads as a default record and would ignore the new binding, so
        // it becomes Nowhere, which takes document and stamp from m_range. A fresh word goes from
        // 21 (1 + 4 + 16) to 11 (1 + 2 + 8); the lengths are untouched.
        for (const int shift : {OpeningFormShift, ClosingFormShift}) {
            if (((m_tagWord >> shift) & 3) == AsNew)
                m_tagWord = (m_tagWord & ~(quintptr(3) << shift)) | Nowhere << shift;
        }
        return;
    }
    // These are copies, so all three can be rebound before storeRecords() replaces what they were
    // read from.
    QVStoredRange records[] = {m_range, openingRecord(), closingRecord()};
    for (QVStoredRange& record : records) {
        record.documentSerial = QVXMLDocument::serialOf(document);
        record.firstAdjustment = stamp;
    }
    storeRecords(records[0], records[1], records[2]);
}

// --- Tags -------------------------------------------------------------------------------------------

namespace {

// Both ends are exclusive. For a tag at 10 with length 5, positions 11 to 14 are inside, while 10
// (before the "<") and 15 (after the ">") are not.
bool isInside(quint64 location, const platform::Range& tag)
{
    if (location == platform::NotFound || tag.location == platform::NotFound)
        return false;
    return tag.location < location && location < tag.location + tag.length;
}

}  // namespace

bool QVXMLElement::locationIsInOpeningTag(quint64 location) const
{
    // Testing the location first avoids the walk to the document and the range mapping when there
    // is no position.
    return location != platform::NotFound && isInside(location, openingTagRange());
}

bool QVXMLElement::locationIsInClosingTag(quint64 location) const
{
    return location != platform::NotFound && isInside(location, closingTagRange());
}

// The name is placed by counting from the element's start, not by searching the text. For
// xs:element starting at 20, the result is 21 with length 10 including the prefix, and 24 with
// length 7 without it. An element with no location or zero length gives NotFound.
platform::Range QVXMLElement::nameRangeIncludingPrefix(bool includingPrefix) const
{
    const platform::Range whole = range();
    if (whole.location == platform::NotFound || whole.length == 0)
        return platform::Range{platform::NotFound, 0};
    if (includingPrefix)
        return platform::Range{whole.location + 1, static_cast<quint64>(name().size())};
    quint64 prefixLength = static_cast<quint64>(prefix().size());
    if (prefixLength > 0)
        ++prefixLength;  // the colon
    return platform::Range{whole.location + 1 + prefixLength, static_cast<quint64>(localName().size())};
}

// Merges two lists, so the result is in text order only if each list already is. Attributes at 5
// and 30 with a namespace at 12 come out as 5, 12, 30.
QVXMLNodeArray QVXMLElement::attributesAndNamespaces() const
{
    const std::span<const QVXMLNodePtr> A = attributeNodes();
    const std::span<const QVXMLNodePtr> N = namespaceNodes();
    QVXMLNodeArray ordered;
    ordered.reserve(A.size() + N.size());
    size_t i = 0, j = 0;
    for (size_t step = 0; step < A.size() + N.size(); ++step) {
        const QVXMLNodePtr a = i < A.size() ? A[i] : nullptr;
        const QVXMLNodePtr n = j < N.size() ? N[j] : nullptr;
        // A null entry in one list blocks that list while the other runs out. Then neither side
        // has a node to offer, and the merge reports this and returns what it has so far.
        if (!a && !n) {
            QVXMLModelReport("QVXMLElement", __LINE__, "-[QVXMLElement attributesAndNamespaces]",
                             QStringLiteral("prematurely ran out of attributes & namespaces!"));
            break;
        }
        // On equal locations the namespace comes first; a node without a range comes last.
        const bool takeAttribute = a && (!n || a->range().location < n->range().location);
        ordered.push_back(takeAttribute ? a : n);
        (takeAttribute ? i : j)++;
    }
    return ordered;
}

// --- Children and copies ---------------------------------------------------------------------------

void QVXMLElement::insertChildAtIndex(const QVXMLNodePtr& child, quint64 index)
{
    // Insertion comes first, then the binding. If this element has no document, the child's
    // records get serial 0 and stamp 0.
    QVXMLAbstractElement::insertChildAtIndex(child, index);
    // Only an element node binds its ranges (the kind is asked first: most children are
    // not elements, and the walk to the document is not needed for them).
    if (child && child->kind() == XMLNodeKind::Element)
        child->documentDidChangeTo(rootDocumentPointer());
}

void QVXMLElement::appendNewChild(const QVXMLNodePtr& child)
{
    QVXMLAbstractElement::appendNewChild(child);
    if (child && child->kind() == XMLNodeKind::Element)
        child->documentDidChangeTo(rootDocumentPointer());
}

QVXMLRef<QVXMLNode> QVXMLElement::makeEmptyCopy() const
{
    // The copy starts without a platform node; copyFieldsTo() relies on this exact class for its
    // cast.
    return QVXMLMakeNode<QVXMLElement>(platform::XMLRef<platform::XMLNode>(), WithoutContent());
}

void QVXMLElement::copyFieldsTo(QVXMLNode& copy) const
{
    QVXMLAbstractElement::copyFieldsTo(copy);
    // The records are passed by value instead of copying the tag word, which may point at a block
    // belonging to this element; the copy would otherwise share that block.
    static_cast<QVXMLElement&>(copy).storeRecords(m_range, openingRecord(), closingRecord());
}

void QVXMLElement::replaceRangeDocument(const QVXMLDocument* from, const QVXMLDocument* to)
{
    // The tags as they are before the element's own record changes.
    QVStoredRange tags[] = {openingRecord(), closingRecord()};
    QVXMLAbstractElement::replaceRangeDocument(from, to);
    for (QVStoredRange& record : tags) {
        // Each tag is compared by itself, since a tag in its own block may belong to another
        // document than the element. Going from serial 4 to 9, a tag with 4 becomes 9 and one with
        // 6 stays. Null counts as serial 0, and stamps are not changed.
        if (record.documentSerial == QVXMLDocument::serialOf(from))
            record.documentSerial = QVXMLDocument::serialOf(to);
    }
    storeRecords(m_range, tags[0], tags[1]);
}
