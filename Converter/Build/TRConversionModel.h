// The XML Schema model of one conversion, as the stages before writing leave it: the analysed
// grammar, the guide (enable-abstract-elements of each group) and the root schema document.
// The model frees itself when the last handle of any of its documents goes.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/XSD/TRXSDForward.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"

#include <memory>

class TRGuide;

struct TRConversionModel {
    std::unique_ptr<TRXSDSchemaInfo> schemaInfo;
    std::shared_ptr<TRGuide> guide;
    TRXSDSchemaPtr rootSchema;
};
