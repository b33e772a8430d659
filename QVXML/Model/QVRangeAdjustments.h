// The edit log: one record per text change (where it happened and the signed change in
// length), numbered in order. A range stored with a stamp (the number the next record will
// get) is brought to the current text by replaying the records from its stamp on: the
// forward mapping. The document owns one log for its nodes; the text view and the window
// keep logs of the same kind for their own caches.
//
// Not thread-safe: a log is used by one thread at a time (its owner's).
#pragma once

#include "QVXML/Model/QVRange.h"

#include <vector>

class QVRangeAdjustments {
public:
    // Appends the record; numbers it first when its firstAdjustment is negative.
    void addRangeAdjustment(QVRange adjustment);
    // Inserts the record at `index` (at most count()) with its own number; a record without a
    // number is reported as an internal error and inserted all the same.
    void insertRangeAdjustmentAtIndex(QVRange adjustment, quint64 index);

    // The number the next record will get: the last record's number plus one, 0 when empty.
    quint64 nextAdjustment() const;
    // Index of the first record that applies to a range with that stamp.
    quint64 indexOfFirstAdjustmentForRange(const QVRange& range) const;

    // The forward mapping of a stored range into the current text. `mergeOnOverlapAtStart`:
    // an insertion at the range's first location widens it instead of moving it;
    // `mergeOnOverlapAtEnd`: an insertion just past its end widens it. The answer keeps the
    // stored stamp (or, when the range had none, the record count).
    QVRange adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVRange range, bool mergeOnOverlapAtStart,
                                                                          bool mergeOnOverlapAtEnd) const;
    // Stamps a range given in the current text with nextAdjustment().
    QVRange unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVRange range, bool mergeOnOverlapAtStart,
                                                                            bool mergeOnOverlapAtEnd) const;
    // The two mappings of a zero-length range without a stamp: the location itself.
    quint64 adjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location, bool atStart,
                                                                                bool atEnd) const;
    quint64 unadjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location, bool atStart,
                                                                                  bool atEnd) const;

    quint64 count() const { return m_records.size(); }
    const QVRange& recordAtIndex(quint64 index) const { return m_records[index]; }
    // Logs every record, "%2lu. %@", at the information level.
    void dump() const;

private:
    // Applies one record to a range being mapped; answers false when the walk must stop.
    static bool applyRecord(const QVRange& record, QVRange& range, bool atStart, bool atEnd);

    std::vector<QVRange> m_records;
};
