// The child interleaved with text. No stage of the converter makes one; every visitor
// answers it.
#pragma once

#include "Converter/Pattern/TRUnaryPattern.h"

class TRMixedPattern : public TRUnaryPattern {
public:
    explicit TRMixedPattern(TRPatternPtr child) : TRUnaryPattern(std::move(child)) {}

    TRPatternPtr copy() const override { return std::make_shared<TRMixedPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
