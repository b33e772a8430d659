// The children in order (a sequence).
#pragma once

#include "Converter/Pattern/TRCompositePattern.h"

class TRGroupPattern : public TRCompositePattern {
public:
    TRGroupPattern() = default;
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRGroupPattern> groupPattern() { return std::make_shared<TRGroupPattern>(); }

    TRPatternPtr copy() const override { return std::make_shared<TRGroupPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
