// The three compositors' base: an ordered, immutable list of member particles. Equal (same
// class, equal annotations) when the lists have the same length and equal members position
// by position: a sequence never equals a choice or an all group with the same children.
//
// The list is held through a shared pointer: childrenList() is "the same list" a
// transformer compares by pointer, and a new group may take an existing list without a copy.
#pragma once

#include "Converter/XSD/TRXSDParticle.h"

class TRXSDParticleGroup : public TRXSDParticle {
public:
    const TRXSDParticleList& children() const { return *m_children; }
    const TRXSDParticleListPtr& childrenList() const { return m_children; }

protected:
    // A null list is taken as an empty one.
    TRXSDParticleGroup(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticleListPtr children,
                       quint64 classHash);
    bool hasEqualFields(const TRXSDAnnotated& other) const override;

private:
    TRXSDParticleListPtr m_children;
};
