// Nothing: the empty content.
#pragma once

#include "Converter/Pattern/TRPattern.h"

class TREmptyPattern : public TRPattern {
public:
    TREmptyPattern() = default;
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TREmptyPattern> emptyPattern() { return std::make_shared<TREmptyPattern>(); }

    TRPatternPtr copy() const override { return std::make_shared<TREmptyPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
