// The result of a visit that has nothing to return.
//
// Visitors that only walk (and the defaults of TRAbstractVisitor) answer TRVoidValue. It is
// a type of its own so that it can never be confused with a visit whose empty answer means
// something else (such as "removed" in a transformer, which uses a null pointer of the
// transformed type). TRVoidValueSingleton is its one value; it carries no object.
#pragma once

struct TRVoidValue {
    friend constexpr bool operator==(TRVoidValue, TRVoidValue) { return true; }
};

inline constexpr TRVoidValue TRVoidValueSingleton{};
