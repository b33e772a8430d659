#include "QVXML/Model/QVRangeAdjustments.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QVRange insertion(quint64 at, qint32 count) { return QVMakeRange(at, count); }
QVRange removal(quint64 at, qint32 count) { return QVMakeRange(at, -count); }

// A range {10, 10} stored before the one edit of a fresh log, read back with the merge flags.
QVRange mapThroughOneEdit(QVRange edit, bool atStart, bool atEnd, QVRange stored = QVMakeRange(10, 10))
{
    QVRangeAdjustments log;
    stored = log.unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(stored, false, false);
    log.addRangeAdjustment(edit);
    return log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(stored, atStart, atEnd);
}

}  // namespace

TEST(QVRange, HelpersAndDescription)
{
    const QVRange r = QVMakeRange(3, 7);
    EXPECT_EQ(NSStringFromQVRange(r), QStringLiteral("{ 3,  7, 0x0, -1}"));
    QVRange flagged = r;
    flagged.neverMergeOnOverlap = true;
    flagged.adjustLength = true;
    EXPECT_EQ(NSStringFromQVRange(flagged), QStringLiteral("{ 3,  7, 0x0, -1, NeverMergeOnOverlap, AdjustLength}"));

    EXPECT_EQ(NSRangeFromQVRange(QVMakeRange(5, -5)), (platform::Range{platform::NotFound, 0}));
    EXPECT_EQ(NSRangeFromQVRange(r), (platform::Range{3, 7}));
    EXPECT_EQ(QVMaxRange(QVMakeRange(10, -15)), -5);
    // The platform length is cut to its low 32 bits, read as signed.
    EXPECT_EQ(QVRangeFromNSRange(platform::Range{1, 0xffffffffULL}).length, -1);

    QVRange bound = QVMakeRange(1, 2);
    bound.document = reinterpret_cast<const QVXMLDocument*>(0x10);
    bound.firstAdjustment = 4;
    const QVRange moved = QVRangeWithDocumentOfRange(bound, QVMakeRange(8, 9));
    EXPECT_EQ(moved.document, bound.document);
    EXPECT_EQ(moved.firstAdjustment, 4);
    EXPECT_EQ(moved.location, 8u);
}

// The worked cases for {10, 10}. Two rows differ from a mapping that takes the whole removal
// off the length: a removal running past the end takes only the characters it covers.
TEST(QVRangeAdjustments, ForwardMappingOfOneEdit)
{
    struct Case {
        const char* name;
        QVRange edit;
        bool atStart, atEnd;
        quint64 location;
        qint32 length;
    } cases[] = {
        {"insert before", insertion(3, 5), true, true, 15, 10},
        {"insert at start, no merge", insertion(10, 5), false, true, 15, 10},
        {"insert at start, merge", insertion(10, 5), true, false, 10, 15},
        {"insert inside", insertion(15, 5), false, false, 10, 15},
        {"insert at end, no merge", insertion(20, 5), true, false, 10, 10},
        {"insert at end, merge", insertion(20, 5), false, true, 10, 15},
        {"insert after", insertion(25, 5), true, true, 10, 10},
        {"remove before", removal(4, 3), true, true, 7, 10},
        {"remove across start", removal(5, 10), false, false, 5, 5},
        {"remove all and more", removal(5, 20), false, false, 5, -5},
        {"remove inside", removal(12, 3), true, true, 10, 7},
        {"remove across end (mended)", removal(15, 10), true, true, 10, 5},
        {"remove at end, no merge", removal(20, 3), false, false, 10, 10},
        {"remove at end, merge (mended)", removal(20, 3), false, true, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVRange mapped = mapThroughOneEdit(c.edit, c.atStart, c.atEnd);
        EXPECT_EQ(mapped.location, c.location);
        EXPECT_EQ(mapped.length, c.length);
        EXPECT_EQ(mapped.firstAdjustment, 0);  // the stored stamp, not advanced
    }
}

TEST(QVRangeAdjustments, RecordFlagsOverrideTheCallersMergeFlags)
{
    QVRange never = insertion(10, 5);
    never.neverMergeOnOverlap = true;
    EXPECT_EQ(mapThroughOneEdit(never, true, true).location, 15u);  // shifts at the start
    never.location = 20;
    EXPECT_EQ(mapThroughOneEdit(never, true, true).length, 10);  // leaves the end alone

    // A zero-length range at an insertion grows with merge at start and moves without it.
    EXPECT_EQ(mapThroughOneEdit(insertion(10, 4), true, false, QVMakeRange(10, 0)).length, 4);
    EXPECT_EQ(mapThroughOneEdit(insertion(10, 4), false, false, QVMakeRange(10, 0)).location, 14u);
}

TEST(QVRangeAdjustments, NumberingAndStamps)
{
    QVRangeAdjustments log;
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(log.nextAdjustment(), 0u);
    // An empty log leaves every range as it is, stamp included.
    EXPECT_EQ(log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVMakeRange(4, 2), true, true),
              QVMakeRange(4, 2));

    for (int i = 0; i < 3; ++i)
        log.addRangeAdjustment(insertion(0, 1));
    for (quint64 i = 0; i < 3; ++i)
        EXPECT_EQ(log.recordAtIndex(i).firstAdjustment, static_cast<qint32>(i));
    EXPECT_EQ(log.nextAdjustment(), 3u);

    // Unset stamp: taken as current text, answered with the record count.
    const QVRange unset = log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVMakeRange(4, 2), 0, 0);
    EXPECT_EQ(unset.location, 4u);
    EXPECT_EQ(unset.firstAdjustment, 3);

    // A stamp at or beyond the record count applies nothing; NotFound is never moved.
    QVRange beyond = QVMakeRange(4, 2);
    beyond.firstAdjustment = 7;
    EXPECT_EQ(log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(beyond, 0, 0).location, 4u);
    QVRange none = QVMakeRange(platform::NotFound, 0);
    none.firstAdjustment = 0;
    EXPECT_EQ(log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(none, 0, 0), none);

    // A range stored after record 0 sees only records 1 and 2.
    QVRange stored = QVMakeRange(4, 2);
    stored.firstAdjustment = 1;
    EXPECT_EQ(log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(stored, 0, 0).location, 6u);

    EXPECT_EQ(log.adjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(4, true, true), 4u);
    EXPECT_EQ(log.unadjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(4, true, true), 4u);
}

TEST(QVRangeAdjustments, NumbersGoBeyondSixteenBits)
{
    QVRangeAdjustments log;
    QVRange stored;
    for (int i = 0; i < 40000; ++i) {
        if (i == 33000)
            stored = log.unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVMakeRange(100, 5), 0, 0);
        log.addRangeAdjustment(insertion(0, 1));
    }
    EXPECT_EQ(stored.firstAdjustment, 33000);
    EXPECT_EQ(log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(stored, 0, 0).location, 100u + 7000u);
}

// After random insertions and removals, a range that no edit touched covers the very same
// characters, and every range that still has text lies inside the text.
TEST(QVRangeAdjustments, PropertyUntouchedRangesKeepTheirCharacters)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<int> text(200);
        int nextId = 0;
        for (int& c : text)
            c = nextId++;

        struct Tracked {
            QVRange stored;
            bool atStart, atEnd;
            std::vector<int> characters;  // what the range covered when it was stored
            bool touched = false;
        };
        std::vector<Tracked> ranges;
        QVRangeAdjustments log;

        // The current span of an untouched range: where its first character now stands.
        const auto currentStart = [&](const Tracked& t) {
            return static_cast<quint64>(std::find(text.begin(), text.end(), t.characters.front()) - text.begin());
        };

        for (int step = 0; step < 60; ++step) {
            if (random() % 3 == 0 && !text.empty()) {
                const quint64 location = random() % text.size();
                const qint32 length = static_cast<qint32>(1 + random() % std::min<quint64>(20, text.size() - location));
                Tracked t{log.unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(
                              QVMakeRange(location, length), false, false),
                          random() % 2 == 0, random() % 2 == 0,
                          std::vector<int>(text.begin() + location, text.begin() + location + length)};
                ranges.push_back(t);
            }
            const bool insert = text.empty() || random() % 2 == 0;
            const quint64 at = random() % (text.size() + (insert ? 1 : 0));
            const qint64 count = insert ? 1 + random() % 8 : 1 + random() % std::min<quint64>(15, text.size() - at);
            for (Tracked& t : ranges) {
                if (t.touched)
                    continue;
                const quint64 r = currentStart(t), e = r + t.characters.size();
                t.touched = insert ? (r <= at && at <= e) : (at < e && at + count > r);
            }
            if (insert) {
                std::vector<int> fresh(count);
                for (int& c : fresh)
                    c = nextId++;
                text.insert(text.begin() + at, fresh.begin(), fresh.end());
                log.addRangeAdjustment(insertion(at, static_cast<qint32>(count)));
            } else {
                text.erase(text.begin() + at, text.begin() + at + count);
                log.addRangeAdjustment(removal(at, static_cast<qint32>(count)));
            }
        }

        for (const Tracked& t : ranges) {
            const QVRange mapped =
                log.adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(t.stored, t.atStart, t.atEnd);
            if (mapped.length >= 0) {
                EXPECT_LE(mapped.location + mapped.length, text.size()) << NSStringFromQVRange(mapped).toStdString();
            }
            if (!t.touched) {
                ASSERT_EQ(mapped.length, static_cast<qint32>(t.characters.size()));
                EXPECT_TRUE(std::equal(t.characters.begin(), t.characters.end(), text.begin() + mapped.location));
            }
        }
    }
}
