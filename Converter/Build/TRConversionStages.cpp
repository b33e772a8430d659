/*
 * Runs analysis, construction and simplification in that order, with the stages sharing one
 * TRConversionModel. The builder needs the grammar and the guide made before it, and the
 * transformer works on the root schema that the builder returned. A run that stops early drops its
 * partial model, so the caller gets a fully simplified model or none.
 */
#include "Converter/Build/TRConversionStages.h"

#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TRGuide.h"
#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRConverterInternalError.h"
#include "Converter/XSD/TRXSDSchema.h"
#include "QVServices/QVErrorRecoveryAttempter.h"

namespace {

std::optional<TRConversionModel> TRRunConversionStages(std::shared_ptr<TRSchemaCollection> collection,
                                                       const TRErrorReporterPtr& reporter)
{
    TRConversionModel model;
    model.schemaInfo = TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(std::move(collection), reporter);
    // A missing grammar ends the run even when no error was recorded, because the builder works
    // from the schema info.
    if (reporter->hadError() || !model.schemaInfo->grammar())
        return std::nullopt;
    model.guide = TRGuide::guideWithDefaultGroupEnableAbstractElements(true);
    model.rootSchema = TRBasicBuilder::buildBasicSchemaWithSchemaInfoGuideErrorReporter(*model.schemaInfo,
                                                                                        model.guide, reporter);
    if (reporter->hadError())
        return std::nullopt;
    TRTransformer::transformerWithSchemaErrorReporter(model.rootSchema, reporter)->transform();
    if (reporter->hadError())
        return std::nullopt;
    return model;
}

} // namespace

std::optional<TRConversionModel> TRConversionStages::analyseBuildAndSimplify(
    std::shared_ptr<TRSchemaCollection> collection, TRErrorReporterPtr reporter)
{
    try {
        return TRRunConversionStages(std::move(collection), reporter);
    } catch (const TRConverterInternalError&) {
        // Already reported where it was raised.
        return std::nullopt;
    } catch (const std::exception& error) {
        // Only the converter's own exception type counts as already reported; other standard
        // exceptions get their report here.
        QVReportInternalError("schema conversion ended: %s", error.what());
        return std::nullopt;
    }
}
