// Equality that accepts absent values on either side: two absent values are equal, an
// absent and a present one are not, and two present ones answer the first one's equality
// (isEqual() when the type has it, else operator==) applied to the second. Absent means a
// null pointer, an empty std::optional, or a null QString.
#pragma once

#include <QString>

#include <memory>
#include <optional>

class TREqual {
public:
    template <typename A, typename B>
    static bool objectIsEqualToObject(const A& a, const B& b)
    {
        if (!a)
            return !b;
        if (!b)
            return false;
        if constexpr (requires { (*a).isEqual(*b); })
            return (*a).isEqual(*b);
        else
            return *a == *b;
    }

    static bool objectIsEqualToObject(const QString& a, const QString& b)
    {
        if (a.isNull())
            return b.isNull();
        return !b.isNull() && a == b;
    }
};
