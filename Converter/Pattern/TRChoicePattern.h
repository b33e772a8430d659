// Any one of the children.
#pragma once

#include "Converter/Pattern/TRCompositePattern.h"

class TRChoicePattern : public TRCompositePattern {
public:
    TRChoicePattern() = default;
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRChoicePattern> choicePattern() { return std::make_shared<TRChoicePattern>(); }

    TRPatternPtr copy() const override { return std::make_shared<TRChoicePattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
