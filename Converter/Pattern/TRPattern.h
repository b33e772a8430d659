// The base of every pattern of the grammar model: element and attribute patterns with a
// name class, repetitions, groups, choices, interleaves, references to named definitions,
// datatypes, values, text, empty content and grammars.
//
// Patterns compare by identity (no pattern defines equality; tables keyed by pattern are
// keyed by address). A pattern tree may share subtrees; nothing points from a child to its
// parent. Patterns are mutable while the grammar is built and analysed, read-only after.
//
// Threads: a tree belongs to one conversion and is used by one thread at a time.
#pragma once

#include "Converter/Pattern/TRAnnotated.h"
#include "Converter/Pattern/TRPatternVisitor.h"

class TRPattern : public TRAnnotated {
public:
    // Calls the one visit of `visitor` that matches the pattern's class and answers its
    // result, unchanged.
    template <typename R>
    R accept(TRPatternVisitor<R>& visitor)
    {
        TRPatternVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

    // A shallow copy: a new pattern of the same class whose fields are the very objects of
    // this one (child, name class, lists and maps shared, not duplicated).
    virtual TRPatternPtr copy() const = 0;

protected:
    TRPattern() = default;
    TRPattern(const TRPattern& other) = default;
    // Each concrete class calls site.visit(*this).
    virtual void acceptVisitSite(TRPatternVisitSite& site) = 0;
};
