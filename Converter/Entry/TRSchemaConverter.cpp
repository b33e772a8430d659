/*
 * Turns XML text, XML files or a ready schema collection into schema documents held as strings.
 * The public entry points all end in deriveForSchemaCollectionWithStages, which takes its two main
 * stages as function objects and passes one reporter through them. The model from the first stage
 * feeds the second, which fills an in-memory directory; collectDocuments then reads that directory
 * back as text.
 */
#include "Converter/Entry/TRSchemaConverter.h"

#include "Converter/Build/TRConversionStages.h"
#include "Converter/Build/TRGuide.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/Output/TRMemoryOutputDirectory.h"
#include "Converter/Pattern/TRSchemaCollection.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/XSD/TRConverterInternalError.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"

namespace {

// The output directory's settings for every run.
const QString schemaFileExtension = QStringLiteral("xsd");
constexpr qint64 outputLineLength = 80;
constexpr qint64 outputIndent = 4;

// The factory takes its arguments in the order its name spells out. Line length and indent are
// both qint64, so swapping them would still compile.
std::unique_ptr<TRMemoryOutputDirectory> makeOutputDirectory(const QString& mainURI, const QString& xsdFilename)
{
    return TRMemoryOutputDirectory::memoryOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
        mainURI, platform::URL::fileURLWithPath(xsdFilename), schemaFileExtension, platform::UTF8StringEncoding,
        outputLineLength, outputIndent);
}

}  // namespace

std::optional<TRDerivedSchemas> TRSchemaConverter::deriveW3CXMLSchemaForXMLTextWithXSDFilenameErrorReporter(
    const QString& text, const QString& xsdFilename, const TRErrorReporterPtr& reporter)
{
    // Inference runs while the arguments are evaluated, before the run begins: it is not given the
    // reporter, and its exceptions do not pass through the try block of
    // deriveForSchemaCollectionWithStages.
    return deriveW3CXMLSchemaForSchemaCollectionWithXSDFilenameErrorReporter(TRInferrer::inferSchemaForXML(text),
                                                                            xsdFilename, reporter);
}

std::optional<TRDerivedSchemas> TRSchemaConverter::deriveW3CXMLSchemaForXMLAtURLsWithXSDFilenameErrorReporter(
    const std::vector<platform::URL>& urls, const QString& xsdFilename, const TRErrorReporterPtr& reporter)
{
    return deriveW3CXMLSchemaForSchemaCollectionWithXSDFilenameErrorReporter(
        TRInferrer::inferSchemasForXMLAtURIs(urls), xsdFilename, reporter);
}

std::optional<TRDerivedSchemas> TRSchemaConverter::deriveW3CXMLSchemaForSchemaCollectionWithXSDFilenameErrorReporter(
    const std::shared_ptr<TRSchemaCollection>& collection, const QString& xsdFilename,
    const TRErrorReporterPtr& reporter)
{
    return deriveForSchemaCollectionWithStages(collection, xsdFilename, reporter, defaultStages());
}

TRSchemaConverter::Stages TRSchemaConverter::defaultStages()
{
    // The initializers follow the order in which Stages declares its members.
    return Stages{&TRConversionStages::analyseBuildAndSimplify, &TRSchemaConverter::writeSchemaDocuments};
}

// Both members of `stages` must be set: calling an empty std::function throws
// std::bad_function_call, which the handler below does not catch.
std::optional<TRDerivedSchemas> TRSchemaConverter::deriveForSchemaCollectionWithStages(
    const std::shared_ptr<TRSchemaCollection>& collection, const QString& xsdFilename,
    const TRErrorReporterPtr& givenReporter, const Stages& stages)
{
    // Everything below lives in this scope: the model, the directory and the prefix manager go
    // when the function is left, by return or by exception.
    const TRErrorReporterPtr reporter = givenReporter ? givenReporter : TRErrorReporter::errorReporter();
    try {
        std::optional<TRConversionModel> model = stages.analyseBuildAndSimplify(collection, reporter);
        // A model can come back together with a recorded error; it is then dropped, so writing
        // starts only from a model made without errors.
        if (!model || reporter->hadError())
            return std::nullopt;
        auto directory = makeOutputDirectory(collection->mainURI(), xsdFilename);
        // The directory and the prefix manager are declared after the model and therefore
        // destroyed before it, so the model's schemaInfo outlives the manager made from it.
        auto prefixManager = model->schemaInfo ? TRPrefixManager::prefixManagerWithSchemaInfo(*model->schemaInfo)
                                               : std::make_unique<TRPrefixManager>();
        stages.writeSchemaDocuments(*model, *prefixManager, *directory, reporter);
        // The writing stage returns nothing, so short of an exception the reporter is the only
        // sign that it failed. Documents already in the directory are then discarded with it.
        if (reporter->hadError())
            return std::nullopt;
        return collectDocuments(*directory);
    } catch (const TRConverterInternalError&) {
        // Already reported where it was raised; it ends this conversion only.
        return std::nullopt;
    }
}

void TRSchemaConverter::writeSchemaDocuments(TRConversionModel& model, TRPrefixManager& prefixManager,
                                             TRMemoryOutputDirectory& directory, const TRErrorReporterPtr& reporter)
{
    // Abstract elements are enabled for every group unless the guide says otherwise.
    const std::shared_ptr<TRGuide> guide =
        model.guide ? model.guide : TRGuide::guideWithDefaultGroupEnableAbstractElements(true);
    // The guide is passed by reference; the local shared pointer keeps a default guide alive until
    // the call returns.
    TRBasicOutput::outputForSchemaGuidePrefixManagerDirectoryOptionsErrorReporter(
        model.rootSchema, *guide, prefixManager, directory, TRBasicOutputOptions::basicOutputOptions(), reporter);
}

std::optional<TRDerivedSchemas> TRSchemaConverter::collectDocuments(const TRMemoryOutputDirectory& directory)
{
    TRDerivedSchemas documents;
    for (const auto& [sourceURI, stream] : directory.outputDirectory()) {
        // Every document starts with a declaration of the encoding it was written in.
        platform::StringEncoding found = platform::InvalidStringEncoding;
        // `found` and `error` are made anew for each document, so no result of one decoding
        // reaches the next.
        platform::Error error;
        const QString text =
            QVSEncodingUtils::stringFromDataEncodingError(directory.dataForSourceURI(sourceURI), &found, &error);
        // One document that does not decode gives up the whole result, including texts already
        // collected. This failure goes to QVReportInternalError, not to the run's reporter.
        if (text.isNull()) {
            QVReportInternalError("The written schema document %@ does not decode: %@", sourceURI,
                                  error.localizedDescription());
            return std::nullopt;
        }
        // The directory is keyed by source URI, the result by output file name, and URIMap
        // translates between them. insert replaces an existing entry, so two sources with the same
        // file name would leave only the later text.
        documents.insert(directory.URIMap().value(sourceURI), text);
    }
    // A directory without streams gives an empty map, which callers can tell apart from none.
    return documents;
}
