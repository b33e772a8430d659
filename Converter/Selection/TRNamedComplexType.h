// The record of a group or simple type name that the complex type selector chose to write as
// a named complex type: the mixed flag that type carries.
#pragma once

#include <memory>

class TRNamedComplexType {
public:
    explicit TRNamedComplexType(bool mixed) : m_mixed(mixed) {}
    static std::shared_ptr<TRNamedComplexType> namedComplexTypeWithMixed(bool mixed)
    {
        return std::make_shared<TRNamedComplexType>(mixed);
    }

    bool mixed() const { return m_mixed; }

private:
    bool m_mixed;
};
