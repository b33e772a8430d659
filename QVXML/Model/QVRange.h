// A character range tied to a document, the value every node of the model stores its
// position in, and the record type of the edit log (QVRangeAdjustments).
//
// Locations and lengths count UTF-16 code units of the document text. A stored range is
// stamped with the number of the first edit-log record made after it was stored; reading it
// replays the records from that number on. In an edit record, `location` is where the edit
// happened, `length` the signed change in length, and `firstAdjustment` the record's number.
#pragma once

#include "platform/Range.h"

#include <QString>
#include <atomic>

class QVXMLDocument;

struct QVRange {
    // The document whose text the range is in; compared by identity, never dereferenced by
    // the range functions and never owned. Null for free ranges and for edit records.
    const QVXMLDocument* document = nullptr;
    // First code unit; platform::NotFound for no range.
    quint64 location = platform::NotFound;
    // Code units; negative marks a range whose text was removed. Texts are therefore limited
    // to 2,147,483,647 code units.
    qint32 length = 0;
    // Stamp of a stored range (-1 unset) or number of an edit record. 32 bits: a log of a
    // long editing session outgrows 16-bit numbers.
    qint32 firstAdjustment = -1;
    // Flags read only in edit records; stored ranges carry them along unchanged.
    bool neverMergeOnOverlap : 1 = false;   // never widen a range this edit touches at an edge
    bool alwaysMergeOnOverlap : 1 = false;  // an edge-touching edit follows the two flags below
    bool adjustLocation : 1 = false;        // under alwaysMergeOnOverlap: move the location
    bool adjustLength : 1 = false;          // under alwaysMergeOnOverlap: change the length

    friend bool operator==(const QVRange&, const QVRange&) = default;
};

// {no document, location, length, stamp -1, no flags}.
inline QVRange QVMakeRange(quint64 location, qint32 length)
{
    QVRange range;
    range.location = location;
    range.length = length;
    return range;
}
// The platform range with its length cut to its low 32 bits read as signed.
inline QVRange QVRangeFromNSRange(const platform::Range& range)
{
    return QVMakeRange(range.location, static_cast<qint32>(static_cast<quint32>(range.length)));
}
// {NotFound, 0} for a negative length, else {location, length}.
inline platform::Range NSRangeFromQVRange(const QVRange& range)
{
    if (range.length < 0)
        return platform::Range{platform::NotFound, 0};
    return platform::Range{range.location, static_cast<quint64>(range.length)};
}
// location + length (sign-extended), as a signed 64-bit number.
qint64 QVMaxRange(const QVRange& range);
// "{%2lu, %2d, %p, %d}" with ", NeverMergeOnOverlap" etc. for each flag that is set.
QString NSStringFromQVRange(const QVRange& range);
// `newRange` with the document and stamp of `oldRange`.
inline QVRange QVRangeWithDocumentOfRange(const QVRange& oldRange, const QVRange& newRange)
{
    QVRange range = newRange;
    range.document = oldRange.document;
    range.firstAdjustment = oldRange.firstAdjustment;
    return range;
}

// The range overflow check. Off at start; the application switches it on once during
// start-up. Read on every thread without a lock, hence atomic.
extern std::atomic<bool> QVXMLRangeChecksEnabled;

// Reports, as an internal error naming `operation`, a location (other than NotFound) or a
// non-zero length at or above NotFound - 100,000,000: such values come from an unsigned
// wrap-around. The range is never changed. Call through QVXMLCheckRange.
void QVXMLReportRangeOverflow(const platform::Range& range, const QString& label, const char* file, int line,
                              const QString& operation);

#define QVXMLCheckRange(range, label, operation)                                                    \
    do {                                                                                            \
        if (QVXMLRangeChecksEnabled.load(std::memory_order_relaxed))                                \
            QVXMLReportRangeOverflow((range), QStringLiteral(label), __FILE__, __LINE__, (operation)); \
    } while (false)
