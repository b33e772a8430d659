// The base of grammar components: defines, which name a pattern, and divs and includes,
// which hold further components. Identity semantics; no stage of the converter copies a
// component.
#pragma once

#include "Converter/Pattern/TRAnnotated.h"
#include "Converter/Pattern/TRComponentVisitor.h"

class TRComponent : public TRAnnotated {
public:
    // Calls the one visit of `visitor` that matches the component's class and answers its
    // result.
    template <typename R>
    R accept(TRComponentVisitor<R>& visitor)
    {
        TRComponentVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    TRComponent() = default;
    // Each concrete class calls site.visit(*this).
    virtual void acceptVisitSite(TRComponentVisitSite& site) = 0;
};
