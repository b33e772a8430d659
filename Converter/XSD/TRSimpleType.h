// The base of simple types: a built-in datatype restricted by facets, a union, a list, or a
// reference to a named simple type. Immutable values held as TRSimpleTypePtr; equality and
// hash as TRXSDAnnotated (exact class: a union never equals a restriction, a reference
// never equals the type it names).
#pragma once

#include "Converter/XSD/TRSimpleTypeVisitor.h"
#include "Converter/XSD/TRXSDAnnotated.h"

class TRSimpleType : public TRXSDAnnotated {
public:
    template <typename R>
    R accept(TRSimpleTypeVisitor<R>& visitor) const
    {
        TRSimpleTypeVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    using TRXSDAnnotated::TRXSDAnnotated;
    virtual void acceptVisitSite(TRSimpleTypeVisitSite& site) const = 0;
};
