// The base of name classes: which names an element or attribute pattern admits (one name,
// any name, any name of one namespace, possibly with exceptions, or a choice of name
// classes). Inference gives every element and attribute a single-name class
// (TRNameNameClass); the others exist for grammars read from elsewhere.
//
// Identity semantics; no stage of the converter copies a name class.
#pragma once

#include "Converter/Pattern/TRAnnotated.h"
#include "Converter/Pattern/TRNameClassVisitor.h"

class TRNameClass : public TRAnnotated {
public:
    // Calls the one visit of `visitor` that matches the name class and answers its result.
    template <typename R>
    R accept(TRNameClassVisitor<R>& visitor)
    {
        TRNameClassVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    TRNameClass() = default;
    // Each concrete class calls site.visit(*this).
    virtual void acceptVisitSite(TRNameClassVisitSite& site) = 0;
};
