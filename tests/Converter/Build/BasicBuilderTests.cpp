/*
 * Checks how a grammar of patterns turns into a schema, and how often data may occur in a pattern.
 * Several tests assemble a grammar from small helpers, build it and compare the printed schema
 * tree as one exact string, so indentation and the order of parts count. Others call static
 * functions of TRBasicBuilder directly, or query the guide after a build. The occurrence tests
 * send patterns through accept to the builder's calculator, with Harness supplying the grammar
 * that references resolve against.
 */
#include "tests/Converter/Build/BuildTestSupport.h"

#include "Converter/Build/TROccursCalculator.h"
#include "Converter/Pattern/TRAnnotations.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files.
namespace basic_builder_tests {

using namespace trdsl;
using buildtest::Harness;

std::shared_ptr<TRAttributeAnnotation> enableAbstract(const QString& value)
{
    return std::make_shared<TRAttributeAnnotation>(TRConverterAnnotationNamespaceURI, "enableAbstractElements", value);
}

std::shared_ptr<TRElementAnnotation> documentation(std::initializer_list<std::shared_ptr<TRAnnotationChild>> children)
{
    auto element = std::make_shared<TRElementAnnotation>(TRAnnotationsNamespaceURI, "documentation");
    for (const auto& child : children)
        element->children().push_back(child);
    return element;
}

TEST(BasicBuilder, DefinesBecomeDefinitionsByTheKindsOfTheirBodies)
{
    // mix holds an element and an attribute, so it yields a group and an attribute group; val
    // holds data and an attribute, so it yields a simple type and an attribute group; txt yields
    // no definition but makes root mixed. In that mixed content the reference to val leaves just
    // its attribute group.
    Harness harness(grammar({{TRStartDefineName, el("root", group({ref("mix"), ref("val"), ref("txt")}))},
                             {"mix", group({el("m", empty()), attr("x", text())})},
                             {"val", group({data("integer"), attr("y", text())})},
                             {"txt", text()}}));
    EXPECT_EQ(xsdprint::printSchema(harness.buildSchema()),
              "schema \"main\"\n"
              "  root\n"
              "    element root\n"
              "      complexContent mixed\n"
              "        attributeGroup\n"
              "          attributeGroupRef mix\n"
              "          attributeGroupRef val\n"
              "        groupRef mix\n"
              "  group mix\n"
              "    element m\n"
              "      complexContent\n"
              "  attributeGroup mix\n"
              "    attribute x\n"
              "  simpleType val\n"
              "    restriction integer\n"
              "  attributeGroup val\n"
              "    attribute y\n");
}

TEST(BasicBuilder, StartWithoutElementsAndTwiceDefinedNamesAddNothingMore)
{
    auto g = grammar({{TRStartDefineName, text()}, {"a", el("a", empty())}});
    auto second = define("a", el("a2", empty()));
    // The combine lets both bodies join in one group a as a choice, in the order they were added.
    // The text-only start leaves no root in the output.
    second->setCombine(TRCombineChoice());
    g->components().push_back(second);
    Harness harness(g);
    EXPECT_EQ(xsdprint::printSchema(harness.buildSchema()),
              "schema \"main\"\n"
              "  group a\n"
              "    choice\n"
              "      element a\n"
              "        complexContent\n"
              "      element a2\n"
              "        complexContent\n");
}

TEST(BasicBuilder, EnableAbstractElementsReadsTrimmedTrueOrFalseOnly)
{
    // current is the setting to fall back on. Rows with a usable value start from the opposite
    // setting, so the result has to come from the annotation. False, yes and the empty string
    // leave current as it was, since the trimmed text must match in exact case.
    const struct {
        QString value;
        bool current;
        bool expected;
    } cases[] = {
        {" false\n", true, false}, {"true", false, true},  {"False", true, true},
        {"yes", false, false},     {"", true, true},       {"\ttrue ", false, true},
    };
    for (const auto& c : cases) {
        auto pattern = el("a", empty());
        pattern->attributeAnnotations().push_back(enableAbstract(c.value));
        EXPECT_EQ(TRBasicBuilder::groupEnableAbstractElementsWithAnnotatedCurrent(*pattern, c.current), c.expected)
            << c.value.toStdString();
    }
}

TEST(BasicBuilder, GuideRecordsOnlyDefinesThatDifferFromTheDefault)
{
    auto g = grammar({{TRStartDefineName, choice({ref("off"), ref("plain")})},
                      {"off", el("off", empty())},
                      {"plain", el("plain", empty())}});
    // Index 1 is off, because the components follow the order of the list, with the start define
    // at 0.
    std::static_pointer_cast<TRDefineComponent>(g->components()[1])->attributeAnnotations().push_back(
        enableAbstract("false"));
    Harness harness(g);
    harness.buildSchema();
    EXPECT_FALSE(harness.guide()->groupEnableAbstractElementWithName("off"));
    EXPECT_TRUE(harness.guide()->groupEnableAbstractElementWithName("plain"));
    EXPECT_TRUE(harness.guide()->groupEnableAbstractElementWithName("unknown"));

    // The guide keeps which names differ, not their values, so changing the default inverts both
    // answers: off is still the exception and now reads true.
    harness.guide()->setDefaultGroupEnableAbstractElements(false);
    EXPECT_TRUE(harness.guide()->groupEnableAbstractElementWithName("off"));
    EXPECT_FALSE(harness.guide()->groupEnableAbstractElementWithName("plain"));
}

TEST(BasicBuilder, DocumentationIsTheJoinedTextOfTheFirstDocumentationElement)
{
    auto text = [](const QString& value) { return std::make_shared<TRTextAnnotation>(value); };
    auto nested = std::make_shared<TRElementAnnotation>(TRAnnotationsNamespaceURI, "b");
    // A comment between texts is skipped, giving ab. A nested element rules out the first
    // documentation element, and the later one is not tried in its place. An empty documentation
    // element still gives an annotation, and one in another namespace is passed over.
    const struct {
        std::vector<std::shared_ptr<TRAnnotationChild>> children;
        QString expected;  // null: no annotation
    } cases[] = {
        {{documentation({text("a"), std::make_shared<TRComment>("skip"), text("b")})}, "ab"},
        {{documentation({text("a"), nested}), documentation({text("later")})}, QString()},
        {{documentation({})}, ""},
        {{std::make_shared<TRElementAnnotation>("urn:other", "documentation"), documentation({text("x")})}, "x"},
    };
    for (const auto& c : cases) {
        auto pattern = el("a", empty());
        for (const auto& child : c.children)
            pattern->childElementAnnotations().push_back(child);
        const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(*pattern);
        if (c.expected.isNull()) {
            EXPECT_FALSE(annotation);
        } else {
            ASSERT_TRUE(annotation);
            EXPECT_EQ(annotation->documentation(), c.expected);
        }
    }
    // A single name's documentation follows it.
    auto name = nm("", "a");
    name->followingElementAnnotations().push_back(documentation({text("after")}));
    ASSERT_TRUE(TRBasicBuilder::annotationWithAnnotated(*name));
    EXPECT_EQ(TRBasicBuilder::annotationWithAnnotated(*name)->documentation(), "after");
}

TEST(BasicBuilder, InheritMarkerIsResolvedByIdentityNotByText)
{
    EXPECT_EQ(TRBasicBuilder::resolveNamespaceInheritedNamespace(TRInheritNamespace, "urn:in"), "urn:in");
    // Equal characters built at run time are not the marker and stay an ordinary namespace, so
    // code must pass TRInheritNamespace itself along and not rebuild its text.
    EXPECT_EQ(TRBasicBuilder::resolveNamespaceInheritedNamespace(QString("#inh") + "erit", "urn:in"), "#inherit");
}

TEST(BasicBuilder, IncludesPlaceOverridesBeforeTheIncludeAndBuildTheIncludedGrammar)
{
    auto include = TRIncludeComponent::includeComponentWithHRef("inc");
    include->setNs("urn:inc");
    // This define overrides the included a, whose element named ignored must therefore not appear
    // in the output.
    include->components().push_back(define("a", el("a", text())));
    include->followingElementAnnotations().push_back(std::make_shared<TRComment>("after include"));
    auto main = grammar({{TRStartDefineName, choice({ref("a"), ref("b")})}});
    main->components().push_back(include);
    // b takes its namespace from the include through the marker, so it prints as {urn:inc}b.
    auto included = grammar({{"a", el("ignored", empty())}, {"b", el(nm(TRInheritNamespace, "b"), empty())}});
    auto both = collection(main);
    both->schemaDocumentMap().insertOrAssign("inc", TRSchemaDocument::schemaDocumentWithPattern(included));

    auto reporter = TRErrorReporter::errorReporter();
    auto info = TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(both, reporter);
    auto schema = TRBasicBuilder::buildBasicSchemaWithSchemaInfoGuideErrorReporter(
        *info, TRGuide::guideWithDefaultGroupEnableAbstractElements(true), reporter);
    EXPECT_EQ(xsdprint::printSchema(schema),
              "schema \"main\"\n"
              "  root\n"
              "    choice\n"
              "      groupRef a\n"
              "      groupRef b\n"
              "  group a\n"
              "    element a\n"
              "      simpleContent\n"
              "        restriction string\n"
              "  include\n"
              "    schema \"inc\"\n"
              "      group b\n"
              "        element {urn:inc}b\n"
              "          complexContent\n"
              "  comment \"after include\"\n");
}

TEST(BasicBuilder, GrammarThatIncludesItselfIsBuiltOnce)
{
    auto main = grammar({{TRStartDefineName, el("r", empty())}});
    // The href names the document being built. The inner schema prints with no content, which
    // shows that the second visit stops before building the components again.
    main->components().push_back(TRIncludeComponent::includeComponentWithHRef("main"));
    Harness harness(main);
    EXPECT_EQ(xsdprint::printSchema(harness.buildSchema()),
              "schema \"main\"\n  root\n    element r\n      complexContent\n  include\n    schema \"main\"\n");
}

TEST(OccursCalculator, RangesOfDataPatterns)
{
    auto g = grammar({{TRStartDefineName, el("r", empty())}, {"d", data()}});
    Harness harness(g);
    // Groups and interleaves add the ranges of their members: data twice is 1+1 for both bounds. A
    // choice of data or empty spans 0 to 1. opt lowers the minimum to 0 and keeps the maximum,
    // giving 0 to 2 for the pair. The reference to d counts as the data it names.
    const struct {
        TRPatternPtr pattern;
        TROccurs expected;
    } cases[] = {
        {group({data(), data()}), TROccurs(2, 2)},
        {choice({data(), empty()}), TROccursOptional},
        {some(opt(data())), TROccursZeroOrMore},
        {group({many(data()), data()}), TROccursOneOrMore},
        {interleave({ref("d"), value("v")}), TROccurs(2, 2)},
        {opt(group({data(), data()})), TROccurs(0, 2)},
    };
    for (const auto& c : cases) {
        const auto range = c.pattern->accept(harness.builder().occursCalculator());
        ASSERT_TRUE(range);
        EXPECT_EQ(*range, c.expected) << range->description().toStdString();
    }
    // An element yields no range at all, which is not the same as a range of zero.
    EXPECT_FALSE(el("x", empty())->accept(harness.builder().occursCalculator()));
}

TEST(OccursCalculator, SelfReferenceEndsWithoutRecursingForever)
{
    auto g = grammar({{TRStartDefineName, el("r", empty())}, {"loop", group({data(), opt(ref("loop"))})}});
    Harness harness(g);
    const auto range = ref("loop")->accept(harness.builder().occursCalculator());
    ASSERT_TRUE(range);
    // The data counts 1 and the optional loop adds a minimum of 0. The maximum is left unchecked.
    EXPECT_EQ(range->min(), 1);
}

} // namespace basic_builder_tests
