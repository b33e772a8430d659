// The base of attribute uses: single attributes (required or optional), groups of uses,
// choices between uses, references to named attribute groups and attribute wildcards.
// Immutable values held as TRAttributeUsePtr; equality and hash as TRXSDAnnotated (exact
// class: an attribute-use choice never equals a group with the same children).
#pragma once

#include "Converter/XSD/TRAttributeUseVisitor.h"
#include "Converter/XSD/TRXSDAnnotated.h"

class TRAttributeUse : public TRXSDAnnotated {
public:
    // Calls the one visit of `visitor` that matches the use's class and answers its result.
    template <typename R>
    R accept(TRAttributeUseVisitor<R>& visitor) const
    {
        TRAttributeUseVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    using TRXSDAnnotated::TRXSDAnnotated;
    virtual void acceptVisitSite(TRAttributeUseVisitSite& site) const = 0;
};
