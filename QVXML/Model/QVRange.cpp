#include "QVXML/Model/QVRange.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/Format.h"

std::atomic<bool> QVXMLRangeChecksEnabled{false};

QVRange QVMakeRange(quint64 location, qint32 length)
{
    QVRange range;
    range.location = location;
    range.length = length;
    return range;
}

QVRange QVRangeFromNSRange(const platform::Range& range)
{
    return QVMakeRange(range.location, static_cast<qint32>(static_cast<quint32>(range.length)));
}

platform::Range NSRangeFromQVRange(const QVRange& range)
{
    if (range.length < 0)
        return platform::Range{platform::NotFound, 0};
    return platform::Range{range.location, static_cast<quint64>(range.length)};
}

qint64 QVMaxRange(const QVRange& range)
{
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

QVRange QVRangeWithDocumentOfRange(const QVRange& oldRange, const QVRange& newRange)
{
    QVRange range = newRange;
    range.document = oldRange.document;
    range.firstAdjustment = oldRange.firstAdjustment;
    return range;
}

namespace {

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
    if (range.location != platform::NotFound && range.location >= OverflowThreshold)
        reportOverflow(platform::format("%@.location appears to have overflowed: %@ !!", label, text), file, line,
                       operation);
    if (range.length != 0 && range.length >= OverflowThreshold)
        reportOverflow(platform::format("%@.length appears to have overflowed: %@ !!", label, text), file, line,
                       operation);
}
