/*
 * Hands single patterns to the particle, attribute-use and simple-type visitors of a basic builder
 * and compares the printed model and the logged warning keys with expected text. A table of cases
 * goes through runCases, which analyses a fresh grammar for each row and lets a lambda pick the
 * visitor and the matching printer. Log capture begins after the analysis and has to be running
 * when the pattern is visited. The last test covers a pattern that the simple-type visitor refuses
 * by throwing.
 */
#include "tests/Converter/Build/BuildTestSupport.h"

#include "Converter/Build/TRAttributeUseBuilder.h"
#include "Converter/Build/TRSimpleTypeBuilder.h"
#include "Converter/Build/TRXSDParticleBuilder.h"
#include "Converter/Pattern/TRAnnotations.h"
#include "Converter/XSD/TRConverterInternalError.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files.
namespace pattern_builder_tests {

using namespace trdsl;
using buildtest::Harness;

// One table row. Leaving out the warnings means that none may be logged, because runCases compares
// the two lists for equality, order included.
struct Case {
    TRPatternPtr pattern;
    QString expected;
    QStringList warnings = {};
};

// Changes the pattern in place and returns the same pointer, so the call can wrap an expression
// inside a table. The printers show the text as [doc "..."] on whatever model object receives it.
TRPatternPtr documented(TRPatternPtr pattern, const QString& text)
{
    auto element = std::make_shared<TRElementAnnotation>(TRAnnotationsNamespaceURI, "documentation");
    // The text is a child node of the annotation element, unlike the default value in the
    // attribute tests, which is an attribute annotation.
    element->children().push_back(std::make_shared<TRTextAnnotation>(text));
    pattern->childElementAnnotations().push_back(element);
    return pattern;
}

// Each case's pattern is the body of a define "case" next to element defines e and f and an
// attribute define g, so that its child types and references resolve.
template <typename Visit>
void runCases(const std::vector<Case>& cases, Visit visit)
{
    for (const Case& c : cases) {
        // The shared pattern goes into the grammar first and is visited afterwards, so the builder
        // is asked about a pattern that its schema info has analysed. A fresh harness per row
        // keeps one row's builder state out of the next.
        Harness harness(grammar({{TRStartDefineName, el("r", empty())},
                                 {"case", c.pattern},
                                 {"e", el("e", empty())},
                                 {"f", el("f", empty())},
                                 {"g", attr("g", text())}}));
        // Constructing the capture clears the line list, and it comes after the harness, so
        // warnings logged during the analysis are not counted.
        ConverterLogCapture capture;
        // The visit happens inside this expectation, so it must stay ahead of the check of the
        // warning keys. Rows have no names; the expected text labels a failure instead.
        EXPECT_EQ(visit(harness, *c.pattern), c.expected) << c.expected.toStdString();
        EXPECT_EQ(buildtest::warningKeys(), c.warnings) << c.expected.toStdString();
    }
}

// Text alone gives simple content, but text beside an attribute, or data beside an element, gives
// mixed complex content. A choice with an empty or text branch becomes optional: e, f and text
// print as repeat 0..1 around a choice of e and f. A notAllowed branch vanishes, and an attribute
// reference leaves no particle.
TEST(ParticleBuilder, ElementContentAndChoices)
{
    // Documentation lands on the outermost particle: an element with two names carries it on the
    // choice, not on either element. A group that leaves one particle prints as that bare
    // particle, but when documented it stays a sequence so that the text has a place.
    const std::vector<Case> cases = {
        {el("t", text()), "element t\n  simpleContent\n    restriction string\n"},
        {el("t", group({text(), attr("a", text())})), "element t\n  complexContent mixed\n    attribute a\n"},
        {el("d", choice({data("integer"), empty()})),
         "element d\n  simpleContent\n    union\n      restriction integer\n      restriction token\n"
         "        facet length=\"0\"\n"},
        {el("m", group({ref("e"), data()})), "element m\n  complexContent mixed\n    groupRef e\n"},
        {el("n", notAllowed()), "element n\n  notAllowed\n"},
        {documented(el(ncChoice({nm("", "a"), nm("urn:b", "b")}), empty()), "two"),
         "choice [doc \"two\"]\n  element a\n    complexContent\n  element {urn:b}b\n    complexContent\n"},
        {documented(el("one", empty()), "one"), "element one [doc \"one\"]\n  complexContent\n"},
        {choice({ref("e"), empty()}), "repeat 0..1\n  groupRef e\n"},
        {choice({ref("e"), ref("f"), text()}), "repeat 0..1\n  choice\n    groupRef e\n    groupRef f\n"},
        {choice({ref("e"), notAllowed()}), "groupRef e\n"},
        {group({ref("e"), ref("g")}), "groupRef e\n"},
        {documented(group({ref("e"), ref("g")}), "seq"), "sequence [doc \"seq\"]\n  groupRef e\n"},
        {interleave({ref("e"), ref("f")}), "all\n  groupRef e\n  groupRef f\n"},
        {some(mixed(ref("e"))), "repeat 1..*\n  groupRef e\n"},
    };
    runCases(cases, [](Harness& h, TRPattern& p) {
        return buildtest::printParticle(p.accept(h.builder().particleBuilder()));
    });
}

// A name class without a fixed name gives a wildcard. `-()` excludes no namespace and so matches
// any name, while `+(urn:x)` admits just the listed one. A choice of a name and a namespace splits
// into an element and a wildcard.
TEST(ParticleBuilder, WildcardNamesGiveWildcardParticlesWithTheElementType)
{
    const std::vector<Case> cases = {
        {el(anyName(), empty()), "any -()\n"},
        {documented(el(ncChoice({nm("", "a"), nsName("urn:x")}), text()), "both"),
         "choice [doc \"both\"]\n  element a\n    simpleContent\n      restriction string\n  any +(urn:x)\n"},
    };
    runCases(cases, [](Harness& h, TRPattern& p) {
        return buildtest::printParticle(p.accept(h.builder().particleBuilder()));
    });
}

TEST(AttributeUseBuilder, UsesAndWarningsInOrder)
{
    // Adds a default value as an attribute annotation. It shows only where the attribute is
    // optional: the bare pattern prints `attribute d`, the one inside opt prints `optional
    // default="dv"`.
    auto withDefault = [](TRPatternPtr pattern) {
        pattern->attributeAnnotations().push_back(
            std::make_shared<TRAttributeAnnotation>(TRAnnotationsNamespaceURI, "defaultValue", "dv"));
        return pattern;
    };
    // Optional around a group makes each attribute optional by itself, which also admits one
    // without the other, hence the warning. A required wildcard with integer data warns about both
    // its value type and its being required; an optional one with text does not. Two equal
    // branches merge into one attribute, yet a, b, a keeps all three.
    const std::vector<Case> cases = {
        {group({attr("a", text()), opt(attr("b", text()))}),
         "attributeGroup\n  attribute a\n  optional\n    attribute b\n"},
        {opt(group({attr("a", text()), attr("b", text())})),
         "attributeGroup\n  optional\n    attribute a\n  optional\n    attribute b\n",
         {"optional_attribute_group"}},
        {attr("u", choice({data("integer"), empty()})),
         "attribute u\n  union\n    restriction integer\n    restriction token\n      facet length=\"0\"\n"},
        {attr("e", empty()), "attribute e\n  restriction token\n    facet length=\"0\"\n"},
        {attr("t", choice({text(), data()})), "attribute t\n"},
        {documented(attr(ncChoice({nm("", "a"), nm("", "b")}), text()), "ab"),
         "attributeGroup [doc \"ab\"]\n  optional [doc \"ab\"]\n    attribute a\n  optional [doc \"ab\"]\n"
         "    attribute b\n"},
        {attr(anyName(), data("integer")), "anyAttribute -()\n",
         {"wildcard_attribute_value", "wildcard_attribute_optional"}},
        {opt(attr(anyName(), text())), "anyAttribute -()\n"},
        {choice({attr("a", text()), empty()}), "optional\n  attribute a\n"},
        {choice({attr("a", text()), ref("e")}), "optional\n  attribute a\n", {"attribute_child_choice"}},
        {choice({attr("a", text()), attr("a", text())}), "attribute a\n"},
        {choice({attr("a", text()), attr("b", text()), attr("a", text())}),
         "attributeChoice\n  attribute a\n  attribute b\n  attribute a\n"},
        {many(ref("g")), "attributeChoice\n  attributeGroupRef g\n  (empty)\n"},
        {withDefault(attr("d", text())), "attribute d\n"},
        {opt(withDefault(attr("d", text()))), "optional default=\"dv\"\n  attribute d\n"},
    };
    // Elements yield no attribute use, so a choice of attribute a and element reference e prints
    // as an optional a, with a warning.
    runCases(cases, [](Harness& h, TRPattern& p) {
        return buildtest::printUses(p.accept(h.builder().attributeUseBuilder()));
    });
}

// Names a library that the builder does not support; the expected result is plain string with a
// warning, whatever the type.
TRPatternPtr foreignData(const QString& type)
{
    return TRDataPattern::dataPatternWithDatatypeLibraryType("urn:foreign", type);
}

// Two prefixes are bound so that a row can show the right one being picked: `b:x` prints prefix b
// with urn:b, and `x` prints neither binding.
TRPatternPtr qnameValue(const QString& value)
{
    auto pattern = std::make_shared<TRValuePattern>("http://www.w3.org/2001/XMLSchema-datatypes", "QName", value);
    pattern->prefixMap().insertOrAssign("a", "urn:a");
    pattern->prefixMap().insertOrAssign("b", "urn:b");
    return pattern;
}

TEST(SimpleTypeBuilder, TypesFacetsAndWarningsInOrder)
{
    auto notation = TRDataPattern::dataPatternWithDatatypeLibraryType("http://www.w3.org/2001/XMLSchema-datatypes",
                                                                      "NOTATION");
    // Both facets have the value 2, so the expected text tells them apart by name and fixes their
    // order as that of the parameters.
    for (const char* name : {"minLength", "maxLength"}) {
        auto param = std::make_shared<TRParam>();
        param->setName(name);
        param->setValue("2");
        notation->params().push_back(param);
    }
    // An empty branch beside integer is dropped here, although the element and attribute tests
    // expect a union for the same choice. A list that can hold no token becomes a token of length
    // 0. List content that cannot be expressed falls back to string, with a warning for each
    // offending child in order: the element first, then the text.
    const std::vector<Case> cases = {
        {notation, "restriction QName\n  facet minLength=\"2\"\n  facet maxLength=\"2\"\n"},
        {foreignData("x"), "restriction string\n", {"unsupported_datatype_library"}},
        {std::make_shared<TRValuePattern>("urn:foreign", "token", "lost"), "restriction string\n",
         {"unsupported_datatype_library"}},
        {value("v"), "restriction token\n  facet enumeration=\"v\"\n"},
        {qnameValue("b:x"), "restriction QName\n  facet enumeration=\"b:x\" prefix=\"b\" ns=\"urn:b\"\n"},
        {qnameValue("x"), "restriction QName\n  facet enumeration=\"x\"\n"},
        {choice({data("integer"), data("NCName")}), "union\n  restriction integer\n  restriction NCName\n"},
        {choice({data("integer"), empty()}), "restriction integer\n"},
        {some(data("integer")), "restriction integer\n"},
        {list(empty()), "restriction token\n  facet length=\"0\"\n"},
        {list(choice({notAllowed(), notAllowed()})), "restriction token\n  facet length=\"0\"\n"},
        {list(some(data())), "list 1..*\n  restriction string\n"},
        {list(text()), "restriction string\n", {"list_contains_text"}},
        {list(group({ref("e"), text()})), "restriction string\n", {"list_contains_element", "list_contains_text"}},
        {list(ref("g")), "restriction string\n", {"list_contains_attribute"}},
    };
    runCases(cases, [](Harness& h, TRPattern& p) {
        return buildtest::printSimpleType(p.accept(h.builder().simpleTypeBuilder()));
    });
}

TEST(SimpleTypeBuilder, PatternWithoutDataIsAnInternalErrorThatEndsTheBuildOnly)
{
    // The visited text pattern is not part of this grammar, which needs only a start define to be
    // analysed.
    Harness harness(grammar({{TRStartDefineName, el("r", empty())}}));
    ConverterLogCapture capture;
    EXPECT_THROW(text()->accept(harness.builder().simpleTypeBuilder()), TRConverterInternalError);
    // The message is looked for in the log, not in the exception, so the capture must already
    // exist when the visitor throws.
    EXPECT_TRUE(ConverterLogCapture::texts().join('\n').contains(
        "this method should not be invoked - there is a bug in Quorvel's schema converter!"));
}

} // namespace pattern_builder_tests
