// A reference to a define of the enclosing grammar. No stage of the converter makes one;
// every visitor answers it.
#pragma once

#include "Converter/Pattern/TRAbstractRefPattern.h"

class TRParentRefPattern : public TRAbstractRefPattern {
public:
    explicit TRParentRefPattern(const QString& name) : TRAbstractRefPattern(name) {}

    TRPatternPtr copy() const override { return std::make_shared<TRParentRefPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }
};
