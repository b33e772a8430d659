#include "platform/text/TextChangeGate.h"
#include "platform/text/TextChangePoint.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextStorageDelegate.h"

#include "TextTestSupport.h"
#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QElapsedTimer>
#include <QTextDocument>

#include <gtest/gtest.h>

using platform::Range;
using platform::TextStorage;

namespace {

class Gate : public platform::TextChangeGate {
public:
    bool allow = true;
    int asked = 0;
    int changed = 0;
    std::vector<Range> lastRanges;
    QStringList lastStrings;
    bool shouldChangeTextInRangesReplacementStrings(const std::vector<Range>& ranges, const QStringList& strings) override
    {
        ++asked;
        lastRanges = ranges;
        lastStrings = strings;
        return allow;
    }
    Range lastSpan;
    quint64 lastSpanLength = 0;
    bool shouldChangeTextInSpanToLength(Range span, quint64 newLength) override
    {
        ++asked;
        lastSpan = span;
        lastSpanLength = newLength;
        return allow;
    }
    void didChangeText() override { ++changed; }
};

// Records what the storage reports before layout, and the document's state at that moment.
class Reports : public platform::TextStorageDelegate {
public:
    explicit Reports(QTextDocument& view) : m_view(view) {}
    Range range;
    qint64 change = 0;
    int count = 0;
    int documentLengthWhenAsked = -1;
    void textStorageWillProcessEditing(TextStorage& storage) override
    {
        range = storage.editedRange();
        change = storage.changeInLength();
        documentLengthWhenAsked = m_view.characterCount();
        ++count;
    }

private:
    QTextDocument& m_view;
};

struct Fixture {
    explicit Fixture(const QString& text) : storage(text), point(storage, view), reports(view)
    {
        point.setGate(&gate);
        storage.setDelegate(&reports);
    }
    void expectInStep(const QString& expected) const
    {
        ASSERT_EQ(storage.string().toString(), expected);
        ASSERT_EQ(TextTestSupport::documentText(view), TextTestSupport::folded(expected));
    }
    TextStorage storage;
    QTextDocument view;
    platform::TextChangePoint point;
    Gate gate;
    Reports reports;
};

}  // namespace

TEST(TextChangePoint, LoadsTheFoldedText)
{
    const QString text = QStringView(u"\uFEFF<a>\r\n\t\U0001F600\r\n</a>\r").toString() + QChar(0);
    Fixture f(text);
    f.expectInStep(text);
    EXPECT_EQ(f.view.blockCount(), 4);
    EXPECT_FALSE(f.view.isUndoRedoEnabled());

    // A large text goes in by slices; a pair on a slice's edge stays one line end.
    const QString large = QString((1 << 20) - 1, u'a') + QStringLiteral("\r\nb\r");
    Fixture big(large);
    big.point.completeView();
    big.expectInStep(large);
    EXPECT_EQ(big.view.blockCount(), 3);
}

// The property: random typing, deletions across pairs, multi-line pastes and replacements
// keep the model exact, the view folded and the reported ranges exact.
TEST(TextChangePoint, RandomChangesKeepModelAndViewInStep)
{
    std::mt19937 random(17);
    QString expected = QStringLiteral("<root>\r\n  <a x='1'/>\r\n</root>\n");
    Fixture f(expected);
    for (int step = 0; step < 1500; ++step) {
        const quint64 at = random() % quint64(expected.size() + 1);
        quint64 count = 0;
        QString piece;
        switch (random() % 4) {
        case 0:  // typing
            piece = TextTestSupport::randomPiece(random, 1);
            break;
        case 1:  // deleting, often right at a pair
            count = std::min<quint64>(1 + random() % 3, quint64(expected.size()) - at);
            break;
        case 2:  // a multi-line paste
            piece = QStringLiteral("line\r\nmore\rlast\n") + TextTestSupport::randomPiece(random, 6);
            break;
        default:  // replacing a range
            count = std::min<quint64>(random() % 12, quint64(expected.size()) - at);
            piece = TextTestSupport::randomPiece(random, 8);
            break;
        }
        const int reportsBefore = f.reports.count;
        ASSERT_TRUE(f.point.changeTextInRangeReplacementString(Range{at, count}, piece));
        expected.replace(qsizetype(at), qsizetype(count), piece);
        ASSERT_NO_FATAL_FAILURE(f.expectInStep(expected)) << "step " << step;
        if (count == 0 && piece.isEmpty())
            continue;
        ASSERT_EQ(f.reports.count, reportsBefore + 1);
        ASSERT_EQ(f.reports.range, (Range{at, quint64(piece.size())})) << "step " << step;
        ASSERT_EQ(f.reports.change, qint64(piece.size()) - qint64(count)) << "step " << step;
    }
    EXPECT_EQ(f.point.capturedViewChanges(), 0u);
}

TEST(TextChangePoint, ReportsBeforeTheDocumentChanges)
{
    Fixture f(QStringLiteral("ab"));
    const int before = f.view.characterCount();
    ASSERT_TRUE(f.point.changeTextInRangeReplacementString(Range{1, 0}, QStringLiteral("xyz")));
    // The delegate saw the model changed while the document had not signalled or laid out
    // anything: its edit block was still open (its length already counts the characters).
    EXPECT_EQ(f.reports.documentLengthWhenAsked, before + 3);
    EXPECT_EQ(f.gate.changed, 1);
}

TEST(TextChangePoint, ARefusedChangeLeavesEverything)
{
    Fixture f(QStringLiteral("a\r\nb"));
    f.gate.allow = false;
    EXPECT_FALSE(f.point.changeTextInRangeReplacementString(Range{1, 2}, QString()));
    f.expectInStep(QStringLiteral("a\r\nb"));
    EXPECT_EQ(f.gate.asked, 1);
    EXPECT_EQ(f.gate.changed, 0);
    EXPECT_EQ(f.reports.count, 0);
    // Ranges outside the text are refused before the gate is asked.
    EXPECT_FALSE(f.point.changeTextInRangeReplacementString(Range{3, 5}, QString()));
    EXPECT_EQ(f.gate.asked, 1);
}

TEST(TextChangePoint, SeveralRangesInOneChange)
{
    Fixture f(QStringLiteral("one\r\ntwo\r\nthree"));
    ASSERT_TRUE(f.point.changeTextInRangesReplacementStrings({Range{0, 3}, Range{10, 5}, Range{5, 3}},
                                                            {QStringLiteral("1"), QStringLiteral("3"),
                                                             QStringLiteral("2\n2")}));
    f.expectInStep(QStringLiteral("1\r\n2\n2\r\n3"));
    EXPECT_EQ(f.reports.count, 1);
    EXPECT_EQ(f.reports.range, (Range{0, 9}));
    EXPECT_EQ(f.reports.change, -6);
}

// What Qt changes in the document past the view's input handling (a context menu's Delete)
// is caught, asked of the gate and applied to the model exactly.
TEST(TextChangePoint, CatchesChangesMadeInsideTheDocument)
{
    Fixture f(QStringLiteral("a\r\nb\r\nc"));
    QTextCursor cursor(&f.view);
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);  // the separator and "b"
    cursor.removeSelectedText();
    f.expectInStep(QStringLiteral("a\r\nc"));
    EXPECT_EQ(f.gate.lastRanges, (std::vector<Range>{Range{1, 3}}));
    EXPECT_EQ(f.reports.range, (Range{1, 0}));
    EXPECT_EQ(f.reports.change, -3);
    EXPECT_EQ(f.point.capturedViewChanges(), 1u);

    cursor.setPosition(1);
    cursor.insertText(QStringView(u"x\u2029y").toString());
    f.expectInStep(QStringLiteral("ax\ny\r\nc"));
}

TEST(TextChangePoint, PutsBackWhatTheGateRefusesInsideTheDocument)
{
    Fixture f(QStringLiteral("keep\r\nthis"));
    f.gate.allow = false;
    QTextCursor cursor(&f.view);
    cursor.setPosition(2);
    cursor.insertText(QStringLiteral("junk"));
    EXPECT_EQ(f.storage.string().toString(), QStringLiteral("keep\r\nthis"));
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return TextTestSupport::documentText(f.view).size() == 9; }));
    f.expectInStep(QStringLiteral("keep\r\nthis"));
}

// The edit hook splices while the storage processes a change that Qt made: the view follows
// once Qt's own edit is over.
TEST(TextChangePoint, SplicesDuringACaughtChangeReachTheView)
{
    Fixture f(QStringLiteral("<a></a>"));
    class Splicer : public platform::TextStorageDelegate {
    public:
        void textStorageWillProcessEditing(TextStorage& storage) override
        {
            if (storage.editedRange().location == 3)
                storage.replaceCharacters(Range{3, 1}, u"X");
        }
    } splicer;
    f.storage.setDelegate(&splicer);
    QTextCursor cursor(&f.view);
    cursor.setPosition(3);
    cursor.insertText(QStringLiteral("x"));
    EXPECT_EQ(f.storage.string().toString(), QStringLiteral("<a>X</a>"));
    f.point.flushPendingViewEdits();
    f.expectInStep(QStringLiteral("<a>X</a>"));
}

// --- Large texts: the head first, the rest in idle slices ------------------------------------

namespace {

// About 600 K code units: `edge` at 65,535 (where the head is cut), then lines with every line
// end and an astral character.
QString largeText(const QString& edge)
{
    QString text = QString(65535, u'a') + edge;
    for (int line = 0; text.size() < 600 * 1024; ++line)
        text += QStringLiteral("<l n='%1'>\U0001F600</l>").arg(line) + QStringList{"\r\n", "\n", "\r"}[line % 3];
    return text;
}

bool completes(Fixture& f)
{
    return QuorvelTest::processEventsUntil([&] { return f.point.isViewComplete(); });
}

}  // namespace

TEST(TextChangePoint, LargeTextShowsItsHeadFirstThenTheRestInSlices)
{
    // The head never ends inside a CR LF pair or a surrogate pair.
    const struct {
        const char* name;
        QString edge;
        quint64 heldView;
    } cases[] = {
        {"pair", QStringLiteral("\r\n"), 65536},
        {"surrogates", QStringLiteral("\U0001F600"), 65537},
        {"lone CR", QStringLiteral("\rb"), 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = largeText(c.edge);
        Fixture f(text);
        ASSERT_FALSE(f.point.isViewComplete());
        EXPECT_EQ(f.point.heldViewLength(), c.heldView);
        EXPECT_EQ(TextTestSupport::documentText(f.view), TextTestSupport::folded(text).left(qsizetype(c.heldView)));
        ASSERT_TRUE(completes(f));
        f.expectInStep(text);

        // Setting the whole text again starts over from its head.
        const QString other = largeText(QStringLiteral("xy"));
        ASSERT_TRUE(f.point.changeTextInRangeReplacementString(Range{0, f.storage.length()}, other));
        EXPECT_FALSE(f.point.isViewComplete());
        ASSERT_TRUE(completes(f));
        f.expectInStep(other);
        EXPECT_EQ(f.point.capturedViewChanges(), 0u);
    }
}

// While paced (a markup of the new text runs beside it) no slice follows sooner than the gap;
// once the pacing ends the slices follow each other again and the document completes.
TEST(TextChangePoint, PacedLoadingWaitsTheGapBetweenSlices)
{
    Fixture f(QStringLiteral("x"));
    bool paced = true;
    f.point.setSlicePacing([&paced] { return paced; });
    const QString text = largeText(QStringLiteral("\r\n"));
    // The clock starts before the change, so a slow machine cannot let the gap pass unseen.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(f.point.changeTextInRangeReplacementString(Range{0, f.storage.length()}, text));
    const quint64 head = f.point.heldViewLength();
    while (clock.elapsed() < platform::TextChangePoint::PacedSliceGapMilliseconds / 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (clock.elapsed() < platform::TextChangePoint::PacedSliceGapMilliseconds) {
        EXPECT_EQ(f.point.heldViewLength(), head);
    }
    paced = false;
    ASSERT_TRUE(completes(f));
    f.expectInStep(text);
}

// Any change while the document lags completes it with the changed text; one of the whole
// text starts over.
TEST(TextChangePoint, ChangesWhileTheViewLagsKeepItInStep)
{
    const QString text = largeText(QStringLiteral("\rb"));  // the head ends after a lone CR
    const struct {
        const char* name;
        Range range;
        QString string;
    } cases[] = {
        {"inside the head", {10, 3}, QStringLiteral("x\r\ny")},
        {"past the head", {400000, 5}, QStringLiteral("yy")},
        {"an LF joining the head's last CR", {65536, 0}, QStringLiteral("\n")},
        {"across the head's end", {65530, 20}, QString()},
        {"at the very end", {quint64(text.size()), 0}, QStringLiteral("\r")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(text);
        ASSERT_FALSE(f.point.isViewComplete());
        ASSERT_TRUE(f.point.changeTextInRangeReplacementString(c.range, c.string));
        QString expected = text;
        expected.replace(qsizetype(c.range.location), qsizetype(c.range.length), c.string);
        EXPECT_TRUE(f.point.isViewComplete());
        f.expectInStep(expected);
        EXPECT_EQ(f.reports.range, (Range{c.range.location, quint64(c.string.size())}));
    }

    // Qt changing the lagging document itself (a drag moving text out of the view).
    Fixture f(text);
    QTextCursor cursor(&f.view);
    cursor.setPosition(100);
    cursor.insertText(QStringLiteral("zz"));
    QString expected = text;
    expected.insert(100, QStringLiteral("zz"));
    EXPECT_EQ(f.storage.string().toString(), expected);
    ASSERT_TRUE(completes(f));
    f.expectInStep(expected);
}

// Bulk changes of many ranges, in small and in lazily shown large texts: the document reads
// the text again from the first changed line and ends folded and in step; the gate hears the
// span and its new length; a refusal changes nothing.
TEST(TextChangePoint, BulkChangesKeepModelAndViewInStep)
{
    std::mt19937 random(23);
    for (const qsizetype filler : {qsizetype(0), qsizetype(600 * 1024)}) {
        QString expected = QString(filler, u'f') + QStringLiteral("<root>\r\n  <a x='1'/>\r\n</root>\n");
        Fixture f(expected);
        f.point.completeView();
        for (int step = 0; step < (filler ? 12 : 60); ++step) {
            std::vector<Range> ranges;
            QStringList strings;
            const quint64 size = quint64(expected.size());
            for (quint64 at = std::max<qint64>(0, filler - 40) + random() % 7; at <= size; at += 1 + random() % 20) {
                const quint64 length = std::min<quint64>(random() % 4, size - at);
                ranges.push_back(Range{at, length});
                strings.append(TextTestSupport::randomPiece(random, 4));
                at += length;
            }
            if (ranges.empty())
                continue;
            f.gate.allow = step % 10 != 9;
            const int reportsBefore = f.reports.count;
            const bool changed = f.point.changeTextInRangesInBulk(ranges, strings);
            ASSERT_EQ(changed, f.gate.allow);
            const Range span{ranges.front().location, ranges.back().end() - ranges.front().location};
            ASSERT_EQ(f.gate.lastSpan, span);
            if (!changed) {
                ASSERT_EQ(f.reports.count, reportsBefore);
                ASSERT_NO_FATAL_FAILURE(f.expectInStep(expected));
                continue;
            }
            qint64 change = 0;
            for (size_t i = ranges.size(); i-- > 0;) {
                expected.replace(qsizetype(ranges[i].location), qsizetype(ranges[i].length), strings[qsizetype(i)]);
                change += strings[qsizetype(i)].size() - qint64(ranges[i].length);
            }
            ASSERT_EQ(f.gate.lastSpanLength, quint64(qint64(span.length) + change));
            ASSERT_EQ(f.reports.count, reportsBefore + 1);
            ASSERT_EQ(f.reports.change, change);
            f.point.completeView();
            ASSERT_NO_FATAL_FAILURE(f.expectInStep(expected)) << "step " << step;
        }
        EXPECT_EQ(f.point.capturedViewChanges(), 0u);
        // A few ranges before a long rest are edited in place: the document never lags.
        if (filler) {
            ASSERT_TRUE(f.point.changeTextInRangesInBulk({Range{0, 1}, Range{5, 0}, Range{9, 2}},
                                                         {QStringLiteral("\r"), QStringLiteral("\n"), QString()}));
            expected.replace(9, 2, QString());
            expected.insert(5, u'\n');
            expected.replace(0, 1, QStringLiteral("\r"));
            EXPECT_TRUE(f.point.isViewComplete());
            ASSERT_NO_FATAL_FAILURE(f.expectInStep(expected));
        }
    }
}

// A single replacement too large to carry its view text (a formatted text, its undo) is read
// again from its line on, also while the document still lags behind the storage.
TEST(TextChangePoint, LargeReplacementsAreReadAgain)
{
    const QString head = QStringLiteral("<a>\r\n");
    const QString large = QString(400 * 1024, u'x') + QStringLiteral("\r\n");
    QString expected = head + large + QStringLiteral("</a>\r");
    Fixture f(expected);
    EXPECT_FALSE(f.point.isViewComplete());
    // Replaced while the document holds only its head; then the other way round.
    const QString replacement = QString(300 * 1024, u'y') + QStringLiteral("\r\nz\r");
    ASSERT_TRUE(f.point.changeTextInRangeReplacementString(Range{quint64(head.size()), quint64(large.size())},
                                                           replacement));
    expected.replace(head.size(), large.size(), replacement);
    f.point.completeView();
    ASSERT_NO_FATAL_FAILURE(f.expectInStep(expected));
    ASSERT_TRUE(f.point.changeTextInRangeReplacementString(Range{2, quint64(expected.size()) - 4}, large));
    expected.replace(2, expected.size() - 4, large);
    // The view text of a lazily read text appears on later turns of the event loop.
    while (!f.point.isViewComplete())
        QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(f.expectInStep(expected));
}
