// An attribute whose name the name class admits; the child is its value.
#pragma once

#include "Converter/Pattern/TRNameClassedPattern.h"

class TRAttributePattern : public TRNameClassedPattern {
public:
    TRAttributePattern(TRNameClassPtr nameClass, TRPatternPtr child)
        : TRNameClassedPattern(std::move(nameClass), std::move(child)) {}
    // A new pattern owned by the caller; two calls never answer the same object.
    static std::shared_ptr<TRAttributePattern> attributePatternWithNameClassChild(TRNameClassPtr nameClass,
                                                                                  TRPatternPtr child)
    {
        return std::make_shared<TRAttributePattern>(std::move(nameClass), std::move(child));
    }

    TRPatternPtr copy() const override { return std::make_shared<TRAttributePattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
