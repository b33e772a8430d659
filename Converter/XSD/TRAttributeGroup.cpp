/*
 * Builds attribute groups around a shared immutable child list and supplies the one shared empty
 * group. Both factories end in the public constructor, which delegates to the protected one with
 * this class's hash seed; a derived class passes its own seed there instead.
 */
#include "Converter/XSD/TRAttributeGroup.h"

#include "Converter/XSD/TRXSDHash.h"

TRAttributeGroup::TRAttributeGroup(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                   TRAttributeUseListPtr children)
    : TRAttributeGroup(std::move(location), std::move(annotation), std::move(children),
                       TRXSDClassHash("TRAttributeGroup"))
{
}

TRAttributeGroup::TRAttributeGroup(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                   TRAttributeUseListPtr children, quint64 classHash)
    : TRAttributeUse(std::move(location), std::move(annotation), classHash),
      m_children(children ? std::move(children) : std::make_shared<const TRAttributeUseList>())
{
    // Reads the member and not the parameter, which may have been moved from by now. The member is
    // never null, because a null list was replaced by an empty one.
    combineHash(TRXSDListHash(*m_children));
}

std::shared_ptr<const TRAttributeGroup> TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseList children)
{
    // Wrapping the list in a shared pointer selects the other overload, so both factories build
    // the group in one place.
    return attributeGroupWithLocationAnnotationChildren(
        std::move(location), std::move(annotation), std::make_shared<const TRAttributeUseList>(std::move(children)));
}

std::shared_ptr<const TRAttributeGroup> TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseListPtr children)
{
    return std::make_shared<const TRAttributeGroup>(std::move(location), std::move(annotation), std::move(children));
}

bool TRAttributeGroup::hasEqualFields(const TRXSDAnnotated& other) const
{
    // Compares members in order: the same uses in another order make a different group.
    return TRXSDListsAreEqual(*m_children, *static_cast<const TRAttributeGroup&>(other).m_children);
}

const std::shared_ptr<const TRAttributeGroup>& TRAttributeGroupEmpty()
{
    // Deliberately never freed: conversions on any thread may hold it until the process ends.
    static const auto* const empty = new std::shared_ptr<const TRAttributeGroup>(
        std::make_shared<const TRAttributeGroup>(nullptr, nullptr, nullptr));
    return *empty;
}
