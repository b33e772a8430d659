#include "QVXML/Model/QVRangeAdjustments.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"

#include <algorithm>

void QVRangeAdjustments::addRangeAdjustment(QVRange adjustment)
{
    if (m_records.empty())
        m_records.reserve(10);
    if (adjustment.firstAdjustment < 0)
        adjustment.firstAdjustment = static_cast<qint32>(nextAdjustment());
    m_records.push_back(adjustment);
}

void QVRangeAdjustments::insertRangeAdjustmentAtIndex(QVRange adjustment, quint64 index)
{
    if (adjustment.firstAdjustment < 0)
        QVReportInternalError("adjustment.firstAdjustment is not set (%d)", adjustment.firstAdjustment);
    m_records.insert(m_records.begin() + static_cast<qint64>(std::min<quint64>(index, m_records.size())), adjustment);
}

quint64 QVRangeAdjustments::nextAdjustment() const
{
    if (m_records.empty())
        return 0;
    return static_cast<quint64>(static_cast<quint32>(m_records.back().firstAdjustment)) + 1;
}

quint64 QVRangeAdjustments::indexOfFirstAdjustmentForRange(const QVRange& range) const
{
    const qint32 stamp = range.firstAdjustment;
    if (stamp < 0)
        return 0;
    // In a document's log a record's number is its index, so the search usually stops at once.
    quint64 i = static_cast<quint64>(stamp);
    for (; i < m_records.size(); ++i) {
        if (m_records[i].firstAdjustment == stamp)
            return i;
    }
    return i;
}

QVRange QVRangeAdjustments::adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(
    QVRange range, bool mergeOnOverlapAtStart, bool mergeOnOverlapAtEnd) const
{
    if (range.location != platform::NotFound && !m_records.empty()) {
        const quint64 count = m_records.size();
        // A range stored without a stamp is taken as being in the current text.
        if (range.firstAdjustment < 0)
            range.firstAdjustment = static_cast<qint32>(count);
        for (quint64 i = indexOfFirstAdjustmentForRange(range); i < count; ++i) {
            if (!applyRecord(m_records[i], range, mergeOnOverlapAtStart, mergeOnOverlapAtEnd))
                break;
        }
    }
    if (static_cast<qint64>(range.location) < 0)
        QVReportInternalError("Adjusted range.location is negative (%lu)!", range.location);
    return range;
}

bool QVRangeAdjustments::applyRecord(const QVRange& record, QVRange& range, bool atStart, bool atEnd)
{
    const quint64 a = record.location;
    const qint64 d = record.length;
    quint64 r = range.location;
    qint64 n = range.length;

    const bool editAtOrInside =
        r < a || (r == a && ((!record.neverMergeOnOverlap && atStart) || record.alwaysMergeOnOverlap));
    if (!editAtOrInside) {
        // The edit lies before the range, or at its start and is not merged: move the range.
        if (d >= 0) {
            r += static_cast<quint64>(d);
        } else {
            // The part of the removed text [a, a - d) that lay at or after r leaves the range.
            const qint64 overlap = std::max<qint64>(0, static_cast<qint64>(a) - d - static_cast<qint64>(r));
            n -= overlap;
            r = static_cast<quint64>(static_cast<qint64>(r) + d + overlap);
        }
    } else {
        const qint64 e = static_cast<qint64>(r) + n;
        const qint64 start = static_cast<qint64>(a);
        // An insertion adds its whole length; a removal takes away only the characters of
        // the range it covers, also when it runs past the range's end.
        const qint64 change = d >= 0 ? d : -std::max<qint64>(0, std::min(start - d, e) - start);
        if (e > start) {
            n += change;
        } else if (!record.neverMergeOnOverlap && ((atStart && r == a) || (atEnd && e == start))) {
            n += change;
        } else if (record.alwaysMergeOnOverlap && (r == a || e == start)) {
            QVReportInternalError("This code block should no longer be applicable!");
            if (record.adjustLocation)
                r = static_cast<quint64>(static_cast<qint64>(r) + d);
            if (record.adjustLength)
                n += d;
        }
    }
    range.location = r;
    range.length = static_cast<qint32>(n);
    return r != platform::NotFound;
}

QVRange QVRangeAdjustments::unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVRange range, bool,
                                                                                            bool) const
{
    range.firstAdjustment = static_cast<qint32>(nextAdjustment());
    return range;
}

quint64 QVRangeAdjustments::adjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location,
                                                                                              bool atStart,
                                                                                              bool atEnd) const
{
    // A range without a stamp is in the current text: no record applies.
    return adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVMakeRange(location, 0), atStart, atEnd)
        .location;
}

quint64 QVRangeAdjustments::unadjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location,
                                                                                                bool atStart,
                                                                                                bool atEnd) const
{
    return unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVMakeRange(location, 0), atStart, atEnd)
        .location;
}

void QVRangeAdjustments::dump() const
{
    for (quint64 i = 0; i < m_records.size(); ++i)
        QVLog(QVLogLevelInformation, "%2lu. %@", i, NSStringFromQVRange(m_records[i]));
}
