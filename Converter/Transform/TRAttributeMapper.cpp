/*
 * Works out which attributes and which wildcard an attribute use declares.
 * attributeInfoForAttributeUse answers from the cache or dispatches to a visit method; a group
 * merges its members' infos through that same entry point, and a reference asks the transformer
 * for the definition it names. Nested calls share the cache and the set of references in progress.
 */
#include "Converter/Transform/TRAttributeMapper.h"

#include "Converter/Transform/TRTransformer.h"
#include "Converter/XSD/TRXSDModel.h"

namespace {

const TRAttributeInfoPtr& TRAttributeInfoEmpty()
{
    static const TRAttributeInfoPtr empty = TRAttributeInfo::attributeInfoWithMapWildcard({}, nullptr);
    return empty;
}

} // namespace

TRAttributeInfoPtr TRAttributeMapper::attributeInfoForAttributeUse(const TRAttributeUsePtr& use)
{
    if (!use)
        return TRAttributeInfoEmpty();
    if (const auto found = m_cache.find(use); found != m_cache.end())
        return found->second;
    // The visit can come back to this method for nested uses and add entries, so the insertion
    // below searches again instead of relying on the lookup above.
    TRAttributeInfoPtr info = use->accept(*this);
    // A reference cycle may have entered an equal use meanwhile: that entry stays.
    return m_cache.emplace(use, std::move(info)).first->second;
}

const TRAttributeInfoMap& TRAttributeMapper::attributeMapForAttributeUse(const TRAttributeUsePtr& use)
{
    // The info stays in the cache (or is the shared empty one) for the mapper's life.
    return attributeInfoForAttributeUse(use)->map();
}

TRWildcardPtr TRAttributeMapper::attributeWildcardForAttributeUse(const TRAttributeUsePtr& use)
{
    return attributeInfoForAttributeUse(use)->wildcard();
}

TRAttributeInfoPtr TRAttributeMapper::visitAttribute(const TRAttribute& attribute)
{
    TRAttributeInfoMap map;
    map.insertOrAssign(attribute.name(), TRXSDShared(attribute));
    return TRAttributeInfo::attributeInfoWithMapWildcard(std::move(map), nullptr);
}

TRAttributeInfoPtr TRAttributeMapper::visitOptionalAttribute(const TROptionalAttribute& optionalAttribute)
{
    TRAttributeInfoMap map;
    map.insertOrAssign(optionalAttribute.name(), TRXSDShared(optionalAttribute));
    return TRAttributeInfo::attributeInfoWithMapWildcard(std::move(map), nullptr);
}

TRAttributeInfoPtr TRAttributeMapper::visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute)
{
    return TRAttributeInfo::attributeInfoWithMapWildcard({}, wildcardAttribute.wildcard());
}

TRAttributeInfoPtr TRAttributeMapper::visitAttributeGroup(const TRAttributeGroup& group)
{
    TRAttributeInfoMap map;
    TRWildcardPtr wildcard;
    for (const TRAttributeUsePtr& member : group.children()) {
        const TRAttributeInfoPtr info = attributeInfoForAttributeUse(member);
        // A later member wins on a repeated name: if a required "id" is followed by an optional
        // "id", the map ends up with the optional one.
        for (const auto& [name, use] : info->map())
            map.insertOrAssign(name, use);
        // Wildcards are not combined: the last one found replaces those before it, and a member
        // without one leaves it standing.
        if (info->wildcard())
            wildcard = info->wildcard();
    }
    return TRAttributeInfo::attributeInfoWithMapWildcard(std::move(map), std::move(wildcard));
}

TRAttributeInfoPtr TRAttributeMapper::visitAttributeGroupRef(const TRAttributeGroupRef& groupRef)
{
    // Ends recursion through cycles: if group A refers to B and B refers back to A, the inner A
    // gives the empty info and B adds just its own attributes.
    if (m_refsInProgress.contains(groupRef.name()))
        return TRAttributeInfoEmpty();
    // Entered before the definition is fetched and walked, so that the test above catches a nested
    // reference to the same name.
    m_refsInProgress.insert(groupRef.name());
    const TRAttributeUsePtr uses = m_transformer.transformedAttributeGroupForName(groupRef.name());
    // Not through the cache: the uses may still be on their way to their final form.
    TRAttributeInfoPtr info = uses ? uses->accept(*this) : TRAttributeInfoEmpty();
    m_refsInProgress.remove(groupRef.name());
    return info;
}
