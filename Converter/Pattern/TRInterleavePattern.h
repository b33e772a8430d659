// The children in any order, interleaved.
#pragma once

#include "Converter/Pattern/TRCompositePattern.h"

class TRInterleavePattern : public TRCompositePattern {
public:
    TRInterleavePattern() = default;
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRInterleavePattern> interleavePattern()
    {
        return std::make_shared<TRInterleavePattern>();
    }

    TRPatternPtr copy() const override { return std::make_shared<TRInterleavePattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
