// The stages of a conversion before writing: analysis of the grammar, construction of the
// XML Schema model, simplification. The reporter is asked after each stage and never inside
// one. Internal errors end this conversion only: they are reported and answer no model.
#pragma once

#include "Converter/Build/TRConversionModel.h"
#include "Converter/XSD/TRErrorReporter.h"

#include <memory>
#include <optional>

class TRSchemaCollection;

class TRConversionStages {
public:
    // The simplified model, or none when a stage recorded an error (or an internal error ended
    // the run). `reporter` must not be null.
    static std::optional<TRConversionModel> analyseBuildAndSimplify(
        std::shared_ptr<TRSchemaCollection> collection, TRErrorReporterPtr reporter);
};
