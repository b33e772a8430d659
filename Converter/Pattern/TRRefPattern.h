// A reference to the define of that name in the current grammar.
#pragma once

#include "Converter/Pattern/TRAbstractRefPattern.h"

class TRRefPattern : public TRAbstractRefPattern {
public:
    explicit TRRefPattern(const QString& name) : TRAbstractRefPattern(name) {}
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRRefPattern> refPatternWithName(const QString& name)
    {
        return std::make_shared<TRRefPattern>(name);
    }

    TRPatternPtr copy() const override { return std::make_shared<TRRefPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
