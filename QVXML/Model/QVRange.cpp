/*
 * Holds the end computation and printed form of QVRange, and the reporting half of the overflow
 * check on platform ranges. The check only reports and returns nothing, so callers carry on with
 * the same range.
 */
#include "QVXML/Model/QVRange.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/Format.h"

std::atomic<bool> QVXMLRangeChecksEnabled{false};

qint64 QVMaxRange(const QVRange& range)
{
    // The sum is signed, so a negative length gives an end before the location: location 10 with
    // length -3 yields 7.
    return static_cast<qint64>(range.location) + range.length;
}

QString NSStringFromQVRange(const QVRange& range)
{
    // A clear flag prints an empty text, not "(null)".
    const auto flag = [](bool set, const QString& text) { return set ? text : QStringLiteral(""); };
    return platform::format("{%2lu, %2d, %p, %d%@%@%@%@}", range.location, range.length,
                            static_cast<const void*>(range.document), range.firstAdjustment,
                            flag(range.neverMergeOnOverlap, QStringLiteral(", NeverMergeOnOverlap")),
                            flag(range.alwaysMergeOnOverlap, QStringLiteral(", AlwaysMergeOnOverlap")),
                            flag(range.adjustLocation, QStringLiteral(", AdjustLocation")),
                            flag(range.adjustLength, QStringLiteral(", AdjustLength")));
}

namespace {

// An unsigned subtraction that goes below zero lands near the top of the 64-bit range: 3 - 5
// becomes 2^64 - 2, well above this limit.
constexpr quint64 OverflowThreshold = platform::NotFound - 100000000ULL;

void reportOverflow(const QString& detail, const char* file, int line, const QString& operation)
{
    QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->applicationError(
        platform::format("FATAL ERROR [%s:%d] %@ %@!", file, line, operation, detail));
}

}  // namespace

void QVXMLReportRangeOverflow(const platform::Range& range, const QString& label, const char* file, int line,
                              const QString& operation)
{
    const QString text = platform::stringFromRange(range);
    // NotFound itself lies above the threshold but is the regular mark for no range, so it has to
    // be exempted.
    if (range.location != platform::NotFound && range.location >= OverflowThreshold)
        reportOverflow(platform::format("%@.location appears to have overflowed: %@ !!", label, text), file, line,
                       operation);
    // Lengths have no such exemption, so a length equal to NotFound is reported. The two tests are
    // independent, and one range can produce two reports.
    if (range.length != 0 && range.length >= OverflowThreshold)
        reportOverflow(platform::format("%@.length appears to have overflowed: %@ !!", label, text), file, line,
                       operation);
}
