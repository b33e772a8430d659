// A white-space separated list of tokens, each matching the child. No stage of the converter
// makes one; every visitor answers it.
#pragma once

#include "Converter/Pattern/TRUnaryPattern.h"

class TRListPattern : public TRUnaryPattern {
public:
    explicit TRListPattern(TRPatternPtr child) : TRUnaryPattern(std::move(child)) {}

    TRPatternPtr copy() const override { return std::make_shared<TRListPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
