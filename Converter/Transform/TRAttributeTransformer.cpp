/*
 * Narrows an attribute use while rewriting as little as possible. The visits for single uses
 * decide what is kept, wrapped as optional or emptied, and the group visit reassembles the
 * results. A reference survives if the mapper shows that its definition already meets the limits;
 * otherwise the rewritten definition takes its place.
 */
#include "Converter/Transform/TRAttributeTransformer.h"

#include "Converter/Transform/TRAttributeMapper.h"
#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRXSDModel.h"

TRAttributeUsePtr TRAttributeTransformer::visitAttribute(const TRAttribute& attribute)
{
    if (!retains(attribute.name()))
        return TRAttributeGroupEmpty();
    // With required names {a}, a retained "a" stays as it is, while a retained "b" is wrapped as
    // optional with a null default value.
    if (!m_requiredNames || m_requiredNames->contains(attribute.name()))
        return TRXSDShared(attribute);
    return TROptionalAttribute::optionalAttributeWithLocationAnnotationAttributeDefaultValue(
        attribute.location(), nullptr, TRXSDShared(attribute), QString());
}

TRAttributeUsePtr TRAttributeTransformer::visitOptionalAttribute(const TROptionalAttribute& optionalAttribute)
{
    if (!retains(optionalAttribute.name()))
        return TRAttributeGroupEmpty();
    return TRXSDShared(optionalAttribute);
}

TRAttributeUsePtr TRAttributeTransformer::visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute)
{
    if (!m_retainWildcard)
        return TRAttributeGroupEmpty();
    return TRXSDShared(wildcardAttribute);
}

bool TRAttributeTransformer::isOK(const TRAttributeInfoMap& map) const
{
    for (const auto& [name, use] : map) {
        if (!retains(name))
            return false;
        // An attribute that is already optional passes even if its name is not required, because
        // visitOptionalAttribute would leave it alone.
        if (m_requiredNames && !use->optional() && !m_requiredNames->contains(name))
            return false;
    }
    return true;
}

TRAttributeUsePtr TRAttributeTransformer::visitAttributeGroupRef(const TRAttributeGroupRef& groupRef)
{
    const TRAttributeUsePtr uses = m_transformer.transformedAttributeGroupForName(groupRef.name());
    // A name whose definition is being rewritten further up stays a reference, which ends the
    // recursion for a group that refers to itself.
    if (!uses || m_refsInProgress.contains(groupRef.name()))
        return TRXSDShared(groupRef);
    TRAttributeMapper& mapper = m_transformer.attributeMapper();
    // A wildcard in the definition forces a rewrite only when wildcards are to be dropped.
    if (isOK(mapper.attributeMapForAttributeUse(uses)) &&
        (m_retainWildcard || !mapper.attributeWildcardForAttributeUse(uses)))
        return TRXSDShared(groupRef);
    m_refsInProgress.insert(groupRef.name());
    TRAttributeUsePtr rewritten = uses->accept(*this);
    m_refsInProgress.remove(groupRef.name());
    return rewritten;
}

TRAttributeUsePtr TRAttributeTransformer::visitAttributeGroup(const TRAttributeGroup& group)
{
    TRAttributeUseList members;
    bool changed = false;
    for (const TRAttributeUsePtr& member : group.children()) {
        TRAttributeUsePtr rewritten = member->accept(*this);
        // Compares pointers, not values. The flag is updated before the test below so that the
        // member just removed is itself skipped: of "x" and "y" with only "y" retained, "y"
        // remains.
        changed = changed || rewritten != member;
        if (changed && TRXSDEqual(rewritten, TRAttributeGroupEmpty()))
            continue;
        members.push_back(std::move(rewritten));
    }
    // Handing back the group itself lets an enclosing group see this member as unchanged too.
    if (!changed)
        return TRXSDShared(group);
    return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(group.location(), group.annotation(),
                                                                          std::move(members));
}
