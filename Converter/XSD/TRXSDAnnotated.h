// The base of every annotated component of the XML Schema model: particles, attribute uses,
// simple types, facets, definitions, root declarations, includes and schema documents.
//
// Equality (the rule every subclass builds on): the other object is of exactly the same
// class (a sequence never equals a choice with the same children, a subclass never equals
// its base), the annotations are equal (two absent ones included), and the subclass's own
// fields are equal. The location never counts. The hash is a seed fixed per class, combined
// by exclusive or with the annotation's hash and the hashes of the subclass's fields; it is
// computed once, while the object is constructed, and equal objects hash alike.
#pragma once

#include "Converter/XSD/TRLocated.h"

class TRXSDAnnotated : public TRLocated {
public:
    // Absent (null) unless given.
    const TRAnnotationPtr& annotation() const { return m_annotation; }

    bool isEqual(const TRXSDAnnotated& other) const;
    quint64 hash() const { return m_hash; }

protected:
    // `classHash` is the class's seed (TRXSDClassHash of its name).
    TRXSDAnnotated(TRSourceLocationPtr location, TRAnnotationPtr annotation, quint64 classHash);

    // The subclass's own fields; called only with an object of exactly the receiver's class
    // whose annotation is equal.
    virtual bool hasEqualFields(const TRXSDAnnotated& other) const = 0;
    // Constructors only: adds a field's hash.
    void combineHash(quint64 fieldHash) { m_hash ^= fieldHash; }

private:
    TRAnnotationPtr m_annotation;
    quint64 m_hash;
};

// Equality of two possibly absent values of the model (two absent ones are equal).
template <typename A, typename B>
bool TRXSDEqual(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b)
{
    if (a.get() == b.get())
        return true;
    return a && b && a->isEqual(*b);
}

// Equal lists of model values: same length, equal members position by position.
template <typename List>
bool TRXSDListsAreEqual(const List& a, const List& b)
{
    if (&a == &b)
        return true;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!TRXSDEqual(a[i], b[i]))
            return false;
    }
    return true;
}
