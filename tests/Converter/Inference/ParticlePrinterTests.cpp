/*
 * Builds particle trees by hand and checks how they are printed, freed and visited. The small
 * builders below nest like expressions, so the shape of a tree can be read from the call that
 * makes it. Choices and sequences are binary nodes, which means that a long content model is a
 * deep chain; the printer has to show such a chain as one flat group, and both printing and
 * destruction have to cope with its depth.
 */
#include "Converter/Inference/TRParticlePrinter.h"
#include "Converter/Inference/TRParticles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TRParticlePtr el(const char* local, const char* ns = "")
{
    return TRElementParticle::elementParticleWithName(TRName(ns, local));
}
TRParticlePtr choice(TRParticlePtr a, TRParticlePtr b)
{
    return TRChoiceParticle::choiceParticleWithParticle1Particle2(std::move(a), std::move(b));
}
TRParticlePtr seq(TRParticlePtr a, TRParticlePtr b)
{
    return std::make_shared<TRSequenceParticle>(std::move(a), std::move(b));
}
TRParticlePtr plus(TRParticlePtr child)
{
    return std::make_shared<TROneOrMoreParticle>(std::move(child));
}
TRParticlePtr empty()
{
    return std::make_shared<TREmptyParticle>();
}
TRParticlePtr text()
{
    return std::make_shared<TRTextParticle>();
}

}  // namespace

// Nested nodes of one kind share a single pair of parentheses whichever side they nest on, while a
// group of another kind keeps its own. So seq(a, seq(choice(b, empty), c)) prints as (<a>, (<b> |
// #empty), <c>): the inner sequence dissolves and the choice stays. A repeat adds a plus to
// whatever its child prints, which makes a repeated repeat <a>++.
TEST(ParticlePrinter, FlattensLikeKindsAndKeepsOtherGroups)
{
    struct Case {
        const char* label;
        TRParticlePtr particle;
        const char* printed;
    } cases[] = {
        {"leaves", seq(seq(el("a"), empty()), text()), "(<a>, #empty, #text)"},
        {"optional member", seq(el("a"), seq(choice(el("b"), empty()), el("c"))), "(<a>, (<b> | #empty), <c>)"},
        {"mixed repeat", plus(choice(choice(text(), el("x")), el("y"))), "(#text | <x> | <y>)+"},
        {"repeat of an element", plus(el("a")), "<a>+"},
        {"sequence inside choice", choice(seq(el("a"), el("b")), el("c")), "((<a>, <b>) | <c>)"},
        {"choice inside sequence", seq(el("a"), choice(el("b"), el("c"))), "(<a>, (<b> | <c>))"},
        {"repeat of a sequence", plus(seq(el("a"), el("b"))), "(<a>, <b>)+"},
        {"repeat of a repeat", plus(plus(el("a"))), "<a>++"},
        {"namespaces not shown", choice(el("a", "urn:x"), el("a", "urn:y")), "(<a> | <a>)"},
        {"right-nested choices", choice(el("a"), choice(el("b"), choice(el("c"), el("d")))), "(<a> | <b> | <c> | <d>)"},
        {"left-nested choices", choice(choice(choice(el("a"), el("b")), el("c")), el("d")), "(<a> | <b> | <c> | <d>)"},
        {"repeat between choices", choice(plus(choice(el("a"), el("b"))), el("c")), "((<a> | <b>)+ | <c>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TRParticlePrinter::print(*c.particle), c.printed);
    }
}

TEST(Particles, LongChainsPrintAndFreeWithoutDeepeningTheStack)
{
    // Content models of many alternatives nest as deep as they are long, on either side.
    TRParticlePtr left = el("e0");
    TRParticlePtr right = el("e0");
    // Each round adds one level on the left and two on the right, a repeat around a sequence, so
    // the right chain ends 99998 levels deep. Recursion per level, in printing or in nested
    // destructors, could exhaust the stack at such depths.
    for (int i = 1; i < 50000; ++i) {
        left = choice(left, el("e"));
        right = plus(seq(el("e"), right));
    }
    const QString printed = TRParticlePrinter::print(*left);
    EXPECT_TRUE(printed.startsWith("(<e0> | <e> | "));
    // 50000 alternatives have 49999 bars between them.
    EXPECT_EQ(printed.count(QLatin1Char('|')), 49999);

    // A subtree still held elsewhere survives the tear-down whole.
    const TRParticlePtr shared = std::dynamic_pointer_cast<const TRChoiceParticle>(left)->child1();
    left.reset();
    right.reset();
    EXPECT_EQ(TRParticlePrinter::print(*std::dynamic_pointer_cast<const TRChoiceParticle>(shared)->child2()), "<e>");
}

TEST(ParticleVisitor, EachClassReachesItsVisit)
{
    // Each override returns a different word, so a class that dispatched to the wrong visit would
    // show in the list.
    class Namer : public TRParticleVisitor<QString> {
    public:
        QString visitElement(const TRElementParticle&) override { return "element"; }
        QString visitChoice(const TRChoiceParticle&) override { return "choice"; }
        QString visitSequence(const TRSequenceParticle&) override { return "sequence"; }
        QString visitEmpty(const TREmptyParticle&) override { return "empty"; }
        QString visitText(const TRTextParticle&) override { return "text"; }
        QString visitOneOrMore(const TROneOrMoreParticle&) override { return "oneOrMore"; }
    } namer;
    QStringList names;
    const TRParticlePtr particles[] = {el("a"), choice(el("a"), empty()), seq(el("a"), el("b")), empty(), text(),
                                       plus(el("a"))};
    // The calls go through the base pointer, so accept has to find the visit from the object's own
    // class.
    for (const TRParticlePtr& p : particles)
        names << p->accept(namer);
    EXPECT_EQ(names, QStringList({"element", "choice", "sequence", "empty", "text", "oneOrMore"}));
    // Two empty particles are two objects.
    EXPECT_NE(empty(), empty());
}
