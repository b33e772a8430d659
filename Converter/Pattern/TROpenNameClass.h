// A name class that admits many names (any name, or any name of one namespace), minus the
// names its exception admits.
#pragma once

#include "Converter/Pattern/TRNameClass.h"

class TROpenNameClass : public TRNameClass {
public:
    // The names excluded; null when absent.
    const TRNameClassPtr& except() const { return m_except; }
    void setExcept(TRNameClassPtr except) { m_except = std::move(except); }

protected:
    explicit TROpenNameClass(TRNameClassPtr except) : m_except(std::move(except)) {}

private:
    TRNameClassPtr m_except;
};
