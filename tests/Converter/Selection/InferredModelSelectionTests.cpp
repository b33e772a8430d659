// Both selectors over models inferred from small documents, asked every question the writers
// ask: each group and simple type definition, each element's type, each head.
#include "Converter/Build/TRConversionStages.h"
#include "Converter/Build/TRGuide.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Selection/TRAbstractElementTypeSelector.h"
#include "tests/Converter/Selection/SelectionTestSupport.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files.
namespace inferred_model_selection_tests {

using namespace selection_test_support;

// Collects every element type of the model (top-level items of every document).
class ElementTypeCollector : public TRXSDSchemaWalker {
public:
    // Passes the element on to the base class visit after recording it, so the walker's default
    // handling of an element still takes place.
    TRVoidValue visitElement(const TRElement& element) override
    {
        // An element without a complex type adds nothing; the same type reached through two
        // elements is recorded twice, which is why the extension count is per element.
        if (element.complexType())
            types.push_back(element.complexType());
        return TRXSDSchemaWalker::visitElement(element);
    }
    std::vector<TRComplexTypePtr> types;
};

// The chosen names, and each element type as the writers will see it ("extends G" or not).
QString selectAll(const char* document)
{
    auto reporter = TRErrorReporter::errorReporter();
    const auto model = TRConversionStages::analyseBuildAndSimplify(
        TRInferrer::inferSchemaForXML(QString::fromUtf8(document)), reporter);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // here and the null check below keeps the next lines from dereferencing an empty model.
    EXPECT_TRUE(model);
    if (!model)
        return QString();
    const TRXSDSchemaPtr schema = model->rootSchema;
    TRPrefixManager prefixes;
    // The guide is asked, group by group, whether the group may become an abstract head. prefixes
    // is declared before the manager and so outlives it.
    const auto manager = TRNamespaceManager::namespaceManagerWithSchemaGuideSourceURIGenerator(
        schema, [guide = model->guide](const QString& name) { return guide->groupEnableAbstractElementWithName(name); },
        prefixes);
    const auto complexTypes = TRComplexTypeSelector::complexTypeSelectorWithSchema(schema);
    // Built last because it takes both the namespace manager and the complex type selector.
    const auto abstractTypes =
        TRAbstractElementTypeSelector::abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
            schema, *manager, *complexTypes);

    QStringList lines{"chosen: " + chosenNames(*complexTypes)};
    for (const auto& [name, definition] : schema->groupMap()) {
        // A group that yields no type adds no line. Of the description only its first line, the
        // base, is kept.
        if (const TRComplexTypePtr type = complexTypes->createComplexTypeForGroupNamespaceManager(name, *manager))
            lines << "type " + name + ": " + describeType(type).section('\n', 0, 0);
        // Groups without an abstract element name are passed over; for the others the line tells
        // whether a type was selected for the head.
        if (const auto head = manager->abstractElementNameForGroupDefinition(*definition))
            lines << "head " + name + (abstractTypes->abstractElementTypeForName(*head) ? " typed" : " untyped");
    }
    for (const auto& [name, definition] : schema->simpleTypeMap()) {
        if (complexTypes->createComplexTypeForSimpleType(name))
            lines << "simple type " + name;
    }
    ElementTypeCollector collector;
    // One collector walks the documents in turn, so the types add up across them.
    for (const TRXSDSchemaPtr& document : schema->subschemas())
        document->accept(collector);
    int extensions = 0;
    for (const TRComplexTypePtr& type : collector.types) {
        // Counts a type when its transformed form names a base; a null base means the content
        // stayed as it was.
        if (const auto* c = dynamic_cast<const TRComplexTypeComplexContent*>(type.get()))
            extensions += complexTypes->transformComplexContent(*c)->base().isNull() ? 0 : 1;
        else if (const auto* s = dynamic_cast<const TRComplexTypeSimpleContent*>(type.get()))
            extensions += complexTypes->transformSimpleContent(*s)->base().isNull() ? 0 : 1;
    }
    lines << QString("extensions: %1").arg(extensions);
    return lines.join('\n');
}

TEST(InferredModelSelection, SelectorsAnswerForInferredModels)
{
    // In the first case x is the whole content of both item and other, so x is chosen and two
    // elements extend it. The other cases pin that nothing is chosen and nothing extended.
    const struct {
        const char* name;
        const char* document;
        const char* expected;
    } cases[] = {
        {"a shared child as whole content", "<doc><item><x/></item><other><x/></other></doc>",
         "chosen: x\ntype x: no base\nextensions: 2"},
        {"namespaces and xml:lang",
         "<r:doc xmlns:r='urn:r' xmlns:m='urn:m' xml:lang='en'><r:item m:id='1' xml:lang='de'>x</r:item>"
         "<r:item m:id='2'/></r:doc>",
         "chosen: \nextensions: 0"},
        {"mixed content", "<p>Hello <b>big</b> world <i>x</i><b>again</b></p>", "chosen: \nextensions: 0"},
        {"recursion", "<tree><node name='a'><node name='b'><node name='c'/></node></node><leaf/></tree>",
         "chosen: \nextensions: 0"},
    };
    for (const auto& c : cases) {
        // Also names the case when the model check inside selectAll fails.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectAll(c.document), c.expected);
    }
}

}  // namespace inferred_model_selection_tests
