/*
 * These tests check how a content model is inferred from recorded child sequences. Each occurrence
 * of an element is fed in as addElement calls closed by one endSequence, then inferContentModel
 * builds a particle, which is compared in printed form. Inference needs at least one closed
 * occurrence and none left open; otherwise it logs the state and returns null. Recording may go on
 * after a successful inference.
 */
#include "Converter/Inference/TRContentModelInferrer.h"
#include "Converter/Inference/TRParticlePrinter.h"
#include "InferenceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Feeds one occurrence per list entry; an entry names its children, blank-separated
// ("" is an occurrence without children). A name "p:x" is x in namespace "urn:p".
std::unique_ptr<TRContentModelInferrer> recordedOccurrences(const QStringList& occurrences)
{
    auto inferrer = TRContentModelInferrer::contentModelInferrer();
    for (const QString& occurrence : occurrences) {
        // Skipping empty parts makes "" yield no child at all, while endSequence below still
        // records the empty occurrence.
        for (const QString& child : occurrence.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype colon = child.indexOf(u':');
            if (colon < 0)
                inferrer->addElement(TRName("", child));
            else
                inferrer->addElement(TRName("urn:" + child.left(colon), child.mid(colon + 1)));
        }
        inferrer->endSequence();
    }
    return inferrer;
}

// Gives null a printed form, so an unexpected null shows up as a failed comparison and not as a
// crash.
QString printedContentModel(const TRParticlePtr& particle)
{
    return particle ? TRParticlePrinter::print(*particle) : QStringLiteral("(null)");
}

}  // namespace

TEST(ContentModelInference, ChildSequences)
{
    struct Case {
        const char* label;
        QStringList occurrences;
        // Names seen in both orders join one repeated choice: "a b" and "b a" give (<a> | <b>)+.
        // Names with a steady order stay a sequence, and one that is sometimes missing becomes
        // optional. The model may accept more than was seen: "p r", "p" and "q" give three
        // optional members, which also allow "q p r". The printer leaves out namespaces, so "p:a
        // q:a" prints two <a> members; had they been merged, the result would be <a>+.
        const char* model;
    } cases[] = {
        {"one child", {"a"}, "<a>"},
        {"optional child", {"a", ""}, "(<a> | #empty)"},
        {"optional last member", {"a b", "a"}, "(<a>, (<b> | #empty))"},
        {"optional middle member", {"a b c", "a c"}, "(<a>, (<b> | #empty), <c>)"},
        {"repeat then member", {"a a b"}, "(<a>+, <b>)"},
        {"repeat alone", {"a a", "a"}, "<a>+"},
        {"interleaving", {"a b", "b a"}, "(<a> | <b>)+"},
        {"interleaving in one occurrence", {"a b a"}, "(<a> | <b>)+"},
        {"interleaving between fixed members", {"x a b y", "x b a y"}, "(<x>, (<a> | <b>)+, <y>)"},
        {"head then loop", {"h p p l p"}, "(<h>, (<p> | <l>)+)"},
        {"alternatives then member", {"a c", "b c"}, "((<a> | <b>), <c>)"},
        {"alternative sequences", {"a b", "c"}, "((<a>, <b>) | <c>)"},
        {"empty content", {"", ""}, "#empty"},
        {"chain always together", {"a b c", "a b c"}, "(<a>, <b>, <c>)"},
        {"lower rank met after a higher one", {"p r", "p", "q"}, "((<q> | #empty), (<p> | #empty), (<r> | #empty))"},
        {"names in two namespaces stay apart", {"p:a q:a"}, "(<a>, <a>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(printedContentModel(recordedOccurrences(c.occurrences)->inferContentModel()), c.model);
    }
}

TEST(ContentModelInference, IllegalStatesAreLoggedAndGiveNull)
{
    InferenceTest::LogCapture capture;
    auto nothing = TRContentModelInferrer::contentModelInferrer();
    // Nothing has been recorded yet, not even an empty occurrence, which is a different case from
    // the "#empty" model.
    EXPECT_EQ(nothing->inferContentModel(), nullptr);

    auto open = recordedOccurrences({"a"});
    // Adds a child without endSequence, so the second occurrence is still open when inference is
    // asked for.
    open->addElement(TRName("", "b"));
    EXPECT_EQ(open->inferContentModel(), nullptr);
    const QStringList lines = capture.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("3 ") && lines[0].endsWith("  illegal state: [_startNode.followingNodes count] == 0"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("3 ") && lines[1].endsWith("  illegal state: _prevNode != _startNode"))
        << lines[1].toStdString();

    // Closing the occurrence ("b" alone) makes the recording usable again, and inference
    // changes nothing recorded.
    open->endSequence();
    EXPECT_EQ(printedContentModel(open->inferContentModel()), "(<a> | <b>)");
    // Asked twice on purpose: a second inference must find the recording as the first one left it.
    EXPECT_EQ(printedContentModel(open->inferContentModel()), "(<a> | <b>)");
    open->addElement(TRName("", "c"));
    open->endSequence();
    EXPECT_EQ(printedContentModel(open->inferContentModel()), "(<a> | <b> | <c>)");
}

TEST(ContentModelInference, ElementNamesInTheOrderFirstSeen)
{
    const auto inferrer = recordedOccurrences({"b a", "c b", ""});
    const std::vector<TRName> expected{TRName("", "b"), TRName("", "a"), TRName("", "c")};
    // The second "b" adds no entry, and neither does the empty occurrence, so "b a" then "c b"
    // gives b, a, c.
    EXPECT_EQ(inferrer->elementNames(), expected);
}

TEST(ContentModelInference, ThousandsOfChildNamesNeedNoDeepStack)
{
    // Every name once in one long occurrence, then every name in reverse: one component of
    // 5,000 members; then 5,000 names always in the same order: one chain of 5,000.
    QStringList forward, backward;
    for (int i = 0; i < 5000; ++i) {
        // After the reversed pass each name has both followed and preceded its neighbour, which
        // ties all of them into one loop.
        forward << QString("n%1").arg(i);
        backward.prepend(QString("n%1").arg(i));
    }
    const QString loop = printedContentModel(recordedOccurrences({forward.join(' '), backward.join(' ')})->inferContentModel());
    // The choice lists its members in the order first seen, so the reversed second occurrence does
    // not change it.
    EXPECT_TRUE(loop.startsWith("(<n0> | <n1> | <n2> | ")) << loop.left(40).toStdString();
    EXPECT_TRUE(loop.endsWith(" | <n4999>)+"));
    const QString chain = printedContentModel(recordedOccurrences({forward.join(' ')})->inferContentModel());
    // Without the reversed pass nothing repeats, so the result is a plain sequence.
    EXPECT_TRUE(chain.startsWith("(<n0>, <n1>, ") && chain.endsWith(", <n4999>)"));
}
