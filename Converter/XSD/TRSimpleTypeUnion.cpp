/*
 * Builds a simple-type union around a shared immutable member list and supplies its part of
 * hashing and equality. Both factories end in the constructor, which guarantees a list, so the
 * later dereferences need no null test.
 */
#include "Converter/XSD/TRSimpleTypeUnion.h"

#include "Converter/XSD/TRXSDHash.h"

TRSimpleTypeUnion::TRSimpleTypeUnion(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                     TRSimpleTypeMemberListPtr children)
    : TRSimpleType(std::move(location), std::move(annotation), TRXSDClassHash("TRSimpleTypeUnion")),
      m_children(children ? std::move(children) : std::make_shared<const TRSimpleTypeMemberList>())
{
    // Must read the member: the parameter may already have been moved from.
    combineHash(TRXSDListHash(*m_children));
}

std::shared_ptr<const TRSimpleTypeUnion> TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypeMemberList children)
{
    // Wraps the list in a new shared pointer, so unions built this way never share one list
    // object.
    return simpleTypeUnionWithLocationAnnotationChildren(
        std::move(location), std::move(annotation), std::make_shared<const TRSimpleTypeMemberList>(std::move(children)));
}

std::shared_ptr<const TRSimpleTypeUnion> TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypeMemberListPtr children)
{
    return std::make_shared<const TRSimpleTypeUnion>(std::move(location), std::move(annotation), std::move(children));
}

bool TRSimpleTypeUnion::hasEqualFields(const TRXSDAnnotated& other) const
{
    // The cast relies on isEqual having compared the classes first.
    return TRXSDListsAreEqual(*m_children, *static_cast<const TRSimpleTypeUnion&>(other).m_children);
}
