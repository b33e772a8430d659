// A pattern with one child: repetitions, optional, list, mixed, and (through
// TRNameClassedPattern) element and attribute patterns.
#pragma once

#include "Converter/Pattern/TRPattern.h"

class TRUnaryPattern : public TRPattern {
public:
    const TRPatternPtr& child() const { return m_child; }
    void setChild(TRPatternPtr child) { m_child = std::move(child); }

    // The annotated part, then "; child: %@".
    QString memberDescription() const override;

protected:
    explicit TRUnaryPattern(TRPatternPtr child) : m_child(std::move(child)) {}
    TRUnaryPattern(const TRUnaryPattern& other) = default;

private:
    TRPatternPtr m_child;
};
