// An element whose name the name class admits; the child is its content.
#pragma once

#include "Converter/Pattern/TRNameClassedPattern.h"

class TRElementPattern : public TRNameClassedPattern {
public:
    TRElementPattern(TRNameClassPtr nameClass, TRPatternPtr child)
        : TRNameClassedPattern(std::move(nameClass), std::move(child)) {}
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRElementPattern> elementPatternWithNameClassChild(TRNameClassPtr nameClass,
                                                                              TRPatternPtr child)
    {
        return std::make_shared<TRElementPattern>(std::move(nameClass), std::move(child));
    }

    TRPatternPtr copy() const override { return std::make_shared<TRElementPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
