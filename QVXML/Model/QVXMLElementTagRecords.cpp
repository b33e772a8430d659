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

}  // namespace

void QVXMLElement::storeRecords(const QVStoredRange& range, const QVStoredRange& opening,
                                const QVStoredRange& closing) const
{
    m_range = range;
    auto* block = (m_tagWord & CompactTags) ? nullptr : reinterpret_cast<TagRecords*>(m_tagWord);
    const quintptr openingForm = tagForm(range, opening, range.location());
    QVStoredRange closingEdge = range;
    closingEdge.setLocation(range.location() + quint64(qint64(range.length) - qint64(closing.length)));
    const quintptr closingForm = quint32(closing.length) < ClosingLengthLimit
        ? tagForm(range, closing, closingEdge.location()) : NoForm;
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
