/*
 * Looks up a single derivation step in a constant table; a caller that wants all ancestors calls
 * again with each result until there is none.
 */
#include "Converter/Selection/TRBuiltinSimpleTypeHierarchy.h"

#include <array>
#include <utility>

namespace {

// Searched in this order; the first entry whose type matches gives the parent.
using BuiltinParent = std::pair<const char*, const char*>;

// A type appears at most once on the left, so the order does not affect the result. New entries
// must not form a cycle, since the climb in the type selector has no guard, and the array size
// must match: a larger one would leave pairs of null pointers at the end.
constexpr std::array<BuiltinParent, 22> builtinParents = {{
    {"normalizedString", "string"},
    {"token", "normalizedString"},
    {"language", "token"},
    {"Name", "token"},
    {"NMTOKEN", "token"},
    {"NCName", "Name"},
    {"ID", "NCName"},
    {"IDREF", "NCName"},
    {"ENTITY", "NCName"},
    {"integer", "decimal"},
    {"nonPositiveInteger", "integer"},
    {"long", "integer"},
    {"nonNegativeInteger", "integer"},
    {"negativeInteger", "nonPositiveInteger"},
    {"positiveInteger", "nonNegativeInteger"},
    {"int", "long"},
    {"unsignedLong", "nonNegativeInteger"},
    {"short", "int"},
    {"byte", "short"},
    {"unsignedInt", "unsignedLong"},
    {"unsignedShort", "unsignedInt"},
    {"unsignedByte", "unsignedShort"},
}};

}  // namespace

std::optional<QString> TRBuiltinSimpleTypeHierarchy::parentTypeForType(const QString& type)
{
    for (const BuiltinParent& entry : builtinParents) {
        if (type == QLatin1String(entry.first))
            return QString::fromLatin1(entry.second);
    }
    return std::nullopt;
}
