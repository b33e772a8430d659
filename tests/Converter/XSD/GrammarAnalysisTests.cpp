/*
 * Checks how a schema collection is analysed into one set of named defines: wrapping a bare
 * pattern in a grammar, merging defines of the same name, and reading includes with their
 * overrides. Each test builds its components by hand, analyses them and then asks for bodies by
 * reference or by component. Components are kept in variables because the answers depend on the
 * particular object, not just on its name. Input mistakes do not stop the analysis; they are
 * reported, and the tests read them back from the captured log.
 */
#include "tests/Converter/ConverterLogCapture.h"
#include "tests/Converter/ConverterTestDSL.h"

#include "Converter/XSD/TRChildTypeVisitor.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files, and the DSL's short names must stay
// visible only here.
namespace xsd_grammar_analysis_tests {

using namespace trdsl;


// The collection is shared with the caller, so a test that keeps its own pointer can see what the
// analysis changed in it.
std::unique_ptr<TRXSDSchemaInfo> analyse(std::shared_ptr<TRSchemaCollection> input)
{
    return TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(std::move(input),
                                                                        TRErrorReporter::errorReporter());
}

std::shared_ptr<TRDefineComponent> defineWithCombine(const QString& name, TRPatternPtr body, const TRCombine* combine)
{
    auto made = define(name, std::move(body));
    made->setCombine(combine);
    return made;
}

TEST(XSDGrammarAnalysis, MainPatternIsForcedIntoAGrammar)
{
    const TRPatternPtr item = el("item", text());
    // The main document here is a bare element pattern, not a grammar.
    auto input = collection(item);
    auto info = analyse(input);
    ASSERT_TRUE(info->grammar());
    // The new grammar is also put back into the input document, so analysing a collection modifies
    // it.
    EXPECT_EQ(input->schemaDocumentMap().value("main")->pattern(), info->grammar());
    EXPECT_EQ(info->start(), item);
    // The bare pattern becomes the body of the start define and can be reached by that name like
    // other defines.
    EXPECT_EQ(info->bodyForRefPattern(*TRRefPattern::refPatternWithName(TRStartDefineName)), item);

    // A pattern that is already a grammar is used as it is, without a second wrapper.
    auto grammarInput = grammar({{TRStartDefineName, item}});
    EXPECT_EQ(analyse(collection(grammarInput))->grammar(), grammarInput);
    EXPECT_EQ(TRXSDSchemaInfo::convertToGrammar(grammarInput), grammarInput);
}

TEST(XSDGrammarAnalysis, CombineMethodsAndDuplicateDefines)
{
    ConverterLogCapture log;
    auto g = TRGrammarPattern::grammarPattern();
    const TRPatternPtr first = el("a", text());
    const TRPatternPtr second = el("b", text());
    // Neither "dup" define names a combine method, so the second is an error. In "mix" only the
    // first lacks one, which is accepted, and it joins the choice set by the next.
    auto dup1 = define("dup", first);
    auto dup2 = define("dup", second);
    auto implicit = define("mix", first);
    auto choice = defineWithCombine("mix", second, TRCombineChoice());
    auto third = defineWithCombine("mix", empty(), TRCombineChoice());
    auto inconsistent = defineWithCombine("mix", text(), TRCombineInterleave());
    // The order matters: the first define of a name receives the body, and merged bodies keep this
    // order.
    for (const auto& c : {dup1, dup2, implicit, choice, third, inconsistent})
        g->components().push_back(c);
    auto info = analyse(collection(g));

    EXPECT_EQ(info->bodyForDefineComponent(*dup1), first);
    // The rejected duplicate has no body, yet it does not count as ignored; that mark is seen
    // further down on a define replaced through an include.
    EXPECT_EQ(info->bodyForDefineComponent(*dup2), nullptr);
    EXPECT_FALSE(info->ignoresDefineComponent(*dup2));

    // Four defines share the name "mix", and the merged choice is stored on the first one. The
    // other accepted ones, such as the second, give null, so the content is not produced twice.
    auto wrapper = std::dynamic_pointer_cast<TRChoicePattern>(info->bodyForDefineComponent(*implicit));
    ASSERT_TRUE(wrapper);
    ASSERT_EQ(wrapper->children().size(), 3u);  // bodies in the order met; the interleave one dropped
    EXPECT_EQ(wrapper->children()[0], first);
    EXPECT_EQ(wrapper->children()[1], second);
    EXPECT_EQ(info->bodyForDefineComponent(*choice), nullptr);

    EXPECT_EQ(ConverterLogCapture::texts(),
              QStringList({"input error - dup/(null): multiple_define", "input error - mix/(null): inconsistent_combine"}));
}

TEST(XSDGrammarAnalysis, UnknownNameEntersAnEmptyRecord)
{
    auto info = analyse(collection(grammar({{TRStartDefineName, ref("missing")}})));
    // Must be checked before the lookup below, because asking for the body of an unknown name adds
    // a record to the map. The reference inside the start pattern does not add one during
    // analysis.
    EXPECT_FALSE(info->defineMap().contains("missing"));
    EXPECT_EQ(info->bodyForRefPattern(*TRRefPattern::refPatternWithName("missing")), nullptr);
    ASSERT_TRUE(info->defineMap().contains("missing"));
    EXPECT_EQ(info->defineMap().value("missing")->status, TRDefine::Keep);
}

TEST(XSDGrammarAnalysis, IncludesAndOverrides)
{
    ConverterLogCapture log;
    // The included document defines a and b; the include overrides a, and also c, which the
    // document lacks.
    const TRPatternPtr includedA = el("includedA", text());
    // Kept in a variable so that the test can later ask whether this very component was ignored.
    auto includedDefineA = define("a", includedA);
    auto included = TRGrammarPattern::grammarPattern();
    included->components().push_back(includedDefineA);
    included->components().push_back(define("b", el("b", text())));

    auto include = TRIncludeComponent::includeComponentWithHRef("inc.rng");
    const TRPatternPtr overridingA = el("overridingA", text());
    include->components().push_back(define("a", overridingA));
    include->components().push_back(define("c", empty()));
    // A second include of the same document, with an override of its own.
    auto again = TRIncludeComponent::includeComponentWithHRef("inc.rng");
    auto againOverride = define("d", text());
    again->components().push_back(againOverride);
    // The main grammar includes self.rng, and that document includes itself, which makes the loop.
    auto self = TRIncludeComponent::includeComponentWithHRef("self.rng");
    auto selfGrammar = TRGrammarPattern::grammarPattern();
    selfGrammar->components().push_back(TRIncludeComponent::includeComponentWithHRef("self.rng"));

    auto main = TRGrammarPattern::grammarPattern();
    // The first include sits inside a div, so the analysis has to descend into divs to find it.
    auto div = TRDivComponent::divComponent();
    div->components().push_back(include);
    main->components().push_back(div);
    main->components().push_back(again);
    main->components().push_back(self);
    auto input = collection(main);
    // The href of an include is the key under which its document is looked up in the collection.
    input->schemaDocumentMap().insertOrAssign("inc.rng", TRSchemaDocument::schemaDocumentWithPattern(included));
    input->schemaDocumentMap().insertOrAssign("self.rng", TRSchemaDocument::schemaDocumentWithPattern(selfGrammar));
    input->schemaDocumentMap().value("inc.rng")->setEncoding("ISO-8859-1");
    auto info = analyse(input);

    EXPECT_EQ(info->bodyForRefPattern(*TRRefPattern::refPatternWithName("a")), overridingA);
    EXPECT_TRUE(info->ignoresDefineComponent(*includedDefineA));
    EXPECT_EQ(info->defineMap().value("a")->status, TRDefine::Keep);  // restored after the include
    // "b" has no override, so the included define stays in force.
    EXPECT_NE(info->bodyForRefPattern(*TRRefPattern::refPatternWithName("b")), nullptr);
    // The second include is not read, but its overriding define is gathered.
    EXPECT_EQ(info->bodyForDefineComponent(*againOverride), againOverride->body());
    EXPECT_EQ(info->encodingWithURI("inc.rng"), "ISO-8859-1");
    // No encoding was set on the main document, and "nowhere" is not in the collection; both give
    // a null string rather than an error.
    EXPECT_TRUE(info->encodingWithURI("main").isNull());
    EXPECT_TRUE(info->encodingWithURI("nowhere").isNull());
    EXPECT_EQ(info->schemaWithURI("nowhere"), nullptr);

    // The order follows the main grammar: the include in the div, the repeated one, then the loop.
    // Messages about a define start with its name, while those about an include end with its href.
    EXPECT_EQ(ConverterLogCapture::texts(), QStringList({
                                                "input error - c/(null): missing_define_replacement",
                                                "input error - (null): multiple_include: inc.rng",
                                                "input error - (null): include_loop: self.rng",
                                            }));
}

TEST(XSDGrammarAnalysis, OverridingStartWithoutReplacement)
{
    ConverterLogCapture log;
    auto include = TRIncludeComponent::includeComponentWithHRef("inc.rng");
    // The included grammar defines only "x", so there is no start for this define to replace. That
    // has a message of its own, which carries no define name.
    include->components().push_back(define(TRStartDefineName, empty()));
    auto main = TRGrammarPattern::grammarPattern();
    main->components().push_back(include);
    auto input = collection(main);
    input->schemaDocumentMap().insertOrAssign(
        "inc.rng", TRSchemaDocument::schemaDocumentWithPattern(grammar({{"x", text()}})));
    // The result is dropped, as only the log is of interest here.
    analyse(input);
    EXPECT_EQ(ConverterLogCapture::texts(), QStringList({"input error - (null): missing_start_replacement"}));
}

}  // namespace xsd_grammar_analysis_tests
