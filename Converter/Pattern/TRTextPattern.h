// Character data.
#pragma once

#include "Converter/Pattern/TRPattern.h"

class TRTextPattern : public TRPattern {
public:
    TRTextPattern() = default;
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRTextPattern> textPattern() { return std::make_shared<TRTextPattern>(); }

    TRPatternPtr copy() const override { return std::make_shared<TRTextPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
