// The child or nothing.
#pragma once

#include "Converter/Pattern/TRUnaryPattern.h"

class TROptionalPattern : public TRUnaryPattern {
public:
    explicit TROptionalPattern(TRPatternPtr child) : TRUnaryPattern(std::move(child)) {}
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TROptionalPattern> optionalPatternWithChild(TRPatternPtr child)
    {
        return std::make_shared<TROptionalPattern>(std::move(child));
    }

    TRPatternPtr copy() const override { return std::make_shared<TROptionalPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
