/*
 * Checks how a pattern is reduced to a set of content flags and how such sets combine. The first
 * test calls the combining functions directly; the others analyse small grammars and question the
 * result, which follows references through the grammar's defines. Some checks compare flags and
 * others compare pointers, because one shared object stands for "not allowed" and is treated
 * differently from a new object that merely has no flags.
 */
#include "tests/Converter/ConverterLogCapture.h"
#include "tests/Converter/ConverterTestDSL.h"

#include "Converter/XSD/TRChildTypeVisitor.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"
#include "QVServices/QVErrorRecoveryAttempter.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files, and the DSL's short names must stay
// visible only here.
namespace xsd_child_type_tests {

using namespace trdsl;


// Single flags, joined with | in the tables below. E says that empty content is accepted, and can
// stand beside the other flags.
constexpr quint64 E = TRChildType::Empty, L = TRChildType::Element, A = TRChildType::Attribute,
                  D = TRChildType::Data, T = TRChildType::Text;

// Makes a new object on each call, so flags(0) is equal in value to the shared not-allowed object
// but is not the same pointer.
TRChildTypePtr flags(quint64 f) { return std::make_shared<const TRChildType>(f); }

std::unique_ptr<TRXSDSchemaInfo> analyseGrammar(std::shared_ptr<TRGrammarPattern> g)
{
    return TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(collection(std::move(g)),
                                                                        TRErrorReporter::errorReporter());
}

TEST(XSDChildType, CombiningRules)
{
    const TRChildTypePtr& notAllowed = TRChildTypeNotAllowed();
    // An operand without flags makes the whole group not allowed, and the result is the shared
    // object itself even when that operand was a new one.
    EXPECT_EQ(TRChildType::groupAnd(*flags(0), *flags(L)), notAllowed);
    EXPECT_EQ(TRChildType::groupAnd(*flags(A | E), *notAllowed), notAllowed);
    // A group unites the flags but keeps E only if both sides have it; a choice is a plain union.
    // For E | T with L the group gives L | T, since the element cannot be left out, and the choice
    // gives E | T | L.
    struct Case {
        quint64 a, b, group, choice;
    } cases[] = {
        {E, E, E, E},
        {E, L, L, E | L},
        {E | T, L, L | T, E | T | L},
        {A | E, D, A | D, A | E | D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(TRChildType::groupAnd(*flags(c.a), *flags(c.b))->flags(), c.group);
        EXPECT_EQ(TRChildType::choiceAnd(*flags(c.a), *flags(c.b))->flags(), c.choice);
    }
    const TRChildTypePtr bothNotAllowed = TRChildType::choiceAnd(*notAllowed, *notAllowed);
    EXPECT_EQ(bothNotAllowed->flags(), 0u);
    EXPECT_NE(bothNotAllowed, notAllowed);  // always a new object
    // isEqual goes by value, so it holds here although the pointers differ.
    EXPECT_TRUE(bothNotAllowed->isEqual(*notAllowed));

    // Containment is a subset test on the flags: a set without flags fits in L, and E fits in E,
    // but L does not fit in E.
    EXPECT_TRUE(flags(L)->containsChildType(*notAllowed));
    EXPECT_TRUE(TRChildTypeEmpty()->containsChildType(*flags(E)));
    EXPECT_FALSE(TRChildTypeEmpty()->containsChildType(*TRChildTypeElement()));
    EXPECT_EQ(flags(A | T)->hash(), A | T);
}

TEST(XSDChildType, EachPatternKind)
{
    // "attrs" and "nothing" are the targets of the ref cases below. "undefined" is left out on
    // purpose, to show that a reference without a define yields no flags.
    auto info = analyseGrammar(grammar({{"start", el("root", empty())},
                                        {"attrs", attr("x", text())},
                                        {"nothing", notAllowed()}}));
    const TRPatternPtr twoNotAllowed = choice({notAllowed(), notAllowed()});
    // Rows follow from the combining rules. The group of an element (L) and an attribute (A | E)
    // gives L | A, because the element removes E. Optional and zeroOrMore add E, so zeroOrMore of
    // not allowed is still E, and mixed acts as a group with text: L with T | E gives L | T.
    struct Case {
        const char* label;
        TRPatternPtr pattern;
        quint64 expected;
    } cases[] = {
        {"element, content not looked at", el("a", notAllowed()), L},
        {"attribute", attr("a", data()), A | E},
        {"text", text(), T | E},
        {"data", data(), D},
        {"value", value("v"), D},
        {"empty", empty(), E},
        {"not allowed", notAllowed(), 0},
        {"list", list(data()), D},
        {"choice", choice({el("a", text()), text()}), L | T | E},
        {"group", group({el("a", text()), attr("x", text())}), L | A},
        {"group with not allowed", group({el("a", text()), notAllowed()}), 0},
        {"interleave", interleave({text(), data()}), T | D},
        {"zeroOrMore", many(el("a", text())), L | E},
        {"zeroOrMore of not allowed", many(notAllowed()), E},
        {"oneOrMore", some(attr("a", text())), A | E},
        {"optional", opt(data()), D | E},
        {"mixed", mixed(el("a", text())), L | T},
        {"mixed of not allowed", mixed(notAllowed()), 0},
        {"ref", ref("attrs"), A | E},
        {"ref to not allowed", ref("nothing"), 0},
        {"ref to no define", ref("undefined"), 0},
        {"empty choice", choice({}), 0},
        {"empty group", group({}), E},
        // A fresh flags-0 object is not the shared not-allowed one.
        {"list of a choice of not allowed", list(twoNotAllowed), D},
        {"attribute of a choice of not allowed", attr("a", choice({notAllowed(), notAllowed()})), A | E},
        {"attribute of not allowed", attr("a", notAllowed()), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(info->childTypeForPattern(*c.pattern)->flags(), c.expected);
    }
    // Compared by pointer, which is stricter than the flag checks in the table: not allowed passes
    // through a list or an attribute as the shared object.
    EXPECT_EQ(info->childTypeForPattern(*list(notAllowed())), TRChildTypeNotAllowed());
    EXPECT_EQ(info->childTypeForPattern(*attr("a", notAllowed())), TRChildTypeNotAllowed());
    // Memoised per pattern object.
    const TRPatternPtr t = text();
    EXPECT_EQ(info->childTypeForPattern(*t), info->childTypeForPattern(*t));
}

TEST(XSDChildType, ReferenceCyclesEndWithTheGuard)
{
    // The bodies are kept in variables so that the checks can ask about the very objects inside
    // the grammar; answers are stored per object, so an equal copy would not test the stored ones.
    const TRPatternPtr selfBody = opt(ref("self"));
    const TRPatternPtr bBody = choice({ref("a"), attr("x", text())});
    const TRPatternPtr aBody = group({opt(ref("b")), text()});
    auto info = analyseGrammar(grammar({{"start", el("root", ref("self"))},
                                        {"self", selfBody},
                                        {"loop", ref("loop")},
                                        {"a", aBody},
                                        {"b", bBody}}));
    // The inner reference to "self" is met while "self" is still being worked out and counts as
    // not allowed; the optional then adds E.
    EXPECT_EQ(info->childTypeForPattern(*selfBody)->flags(), E);
    EXPECT_EQ(info->childTypeForPattern(*ref("loop"))->flags(), 0u);
    // a = group(optional(b), text), b = choice(a, attribute): entered from a, b sees a as not
    // allowed for now; that provisional answer must not stay memoised for b's own body.
    EXPECT_EQ(info->childTypeForPattern(*aBody)->flags(), A | T | E);
    // With the final answer for a, the choice is A | T | E joined with A | E. Had the provisional
    // answer stayed, only A | E would come back and T would be missing.
    EXPECT_EQ(info->childTypeForPattern(*bBody)->flags(), A | T | E);
}

TEST(XSDChildType, NestedGrammarEndsTheConversion)
{
    ConverterLogCapture log;
    // A handler that does nothing keeps the expected error from being presented while the test
    // runs.
    QVErrorRecoveryAttempter::setPresentationHandler([](const platform::Error&) {});
    auto info = analyseGrammar(grammar({{"start", el("root", empty())}}));
    auto nested = TRGrammarPattern::grammarPattern();
    // Inside an optional, the exception also leaves an outer question that is still unfinished,
    // which is the state the next check depends on.
    EXPECT_THROW(info->childTypeForPattern(*opt(nested)), TRConverterInternalError);
    // The analysis is left consistent: the same question ends the same way.
    EXPECT_THROW(info->childTypeForPattern(*nested), TRConverterInternalError);
    // Restored before the ASSERT below, which returns from the test on failure and would otherwise
    // leave the handler in place for later tests.
    QVErrorRecoveryAttempter::setPresentationHandler(nullptr);
    ASSERT_FALSE(ConverterLogCapture::lines().isEmpty());
    EXPECT_TRUE(ConverterLogCapture::lines().front().contains("a nested grammar cannot be analysed"));
}

}  // namespace xsd_child_type_tests
