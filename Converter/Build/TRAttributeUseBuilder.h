// The required attribute-use builder: the entry point for the attribute uses of an element's
// content and of a define. See TROptionalAttributeUseBuilder.
#pragma once

#include "Converter/Build/TROptionalAttributeUseBuilder.h"

class TRAttributeUseBuilder final : public TROptionalAttributeUseBuilder {
public:
    using TROptionalAttributeUseBuilder::TROptionalAttributeUseBuilder;
    bool optional() const override { return false; }
};
