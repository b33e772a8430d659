// A value of any of several simple types, in order (the same members in another order make
// another union). The member list is immutable and held through a shared pointer (see
// TRXSDParticleGroup). Equal (same class, equal annotations) when the lists are equal
// position by position.
#pragma once

#include "Converter/XSD/TRSimpleType.h"

class TRSimpleTypeUnion : public TRSimpleType {
public:
    // A null list is taken as an empty one.
    TRSimpleTypeUnion(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypeMemberListPtr children);
    static std::shared_ptr<const TRSimpleTypeUnion> simpleTypeUnionWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypeMemberList children);
    static std::shared_ptr<const TRSimpleTypeUnion> simpleTypeUnionWithLocationAnnotationChildren(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypeMemberListPtr children);

    const TRSimpleTypeMemberList& children() const { return *m_children; }
    const TRSimpleTypeMemberListPtr& childrenList() const { return m_children; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRSimpleTypeVisitSite& site) const override { site.visit(*this); }

private:
    TRSimpleTypeMemberListPtr m_children;
};
