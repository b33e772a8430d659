/*
 * These tests run the converter's outer frame with its two stages replaced, so that naming of
 * results, error handling and lifetimes can be checked without real analysis. The first stage
 * builds a small model whose root schema includes a second one, and the second stage calls the
 * test's own function to write documents into a memory directory. The converter then answers a map
 * from file name to text, or nothing when an error was recorded. Some tests watch the model
 * through a weak pointer to see that it is released.
 */
#include "Converter/Entry/TRSchemaConverter.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/Output/TRMemoryOutputDirectory.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRConverterInternalError.h"
#include "Converter/XSD/TRXSDSchema.h"
#include "QVServices/QVException.h"
#include "tests/Converter/ConverterLogCapture.h"
#include "tests/Converter/ConverterTestDSL.h"

#include <gtest/gtest.h>

namespace schema_converter_tests {

using namespace trdsl;

// A model of one empty root document "EditorDocument"; `alive` watches its lifetime.
TRSchemaConverter::Stages stagesWritingWith(
    std::function<void(TRConversionModel&, TRMemoryOutputDirectory&, const TRErrorReporterPtr&)> write,
    std::weak_ptr<TRXSDSchema>* alive = nullptr)
{
    TRSchemaConverter::Stages stages;
    // The pointer is copied into the closure, so the caller's weak_ptr must live until the run is
    // over.
    stages.analyseBuildAndSimplify = [alive](std::shared_ptr<TRSchemaCollection> collection,
                                             TRErrorReporterPtr reporter) {
        TRConversionModel model;
        model.schemaInfo = TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(collection, reporter);
        // The root takes the collection's main URI, "EditorDocument" here. Text written under that
        // URI becomes the document named after the caller's file name.
        model.rootSchema =
            TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, collection->mainURI(), QString());
        // Adds a second schema to the model. It yields a document only if the write stage opens a
        // stream for "/b".
        model.rootSchema->addIncludeWithURIEncodingLocationAnnotation("/b", QString(), nullptr, nullptr);
        // A weak reference, so that watching the model does not keep it alive.
        if (alive)
            *alive = model.rootSchema;
        return std::optional<TRConversionModel>(std::move(model));
    };
    // The function is copied into the closure, since the stages are returned and outlive this
    // call.
    stages.writeSchemaDocuments = [write](TRConversionModel& model, TRPrefixManager&,
                                          TRMemoryOutputDirectory& directory, const TRErrorReporterPtr& reporter) {
        write(model, directory, reporter);
    };
    return stages;
}

// Writes one element with `text` into the document's own stream.
void writeDocument(TRMemoryOutputDirectory& directory, const QString& sourceURI, const QString& text)
{
    // Declared before the writer, which works on this stream's output, so the stream is destroyed
    // after it.
    const TRStreamPtr stream = directory.openStreamWithSourceURIEncoding(sourceURI, platform::UTF8StringEncoding);
    // Encoding and repertoire come from the stream, line separator and indent from the directory,
    // so the layout follows the directory's settings.
    auto writer = TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
        stream->outputStream(), stream->encoding(), stream->characterRepertoire(), directory.lineSeparator(),
        directory.indent(), {});
    writer->startElementWithName("xs:schema");
    writer->textWithString(text);
    writer->endElement();
    writer->close();
}

// A minimal grammar with one text element. Its content does not reach the results, because the
// replaced write stage supplies its own text.
std::shared_ptr<TRSchemaCollection> editorCollection()
{
    auto grammar = TRGrammarPattern::grammarPattern();
    grammar->components().push_back(define(TRStartDefineName, el("a", text())));
    return collection(grammar, "EditorDocument");
}

TEST(SchemaConverter, AnswersEveryWrittenDocumentByFileName)
{
    const auto writeBoth = [](TRConversionModel& model, TRMemoryOutputDirectory& directory, const TRErrorReporterPtr&) {
        // subschemas() includes the root as well as the included schema, which is why two
        // documents are expected below.
        for (const TRXSDSchemaPtr& schema : model.rootSchema->subschemas())
            writeDocument(directory, schema->URI(), "\u00E9");
    };
    struct Case {
        const char* fileName;
        // The key is the last path component, percent-encoded as in a URI: "My Schema.xsd" becomes
        // "My%20Schema.xsd", and "/some/folder/out.xsd" becomes "out.xsd".
        const char* mainKey;
    };
    const Case cases[] = {
        {"QuorvelDerivedSchema.xsd", "QuorvelDerivedSchema.xsd"},
        {"My Schema.xsd", "My%20Schema.xsd"},
        {"/some/folder/out.xsd", "out.xsd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const auto documents = TRSchemaConverter::deriveForSchemaCollectionWithStages(
            editorCollection(), c.fileName, nullptr, stagesWritingWith(writeBoth));
        ASSERT_TRUE(documents);
        EXPECT_EQ(documents->size(), 2);
        ASSERT_TRUE(documents->contains(c.mainKey));
        // The included schema is named after its own URI, whatever the main file is called: "/b"
        // becomes "b.xsd".
        ASSERT_TRUE(documents->contains("b.xsd"));
        EXPECT_EQ(documents->value(c.mainKey),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xs:schema>\u00E9</xs:schema>\n");
    }
}

TEST(SchemaConverter, AnErrorRecordedByAStageAnswersNone)
{
    ConverterLogCapture log;
    const auto failing = [](TRConversionModel&, TRMemoryOutputDirectory& directory, const TRErrorReporterPtr& reporter) {
        // Written before the error is raised, to show that finished documents are withheld too.
        writeDocument(directory, "EditorDocument", "x");
        reporter->errorWithKeySourceLocation("broken", nullptr);
    };
    auto reporter = TRErrorReporter::errorReporter();
    EXPECT_EQ(TRSchemaConverter::deriveForSchemaCollectionWithStages(editorCollection(), "a.xsd", reporter,
                                                                     stagesWritingWith(failing)),
              std::nullopt);
    EXPECT_TRUE(reporter->hadError());
    // Without a caller's reporter the stage still gets a usable one, and the error it records
    // still leads to no result.
    EXPECT_EQ(TRSchemaConverter::deriveForSchemaCollectionWithStages(editorCollection(), "a.xsd", nullptr,
                                                                     stagesWritingWith(failing)),
              std::nullopt);

    const auto warning = [](TRConversionModel&, TRMemoryOutputDirectory& directory, const TRErrorReporterPtr& r) {
        r->warningWithKeySourceLocation("odd", nullptr);
        writeDocument(directory, "EditorDocument", "x");
    };
    // A new reporter is needed, because the old one still holds the error from the first run.
    const auto documents = TRSchemaConverter::deriveForSchemaCollectionWithStages(
        editorCollection(), "a.xsd", reporter = TRErrorReporter::errorReporter(), stagesWritingWith(warning));
    ASSERT_TRUE(documents);
    // The warning does not stop the run. "b.xsd" is absent because this stage never writes the
    // included schema.
    EXPECT_EQ(documents->keys(), QStringList({"a.xsd"}));
}

TEST(SchemaConverter, AWriterExceptionReachesTheCallerUnchangedAndFreesTheModel)
{
    // A weak_ptr that was never set also reads as expired. The check has meaning because the first
    // stage sets it before the write stage throws.
    std::weak_ptr<TRXSDSchema> alive;
    const auto brokenText = [](TRConversionModel&, TRMemoryOutputDirectory& directory, const TRErrorReporterPtr&) {
        // A low surrogate with no high one before it cannot be encoded, so the writer throws in
        // the middle of the document.
        writeDocument(directory, "EditorDocument", QString("a") + QChar(0xDC00));
    };
    try {
        TRSchemaConverter::deriveForSchemaCollectionWithStages(editorCollection(), "a.xsd", nullptr,
                                                               stagesWritingWith(brokenText, &alive));
        ADD_FAILURE() << "no exception";
    } catch (const QVException& e) {
        EXPECT_EQ(e.name(), "Character set error");
        EXPECT_EQ(e.reason(), "Surrogate pair integrity failure");
        EXPECT_TRUE(alive.expired()) << "the model is released before the caller sees the exception";
    }
}

TEST(SchemaConverter, AnInternalErrorEndsTheRunWithNone)
{
    std::weak_ptr<TRXSDSchema> alive;
    const auto internal = [](TRConversionModel&, TRMemoryOutputDirectory&, const TRErrorReporterPtr&) {
        // Unlike the QVException above, this type is caught by the converter and turned into an
        // empty result.
        throw TRConverterInternalError("reported elsewhere");
    };
    EXPECT_EQ(TRSchemaConverter::deriveForSchemaCollectionWithStages(editorCollection(), "a.xsd", nullptr,
                                                                     stagesWritingWith(internal, &alive)),
              std::nullopt);
    EXPECT_TRUE(alive.expired());
}

}  // namespace schema_converter_tests
