/*
 * Edits a TextStorage and a plain QString in the same way and compares the two, so the expected
 * text never comes from the code under test. An observer patches its own folded text from the
 * reported replacements, which shows whether a view that hears only those reports would stay
 * right. A delegate notes the edited range, mask and length change while an edit is processed.
 * Control runs from a replacement to the observer, then to the delegate, then to the end of
 * processing; an editing group postpones the last two until it closes.
 */
#include "platform/text/TextStorage.h"
#include "platform/text/TextStorageDelegate.h"
#include "platform/text/TextStorageObserver.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using platform::Range;
using platform::TextAttributes;
using platform::TextStorage;

namespace {

// Keeps a plain copy of the view text by applying the storage's view edits to it.
class ViewCopy : public platform::TextStorageObserver {
public:
    // Must hold the folded text before the storage's first edit, because a report only patches
    // what is already here.
    QString text;
    int endedEdits = 0;
    int omitted = 0;
    void textStorageDidReplaceCharacters(TextStorage& storage, const platform::TextStorageReplacement& r) override
    {
        // The storage already holds the new text at this point, so the tail can be folded from it.
        // The part before the view location stays from the copy, so an error made there earlier
        // still shows in the comparison.
        if (r.viewTextOmitted) {
            // Read again from the replacement's view location on.
            ++omitted;
            text = text.left(qsizetype(r.viewRange.location))
                + TextTestSupport::folded(storage.string().toString()).mid(qsizetype(r.viewRange.location));
            return;
        }
        // The range counts in the view text as it stood just before this replacement, so reports
        // must be applied one by one in the order they arrive.
        text.replace(qsizetype(r.viewRange.location), qsizetype(r.viewRange.length), r.viewText);
    }
    void textStorageDidEndProcessing(TextStorage&) override { ++endedEdits; }
};

// Values are copied out during the callback because the storage clears its edit state afterwards;
// the mask, for one, reads 0 once the edit is over.
struct Processed {
    unsigned mask;
    Range range;
    qint64 change;
    QString text;  // the model text when the delegate was asked
};

class RecordingDelegate : public platform::TextStorageDelegate {
public:
    std::vector<Processed> processed;
    std::function<void(TextStorage&)> during;
    void textStorageWillProcessEditing(TextStorage& storage) override
    {
        // The hook runs before the record is taken, so the recorded range and text include what
        // the hook changed.
        if (during)
            during(storage);
        processed.push_back({storage.editedMask(), storage.editedRange(), storage.changeInLength(),
                             storage.string().toString()});
    }
};

// A single integer attribute, so that a run can be recognised by its number.
TextAttributes tag(int value) { return TextAttributes{{QStringLiteral("XML"), value}}; }

}  // namespace

TEST(TextStorage, ReplacementsKeepAFoldedViewInStep)
{
    // The fixed seed makes a failing step come back on the next run.
    std::mt19937 random(3);
    TextStorage storage(QStringLiteral("start\r\n"));
    ViewCopy view;
    view.text = TextTestSupport::folded(storage.string().toString());
    storage.addObserver(&view);
    QString expected = storage.string().toString();
    for (int step = 0; step < 2000; ++step) {
        // The modulus is size + 1, so the position can equal the length, which appends, and an
        // empty text does not divide by zero.
        const quint64 at = random() % quint64(expected.size() + 1);
        const quint64 count = std::min<quint64>(random() % 5, quint64(expected.size()) - at);
        const QString piece = TextTestSupport::randomPiece(random, 4);
        storage.replaceCharacters(Range{at, count}, piece);
        expected.replace(qsizetype(at), qsizetype(count), piece);
        ASSERT_EQ(view.text, TextTestSupport::folded(expected)) << "step " << step;
    }
    EXPECT_EQ(storage.string().toString(), expected);
    // Outside a group a call is an edit of its own, so 2000 calls end 2000 edits.
    EXPECT_EQ(view.endedEdits, 2000);
}

// A whole text replaced by a large string shares it (no copy of a formatted text or of the
// text an undo gives back); the view and the attributes follow as for any replacement.
TEST(TextStorage, AWholeTextReplacedByAStringSharesIt)
{
    TextStorage storage(QStringLiteral("start\r\n"));
    ViewCopy view;
    view.text = TextTestSupport::folded(storage.string().toString());
    storage.addObserver(&view);
    QString large;
    for (int i = 0; i < 2000; ++i)
        large += QStringLiteral("line %1\r\n").arg(i);
    storage.replaceCharacters(Range{0, storage.length()}, large);
    // This compares addresses, not characters: a copy would have equal text at another address.
    // Reading through constData() does not detach the shared string.
    EXPECT_EQ(storage.string().toString().constData(), large.constData());
    EXPECT_EQ(view.text, TextTestSupport::folded(large));

    const TextAttributes bold{{QStringLiteral("bold"), true}};
    // The replace works on a detached copy, so this string has the same length as the first but
    // its own buffer, and the next address check cannot pass on the buffer shared before.
    const QString other = QString(large).replace(u'l', u'L');
    storage.replaceCharacters(Range{0, storage.length()}, other, bold);
    EXPECT_EQ(storage.string().toString().constData(), other.constData());
    EXPECT_EQ(view.text, TextTestSupport::folded(other));
    EXPECT_EQ(storage.attributesAtIndex(storage.length() - 1), bold);
    // A small edit after sharing must not write into the caller's string. "Line" becomes "x" in
    // the storage, while the expected text is still built from the untouched fifth character on.
    storage.replaceCharacters(Range{0, 4}, QStringLiteral("x"));
    EXPECT_EQ(storage.string().toString(), QStringLiteral("x") + other.mid(4));
    EXPECT_EQ(view.text, TextTestSupport::folded(QStringLiteral("x") + other.mid(4)));
    storage.removeObserver(&view);
}

TEST(TextStorage, ReportsEachEditInModelUnits)
{
    TextStorage storage(QStringLiteral("a\r\nb"));
    RecordingDelegate delegate;
    storage.setDelegate(&delegate);

    storage.replaceCharacters(Range{1, 2}, u"");  // the whole CR LF pair
    storage.replaceCharacters(Range{1, 0}, u"\r\n\r\n");
    storage.setAttributes(tag(1), Range{0, 2});
    // Two changes in one group: the range covers both, in the text after them.
    storage.beginEditing();
    storage.replaceCharacters(Range{0, 1}, u"xy");
    // Location 6 counts in the text after the first change of the group: "xy\r\n\r\nb" has 7
    // units, so the "z" lands just before "b".
    storage.replaceCharacters(Range{6, 0}, u"z");
    storage.endEditing();

    ASSERT_EQ(delegate.processed.size(), 4u);
    EXPECT_EQ(delegate.processed[0].range, (Range{1, 0}));
    EXPECT_EQ(delegate.processed[0].change, -2);
    EXPECT_EQ(delegate.processed[0].text, QStringLiteral("ab"));
    EXPECT_EQ(delegate.processed[1].range, (Range{1, 4}));
    EXPECT_EQ(delegate.processed[1].change, 4);
    EXPECT_EQ(delegate.processed[2].mask, TextStorage::EditedAttributes);
    EXPECT_EQ(delegate.processed[2].range, (Range{0, 2}));
    EXPECT_EQ(delegate.processed[2].change, 0);
    EXPECT_EQ(delegate.processed[3].mask, TextStorage::EditedCharacters);
    // The union of {0, 2} for "xy" and {6, 1} for "z" is {0, 7}, including the line ends between
    // them that did not change. The length change adds up as 1 + 1.
    EXPECT_EQ(delegate.processed[3].range, (Range{0, 7}));
    EXPECT_EQ(delegate.processed[3].change, 2);
    EXPECT_EQ(delegate.processed[3].text, QStringLiteral("xy\r\n\r\nzb"));
    EXPECT_EQ(storage.editedMask(), 0u);
}

TEST(TextStorage, ChangesMadeWhileProcessingJoinTheEdit)
{
    TextStorage storage(QStringLiteral("<a></a>"));
    ViewCopy view;
    view.text = TextTestSupport::folded(storage.string().toString());
    storage.addObserver(&view);
    RecordingDelegate delegate;
    storage.setDelegate(&delegate);
    // Like the edit hook: splice a re-tagged copy of the typed fragment.
    delegate.during = [&](TextStorage& s) {
        delegate.during = nullptr;
        s.replaceCharacters(Range{3, 1}, s.attributedSubstring(Range{3, 1}));
        s.addAttribute(QStringLiteral("XML"), 7, Range{3, 1});
    };
    storage.replaceCharacters(Range{3, 0}, u"x");
    ASSERT_EQ(delegate.processed.size(), 1u);
    EXPECT_EQ(delegate.processed[0].range, (Range{3, 1}));
    // Typing adds 1 and swapping the fragment for its copy adds 0, so the joined edit still
    // reports 1.
    EXPECT_EQ(delegate.processed[0].change, 1);
    EXPECT_EQ(storage.attributeAtIndex(QStringLiteral("XML"), 3).toInt(), 7);
    EXPECT_EQ(view.text, QStringLiteral("<a>x</a>"));
    EXPECT_EQ(view.endedEdits, 1);
}

TEST(TextStorage, AttributesFollowEdits)
{
    TextStorage storage(QStringLiteral("abcdef"), tag(1));
    storage.setAttributes(tag(2), Range{2, 2});
    storage.replaceCharacters(Range{0, 0}, u"\r\n");           // inherits the first character's
    storage.replaceCharacters(Range{5, 0}, u"Q", tag(3));      // typing attributes
    storage.replaceCharacters(Range{4, 2}, u"");               // across runs
    std::vector<std::pair<Range, int>> runs;
    storage.enumerateAttributesInRange(Range{0, storage.length()}, [&](Range run, const TextAttributes& a) {
        runs.emplace_back(run, a.value(QStringLiteral("XML")).toInt());
    });
    EXPECT_EQ(storage.string().toString(), QStringLiteral("\r\nabdef"));
    // After the two insertions the text is "\r\nabcQdef" with tags 1 1 1 1 2 3 2 1 1. Removing {4,
    // 2} takes "c" and "Q", so tag 3 disappears and only "d" is left of the run tagged 2.
    const std::vector<std::pair<Range, int>> expected{{{0, 4}, 1}, {{4, 1}, 2}, {{5, 2}, 1}};
    EXPECT_EQ(runs, expected);
}

// Many ranges replaced in one pass: the same text as replacing them one by one, one edit over
// the span, runs that keep the kept text's attributes, a position map equal to a fresh one.
TEST(TextStorage, BulkReplacementEqualsReplacingOneByOne)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        QString expected;
        for (int i = 0; i < 40; ++i)
            expected += TextTestSupport::randomPiece(random, 6);
        TextStorage storage(expected, tag(1));
        ViewCopy view;
        view.text = TextTestSupport::folded(expected);
        storage.addObserver(&view);
        RecordingDelegate delegate;
        storage.setDelegate(&delegate);
        std::vector<Range> ranges;
        QStringList strings;
        // The step adds at least 1 after a range's end, so the ranges ascend and never touch. A
        // position equal to the size is allowed and becomes an insertion at the end.
        for (quint64 at = random() % 4; at <= quint64(expected.size()); at += 1 + random() % 9) {
            const quint64 length = std::min<quint64>(random() % 3, quint64(expected.size()) - at);
            ranges.push_back(Range{at, length});
            strings.append(TextTestSupport::randomPiece(random, 3));
            at += length;
        }
        if (ranges.empty())
            continue;
        const bool given = round % 2 == 0;
        const TextAttributes two = tag(2);
        ASSERT_TRUE(storage.replaceCharactersInRanges(ranges, strings, given ? &two : nullptr));
        qint64 change = 0;
        // The ranges all count in the text before the change. Going from the last to the first
        // keeps the earlier locations valid while the lengths change.
        for (size_t i = ranges.size(); i-- > 0;) {
            expected.replace(qsizetype(ranges[i].location), qsizetype(ranges[i].length), strings[qsizetype(i)]);
            change += strings[qsizetype(i)].size() - qint64(ranges[i].length);
        }
        ASSERT_EQ(storage.string().toString(), expected) << "round " << round;
        ASSERT_EQ(view.text, TextTestSupport::folded(expected)) << "round " << round;
        // The whole pass reaches the observer as one report without view text, however many ranges
        // it has.
        ASSERT_EQ(view.omitted, 1);
        ASSERT_EQ(delegate.processed.size(), 1u);
        // The old span from the first location to the last end, grown by the total change. With
        // {2, 1} replaced by three units and one unit inserted at {6, 0}, the old span is 4 and
        // the change 3, giving {2, 7}.
        const Range span{ranges.front().location, quint64(qint64(ranges.back().end() - ranges.front().location) + change)};
        ASSERT_EQ(delegate.processed[0].range, span) << "round " << round;
        ASSERT_EQ(delegate.processed[0].change, change);
        // A map built from the final text knows nothing of the edits, so it exposes a CR LF pair
        // that was joined or split at a range's edge and missed in the update.
        platform::PositionMap fresh;
        fresh.reset(storage.string());
        ASSERT_EQ(storage.positionMap().pairLocations(), fresh.pairLocations()) << "round " << round;
        // Kept characters keep tag 1; new ones take the given tag, or inherit tag 1.
        quint64 shift = 0;
        // The end of the previous range in the old text, which is where the kept characters begin.
        quint64 kept = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            if (ranges[i].location > kept) {
                ASSERT_EQ(storage.attributesAtIndex(kept + shift), tag(1));
            }
            // An empty string leaves no new character to look at, and at the end of the text the
            // index would lie outside it.
            if (!strings[qsizetype(i)].isEmpty()) {
                ASSERT_EQ(storage.attributesAtIndex(ranges[i].location + shift), given ? tag(2) : tag(1));
            }
            // The difference wraps when the string is shorter than its range, but unsigned
            // addition wraps back: one unit for two lowers the shift by 1.
            shift += quint64(strings[qsizetype(i)].size()) - ranges[i].length;
            kept = ranges[i].end();
        }
    }
}

TEST(TextStorage, BulkReplacementRefusesRangesOutOfOrder)
{
    const QString text = QStringLiteral("abcdef");
    TextStorage storage(text);
    RecordingDelegate delegate;
    storage.setDelegate(&delegate);
    const std::vector<std::vector<Range>> bad = {
        {},                              // nothing
        {Range{3, 1}, Range{1, 1}},      // descending
        {Range{1, 3}, Range{2, 1}},      // overlapping
        {Range{5, 2}},                   // past the end
        {Range{platform::NotFound, 0}},  // not found
    };
    for (const std::vector<Range>& ranges : bad) {
        // One string goes with each range, so the ranges alone are the reason for the refusal.
        EXPECT_FALSE(storage.replaceCharactersInRanges(ranges, QStringList(qsizetype(ranges.size()), QStringLiteral("x"))));
        EXPECT_EQ(storage.bulkSpanLength(ranges, QStringList(qsizetype(ranges.size()), QStringLiteral("x"))), -1);
    }
    EXPECT_FALSE(storage.replaceCharactersInRanges({Range{1, 1}}, {}));  // a string short
    EXPECT_EQ(storage.string().toString(), text);
    EXPECT_TRUE(delegate.processed.empty());
    // Touching ranges and insertions are fine.
    EXPECT_TRUE(storage.replaceCharactersInRanges({Range{0, 0}, Range{0, 2}, Range{2, 1}, Range{6, 0}},
                                                  {QStringLiteral("<"), QStringLiteral("A"), QString(), QStringLiteral(">")}));
    // Locations count in the old text: "<" goes in at 0, "ab" becomes "A", "c" goes, "def" stays
    // and ">" lands at the old length 6. Of the two ranges at 0, the insertion is listed first and
    // so comes out first.
    EXPECT_EQ(storage.string().toString(), QStringLiteral("<Adef>"));
}

// Inside an editing group the observers hear the attribute changes once, as the union of
// their ranges: before the next replacement of characters (in the text they were made in)
// and at the group's end, before the edit is processed. Outside a group, at once.
TEST(TextStorage, TellsAttributeChangesOncePerEditingGroup)
{
    struct Observer : ViewCopy {
        // The count of ended edits stored beside a range shows whether it was told before or after
        // an edit finished.
        std::vector<std::pair<Range, int>> changed;  // with the edits ended so far
        void textStorageDidChangeAttributes(TextStorage&, Range range) override { changed.push_back({range, endedEdits}); }
    };
    TextStorage storage(QStringLiteral("0123456789abcdef"));
    Observer observer;
    // This text has no line ends, so it equals its folded form.
    observer.text = storage.string().toString();
    storage.addObserver(&observer);
    storage.setAttributes(tag(1), Range{0, 2});
    EXPECT_EQ(observer.changed, (std::vector<std::pair<Range, int>>{{Range{0, 2}, 0}}));

    observer.changed.clear();
    storage.beginEditing();
    storage.setAttributes(tag(2), Range{2, 2});
    storage.setAttributes(tag(3), Range{8, 1});
    EXPECT_TRUE(observer.changed.empty());
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("xyz"));
    // {2, 2} and {8, 1} unite to {2, 7}. The location is still 2, not 5, because the report came
    // before the three inserted characters moved the text. The 1 is the edit that ended before the
    // group.
    EXPECT_EQ(observer.changed, (std::vector<std::pair<Range, int>>{{Range{2, 7}, 1}}));
    storage.setAttributes(tag(4), Range{5, 1});
    storage.setAttributes(tag(4), Range{3, 1});
    storage.endEditing();
    // The later changes at 5 and 3 unite to {3, 3}, now counted in the text with "xyz" in front.
    // The count is still 1, so the report came before the group's own edit ended.
    EXPECT_EQ(observer.changed, (std::vector<std::pair<Range, int>>{{Range{2, 7}, 1}, {Range{3, 3}, 1}}));
    EXPECT_EQ(observer.endedEdits, 2);
    EXPECT_EQ(storage.attributesAtIndex(5), tag(4));
    // Index 4 lies inside the reported union but was not changed: it is the old index 1, moved by
    // three, and keeps its first tag. A report may cover more than what changed.
    EXPECT_EQ(storage.attributesAtIndex(4), tag(1));
}
