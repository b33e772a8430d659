// The derivation of the built-in XML Schema types that the converter needs for its
// validly-derived tests: each type's parent, by local name.
#pragma once

#include <QString>

#include <optional>

class TRBuiltinSimpleTypeHierarchy {
public:
    TRBuiltinSimpleTypeHierarchy() = delete;

    // The parent's local name; none for a name without one in the table ("string",
    // "decimal", the date and time types, the list types and every unknown name).
    static std::optional<QString> parentTypeForType(const QString& type);
};
