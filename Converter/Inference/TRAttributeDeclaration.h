// What inference found for one attribute of one element: its datatype and whether it may be
// absent. An immutable value.
#pragma once

#include "Converter/Base/TRName.h"

#include <optional>

class TRAttributeDeclaration {
public:
    TRAttributeDeclaration(std::optional<TRName> datatype, bool optional)
        : m_datatype(std::move(datatype)), m_optional(optional) {}

    // The inferred datatype (XML Schema datatypes namespace); none when no datatype fits
    // every value (the attribute's value is then plain text).
    const std::optional<TRName>& datatype() const { return m_datatype; }
    // The attribute was missing on at least one occurrence of its element.
    bool optional() const { return m_optional; }

private:
    std::optional<TRName> m_datatype;
    bool m_optional;
};
