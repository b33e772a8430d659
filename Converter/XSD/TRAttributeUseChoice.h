// Exactly one of the member uses applies. A TRAttributeGroup by structure (same list, same
// equality rule) but of its own class, so it never equals a group; visited by
// visitAttributeUseChoice (TRAbstractAttributeUseVisitor sends that on to
// visitAttributeGroup).
#pragma once

#include "Converter/XSD/TRAttributeGroup.h"

class TRAttributeUseChoice : public TRAttributeGroup {
public:
    TRAttributeUseChoice(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseListPtr children);
    static std::shared_ptr<const TRAttributeUseChoice> attributeUseChoiceWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseList children);
    static std::shared_ptr<const TRAttributeUseChoice> attributeUseChoiceWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseListPtr children);

protected:
    void acceptVisitSite(TRAttributeUseVisitSite& site) const override { site.visit(*this); }
};
