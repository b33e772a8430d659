// How an element keeps its two tag records: as two lengths beside its own record when the
// tags stand where a parse puts them, else in a block of their own (see QVXMLElement.h).
#include "QVXML/Model/QVXMLElement.h"

static_assert(sizeof(quintptr) == 8, "the compact tag word holds two 32-bit lengths");

namespace {

// The opening tag that starts where `range` starts, with its document and stamp.
QVStoredRange openingAt(const QVStoredRange& range, qint32 length)
{
    QVStoredRange record = range;
    record.length = length;
    return record;
}

}  // namespace

QVXMLElement::~QVXMLElement()
{
    if (!(m_tagWord & CompactTags))
        delete reinterpret_cast<TagRecords*>(m_tagWord);
}

void QVXMLElement::storeRecords(const QVStoredRange& range, const QVStoredRange& opening,
                                const QVStoredRange& closing) const
{
    // Copies first: the arguments may be the block's own records.
    const TagRecords tags{opening, closing};
    m_range = range;
    auto* block = (m_tagWord & CompactTags) ? nullptr : reinterpret_cast<TagRecords*>(m_tagWord);
    if (tags.closing.length >= 0 && openingAt(range, tags.opening.length) == tags.opening
        && closingAt(range, tags.closing.length) == tags.closing) {
        m_tagWord = quintptr(quint32(tags.opening.length)) << 32 | quintptr(quint32(tags.closing.length)) << 1
            | CompactTags;
        delete block;
        return;
    }
    if (block)
        *block = tags;
    else
        m_tagWord = reinterpret_cast<quintptr>(new TagRecords(tags));
}

platform::Range QVXMLElement::readRecord(QVStoredRange record, int which, const QVXMLDocument* document) const
{
    // Only a record without a stamp changes as it is read (it binds).
    if (record.firstAdjustment >= 0)
        return readRange(record, document);
    const QVStoredRange before = record;
    const platform::Range result = readRange(record, document);
    if (!(record == before)) {
        QVStoredRange records[] = {m_range, openingRecord(), closingRecord()};
        records[which] = record;
        storeRecords(records[0], records[1], records[2]);
    }
    return result;
}
