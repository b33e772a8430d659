// Placeholder so that this branch builds on its own: the real analysis, construction and
// simplification replace this file. Until then no conversion gets a model.
#include "Converter/Build/TRConversionStages.h"

std::optional<TRConversionModel> TRConversionStages::analyseBuildAndSimplify(std::shared_ptr<TRSchemaCollection>,
                                                                             TRErrorReporterPtr)
{
    return std::nullopt;
}
