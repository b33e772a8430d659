// An element or attribute pattern: a name class saying which names it admits, and its
// child (the element's content, the attribute's value).
#pragma once

#include "Converter/Pattern/TRUnaryPattern.h"

class TRNameClassedPattern : public TRUnaryPattern {
public:
    const TRNameClassPtr& nameClass() const { return m_nameClass; }
    void setNameClass(TRNameClassPtr nameClass) { m_nameClass = std::move(nameClass); }

    // The unary part, then "; nameClass: %@".
    QString memberDescription() const override;

protected:
    TRNameClassedPattern(TRNameClassPtr nameClass, TRPatternPtr child)
        : TRUnaryPattern(std::move(child)), m_nameClass(std::move(nameClass)) {}
    TRNameClassedPattern(const TRNameClassedPattern& other) = default;

private:
    TRNameClassPtr m_nameClass;
};
