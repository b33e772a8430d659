// A set of attribute uses that apply together: an ordered, immutable list of members (held
// through a shared pointer, see TRXSDParticleGroup). Equal (same class, equal annotations)
// when the lists have the same length and equal members position by position.
//
// TRAttributeGroupEmpty() stands for "no attribute uses": a complex type or definition
// without attributes holds it, and users test for it by equality (any attribute group with
// no annotation and no children equals it, whatever its location; an empty
// TRAttributeUseChoice does not).
#pragma once

#include "Converter/XSD/TRAttributeUse.h"

class TRAttributeGroup : public TRAttributeUse {
public:
    // A null list is taken as an empty one.
    TRAttributeGroup(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseListPtr children);
    // Stores the list given (moved in).
    static std::shared_ptr<const TRAttributeGroup> attributeGroupWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseList children);
    // Shares an existing immutable list.
    static std::shared_ptr<const TRAttributeGroup> attributeGroupWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseListPtr children);

    const TRAttributeUseList& children() const { return *m_children; }
    const TRAttributeUseListPtr& childrenList() const { return m_children; }

protected:
    TRAttributeGroup(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseListPtr children,
                     quint64 classHash);
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRAttributeUseVisitSite& site) const override { site.visit(*this); }

private:
    TRAttributeUseListPtr m_children;
};

// The one shared empty attribute group (no location, no annotation, no children): made on
// first use, safe when two threads first touch it at once, immutable, never freed.
const std::shared_ptr<const TRAttributeGroup>& TRAttributeGroupEmpty();
