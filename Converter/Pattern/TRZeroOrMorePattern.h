// The child, any number of times (none included).
#pragma once

#include "Converter/Pattern/TRUnaryPattern.h"

class TRZeroOrMorePattern : public TRUnaryPattern {
public:
    explicit TRZeroOrMorePattern(TRPatternPtr child) : TRUnaryPattern(std::move(child)) {}
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRZeroOrMorePattern> zeroOrMorePatternWithChild(TRPatternPtr child)
    {
        return std::make_shared<TRZeroOrMorePattern>(std::move(child));
    }

    TRPatternPtr copy() const override { return std::make_shared<TRZeroOrMorePattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
