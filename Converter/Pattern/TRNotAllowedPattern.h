// Matches nothing at all. No stage of the converter makes one; every visitor answers it.
#pragma once

#include "Converter/Pattern/TRPattern.h"

class TRNotAllowedPattern : public TRPattern {
public:
    TRNotAllowedPattern() = default;

    TRPatternPtr copy() const override { return std::make_shared<TRNotAllowedPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
