// How an element keeps its two tag records: as two lengths beside its own record when the
// tags stand where a parse puts them, else in a block of their own (see QVXMLElement.h).
#include "QVXML/Model/QVXMLElement.h"


static_assert(sizeof(quintptr) == 8, "the compact tag word holds two 32-bit lengths");

QVXMLElement::~QVXMLElement()
{
    if (!(m_tagWord & CompactTags))
        delete reinterpret_cast<TagRecords*>(m_tagWord);
}

namespace {

constexpr quintptr NoForm = 3;

// The form in which `record`, a tag of an element whose record is `range`, can be kept (see
// TagForm), or NoForm; `edge` is where the tag would start to stand at the element's edge.
// Locations compare as stored: location() gives every stored location back distinctly.
quintptr tagForm(const QVStoredRange& range, const QVStoredRange& record, quint64 edge)
{
    if (record.documentSerial == range.documentSerial && record.firstAdjustment == range.firstAdjustment) {
        const quint64 location = record.location();
        if (location == edge)
            return QVXMLElementTagForms::AtEdge;
        if (location == platform::NotFound)
            return QVXMLElementTagForms::Nowhere;
    }
    return record == QVStoredRange() ? QVXMLElementTagForms::AsNew : NoForm;
}

// Where a closing tag of `length` starts when it ends where `range` ends, as a record holds it.
quint64 closingEdge(const QVStoredRange& range, qint32 length)
{
    QVStoredRange edge = range;
    edge.setLocation(range.location() + quint64(qint64(range.length) - qint64(length)));
    return edge.location();
}

}  // namespace

void QVXMLElement::storeRecords(const QVStoredRange& range, const QVStoredRange& opening,
                                const QVStoredRange& closing) const
{
    m_range = range;
    auto* block = (m_tagWord & CompactTags) ? nullptr : reinterpret_cast<TagRecords*>(m_tagWord);
    const quintptr openingForm = tagForm(range, opening, range.location());
    const quintptr closingForm = quint32(closing.length) < ClosingLengthLimit
        ? tagForm(range, closing, closingEdge(range, closing.length)) : NoForm;
    if (openingForm != NoForm && closingForm != NoForm) {
        m_tagWord = CompactTags | openingForm << OpeningFormShift | closingForm << ClosingFormShift
            | quintptr(quint32(closing.length)) << ClosingShift | quintptr(quint32(opening.length)) << 32;
        delete block;
    } else if (block) {
        *block = TagRecords{opening, closing};  // a copy first: the arguments may be the block's
    } else {
        m_tagWord = reinterpret_cast<quintptr>(new TagRecords{opening, closing});
    }
}

bool QVXMLElement::storeRangeKeepingTags(const QVStoredRange& range)
{
    if (!(m_tagWord & CompactTags) || range.documentSerial != m_range.documentSerial
        || range.firstAdjustment != m_range.firstAdjustment)
        return false;
    // A tag at the edge follows the element's start (opening) or its end (closing).
    const bool sameStart = range.location() == m_range.location();
    const bool sameEnd = sameStart && range.length == m_range.length;
    if ((((m_tagWord >> OpeningFormShift) & 3) == AtEdge && !sameStart)
        || (((m_tagWord >> ClosingFormShift) & 3) == AtEdge && !sameEnd))
        return false;
    m_range = range;
    return true;
}

bool QVXMLElement::storeTagKeepingRange(const QVStoredRange& record, bool closing)
{
    if (!(m_tagWord & CompactTags) || record.documentSerial != m_range.documentSerial
        || record.firstAdjustment != m_range.firstAdjustment)
        return false;
    const quint64 location = record.location();
    quintptr form;
    if (location == platform::NotFound)
        form = Nowhere;
    else if (location == (closing ? closingEdge(m_range, record.length) : m_range.location()))
        form = AtEdge;
    else
        return false;
    if (closing) {
        if (quint32(record.length) >= ClosingLengthLimit)
            return false;
        m_tagWord = (m_tagWord & (~quintptr(0) << 32 | ((quintptr(1) << ClosingFormShift) - 1)))
            | form << ClosingFormShift | quintptr(quint32(record.length)) << ClosingShift;
    } else {
        m_tagWord = (m_tagWord & ((quintptr(1) << 32) - 1) & ~(quintptr(3) << OpeningFormShift))
            | form << OpeningFormShift | quintptr(quint32(record.length)) << 32;
    }
    return true;
}

platform::Range QVXMLElement::readBindingRecord(QVStoredRange record, int which, const QVXMLDocument* document) const
{
    const QVStoredRange before = record;
    const platform::Range result = readRange(record, document);
    if (!(record == before)) {
        QVStoredRange records[] = {m_range, openingRecord(), closingRecord()};
        records[which] = record;
        storeRecords(records[0], records[1], records[2]);
    }
    return result;
}
