// The child, one or more times.
#pragma once

#include "Converter/Pattern/TRUnaryPattern.h"

class TROneOrMorePattern : public TRUnaryPattern {
public:
    explicit TROneOrMorePattern(TRPatternPtr child) : TRUnaryPattern(std::move(child)) {}
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TROneOrMorePattern> oneOrMorePatternWithChild(TRPatternPtr child)
    {
        return std::make_shared<TROneOrMorePattern>(std::move(child));
    }

    TRPatternPtr copy() const override { return std::make_shared<TROneOrMorePattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
