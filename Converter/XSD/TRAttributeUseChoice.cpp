/*
 * Builds choices on the group's storage, child hashing and field comparison, changing only the
 * class seed of the hash.
 */
#include "Converter/XSD/TRAttributeUseChoice.h"

#include "Converter/XSD/TRXSDHash.h"

// Must use the protected group constructor: the public one would seed the hash as a plain group. A
// null list becomes an empty one there.
TRAttributeUseChoice::TRAttributeUseChoice(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                           TRAttributeUseListPtr children)
    : TRAttributeGroup(std::move(location), std::move(annotation), std::move(children),
                       TRXSDClassHash("TRAttributeUseChoice"))
{
}

std::shared_ptr<const TRAttributeUseChoice> TRAttributeUseChoice::attributeUseChoiceWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseList children)
{
    // Moves the members into a new shared list and passes it to the overload below, which shares a
    // list it is given.
    return attributeUseChoiceWithLocationAnnotationChildren(
        std::move(location), std::move(annotation), std::make_shared<const TRAttributeUseList>(std::move(children)));
}

std::shared_ptr<const TRAttributeUseChoice> TRAttributeUseChoice::attributeUseChoiceWithLocationAnnotationChildren(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributeUseListPtr children)
{
    return std::make_shared<const TRAttributeUseChoice>(std::move(location), std::move(annotation),
                                                        std::move(children));
}
