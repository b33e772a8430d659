// The abstract child of an annotation: a comment, a foreign element or text inside one.
// Identity semantics.
#pragma once

#include "Converter/Base/TRSourceObject.h"
#include "Converter/Pattern/TRAnnotationChildVisitor.h"

class TRAnnotationChild : public TRSourceObject {
public:
    // Calls the one visit of `visitor` that matches the child's class and answers its result.
    template <typename R>
    R accept(TRAnnotationChildVisitor<R>& visitor)
    {
        TRAnnotationChildVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    TRAnnotationChild() = default;
    // Each concrete class calls site.visit(*this).
    virtual void acceptVisitSite(TRAnnotationChildVisitSite& site) = 0;
};
