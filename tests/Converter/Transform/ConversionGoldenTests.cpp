// Golden dumps of the XML Schema model of whole grammars, as built and as simplified, for
// hand-built grammars and for grammars inferred from small instance documents. The dumps live
// in tests/data/converter/stages; set QUORVEL_UPDATE_GOLDEN=1 to rewrite them after a change
// that is meant (then review the difference).
#include "tests/Converter/ConverterLogCapture.h"
#include "tests/Converter/ConverterTestDSL.h"
#include "tests/Converter/XSDModelPrinter.h"
#include "tests/common/TestEnvironment.h"

#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TRConversionStages.h"
#include "Converter/Build/TRGuide.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <QFile>

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files.
namespace conversion_golden_tests {

using namespace trdsl;

// The model as built, then as simplified, one after the other.
QString buildAndSimplify(std::shared_ptr<TRSchemaCollection> collection)
{
    auto reporter = TRErrorReporter::errorReporter();
    auto info = TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(std::move(collection), reporter);
    // The guide answers yes by default for groups as abstract elements, so the dumps show the
    // model under that setting.
    auto schema = TRBasicBuilder::buildBasicSchemaWithSchemaInfoGuideErrorReporter(
        *info, TRGuide::guideWithDefaultGroupEnableAbstractElements(true), reporter);
    // Must be printed before the transformer runs: it rewrites this same schema in place, and a
    // later print would show the simplified model twice.
    const QString built = xsdprint::printSchema(schema);
    TRTransformer::transformerWithSchemaErrorReporter(schema, reporter)->transform();
    // The simplified part comes last, and the stages test below relies on that when it compares
    // with endsWith.
    return "# built\n" + built + "# simplified\n" + xsdprint::printSchema(schema);
}

void expectGolden(const QString& name, const QString& actual)
{
    // The case name becomes the file name, so "all" is compared with converter/stages/all.txt;
    // names must differ across both golden tests.
    QuorvelTest::expectGoldenFile("converter/stages/" + name + ".txt", actual);
}

std::shared_ptr<TRSchemaCollection> allGrammar()
{
    // book lets author repeat inside its interleave and mixes in an attribute, while meta holds
    // title and year at most once each. The pair covers an interleave that goes beyond an all
    // group of single elements and one that does not.
    return collection(grammar({
        {TRStartDefineName, choice({ref("book"), ref("meta")})},
        {"book", el("book", interleave({ref("title"), many(ref("author")), opt(attr("isbn", data("NMTOKEN")))}))},
        {"meta", el("meta", interleave({ref("title"), opt(ref("year"))}))},
        {"title", el("title", text())},
        {"author", el("author", text())},
        {"year", el("year", data("integer"))},
    }));
}

std::shared_ptr<TRSchemaCollection> unionGrammar()
{
    // Joins an enumerated attribute with content that is an integer, a decimal or nothing at all,
    // so both a union of types and optional text have to be expressed.
    return collection(grammar({
        {TRStartDefineName,
         el("size", group({attr("unit", choice({value("cm"), value("in"), value("pt")})),
                           choice({data("integer"), data("decimal"), empty()})}))},
    }));
}

std::shared_ptr<TRSchemaCollection> attributeChoiceGrammar()
{
    // No attribute is in all three branches, so none can stay required if every branch is to be
    // accepted. r is an integer in the first branch and a decimal in the third, which also makes
    // its types disagree.
    return collection(grammar({
        {TRStartDefineName,
         el("shape", choice({attr("r", data("integer")),
                             group({attr("w", data("integer")), attr("h", data("integer"))}),
                             group({attr("r", data("decimal")), attr("label", text())})}))},
    }));
}

std::shared_ptr<TRSchemaCollection> nestedRepeatGrammar()
{
    // Both branches of the repeated choice in row start with cell, and note refers to cell again
    // from mixed content, so one definition is reached by several paths.
    return collection(grammar({
        {TRStartDefineName, el("table", some(ref("row")))},
        {"row", el("row", many(choice({ref("cell"), group({ref("cell"), opt(ref("note"))})})))},
        {"cell", el("cell", list(some(data("integer"))))},
        {"note", el("note", mixed(many(ref("cell"))))},
    }));
}

TEST(ConversionGolden, HandBuiltGrammars)
{
    // Holds functions rather than grammars, so each collection is made only when its case runs and
    // can then be moved into the build.
    const struct {
        const char* name;
        std::shared_ptr<TRSchemaCollection> (*make)();
    } cases[] = {
        {"all", allGrammar},
        {"union", unionGrammar},
        {"attribute-choice", attributeChoiceGrammar},
        {"nested-repeat", nestedRepeatGrammar},
    };
    for (const auto& c : cases)
        expectGolden(c.name, buildAndSimplify(c.make()));
}

TEST(ConversionGolden, GrammarsInferredFromDocuments)
{
    // In the attributes case id is on all three items but note only on two, and the id values 1, 2
    // and x3 are not all integers.
    const struct {
        const char* name;
        const char* document;
    } cases[] = {
        {"inferred-namespaces",
         "<r:doc xmlns:r='urn:r' xmlns:m='urn:m' xml:lang='en'><r:item m:id='1' xml:lang='de'>x</r:item>"
         "<r:item m:id='2'/></r:doc>"},
        {"inferred-attributes",
         "<list><item id='1' note='a'/><item id='2'/><item id='x3' note='b'/><end/></list>"},
        {"inferred-mixed", "<p>Hello <b>big</b> world <i>x</i><b>again</b></p>"},
        {"inferred-recursion", "<tree><node name='a'><node name='b'><node name='c'/></node></node><leaf/></tree>"},
    };
    for (const auto& c : cases)
        expectGolden(c.name, buildAndSimplify(TRInferrer::inferSchemaForXML(QString::fromUtf8(c.document))));
}

TEST(ConversionStages, AnswerTheSimplifiedModelOrNone)
{
    auto reporter = TRErrorReporter::errorReporter();
    const auto model = TRConversionStages::analyseBuildAndSimplify(attributeChoiceGrammar(), reporter);
    ASSERT_TRUE(model);
    // Stops the test before the next line dereferences a missing schema.
    ASSERT_TRUE(model->schemaInfo && model->guide && model->rootSchema);
    // Builds the same grammar a second time by the manual route above; the staged run must give
    // the same simplified model as the tail of that text.
    EXPECT_TRUE(buildAndSimplify(attributeChoiceGrammar()).endsWith(xsdprint::printSchema(model->rootSchema)));

    // An error recorded by a stage ends the run without a model.
    auto failed = TRErrorReporter::errorReporter();
    // The grammar is the same one that succeeded above, so only the error already held by the
    // reporter can account for the missing model.
    failed->errorWithKeySourceLocation("earlier_error", nullptr);
    EXPECT_FALSE(TRConversionStages::analyseBuildAndSimplify(attributeChoiceGrammar(), failed));
}

TEST(ConversionStages, InternalErrorEndsThisConversionOnly)
{
    // Declared before the conversion so that the message logged during the run is there to be
    // found.
    ConverterLogCapture capture;
    // A grammar nested in element content cannot be analysed: the build stops there.
    const auto broken = collection(grammar({{TRStartDefineName, el("r", TRGrammarPattern::grammarPattern())}}));
    // The internal error surfaces as an empty model and a log entry; nothing is thrown to the
    // caller.
    EXPECT_FALSE(TRConversionStages::analyseBuildAndSimplify(broken, TRErrorReporter::errorReporter()));
    EXPECT_TRUE(ConverterLogCapture::texts().join('\n').contains("there is a bug in the schema converter"));
    // The next conversion runs as usual.
    EXPECT_TRUE(TRConversionStages::analyseBuildAndSimplify(unionGrammar(), TRErrorReporter::errorReporter()));
}

} // namespace conversion_golden_tests
