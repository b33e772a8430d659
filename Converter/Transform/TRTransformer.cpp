/*
 * The union, all-group and attribute visits first transform their children, then build a simpler
 * node from the results. Attribute merging asks the attribute mapper for the names and wildcard of
 * each use, and TRAttributeTransformer then rewrites the members to fit what was merged. Two kinds
 * of state steer the walk: a flag that visitElement raises and visitAll takes down, and sets of
 * names for the groups under way or done. A name must enter its in-progress set before the
 * definition's content is walked, because that mark is what ends a cycle.
 */
#include "Converter/Transform/TRTransformer.h"

#include "Converter/Base/TREqual.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/Transform/TRAllBodyTransformer.h"
#include "Converter/Transform/TRAttributeMapper.h"
#include "Converter/Transform/TRAttributeTransformer.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <algorithm>

TRTransformer::TRTransformer(TRXSDSchemaPtr schema, TRErrorReporterPtr errorReporter)
    : TRXSDSchemaTransformer(std::move(schema)), m_attributeMapper(std::make_unique<TRAttributeMapper>(*this)),
      m_errorReporter(std::move(errorReporter))
{
}

// Defined here because unique_ptr needs the complete TRAttributeMapper to delete it, and the
// header only declares that class.
TRTransformer::~TRTransformer() = default;

std::unique_ptr<TRTransformer> TRTransformer::transformerWithSchemaErrorReporter(TRXSDSchemaPtr schema,
                                                                                 TRErrorReporterPtr errorReporter)
{
    return std::make_unique<TRTransformer>(std::move(schema), std::move(errorReporter));
}

TRSimpleTypePtr TRTransformer::combineEnumerationAnd(const TRSimpleTypeUnion& simpleTypeUnion,
                                                     const TRSimpleTypeMemberList& members)
{
    if (members.size() < 2)
        return nullptr;
    const auto* first = dynamic_cast<const TRSimpleTypeRestriction*>(members.front().get());
    if (!first)
        return nullptr;
    // Facets are pooled in member order and repeats are kept: {a, b} and {b, c} over one base give
    // a, b, b, c.
    TRFacetList facets;
    for (const TRSimpleTypePtr& member : members) {
        const auto* restriction = dynamic_cast<const TRSimpleTypeRestriction*>(member.get());
        // A restriction without facets takes every value of its base, so pooling it with
        // enumerations would narrow the union; it blocks the merge instead.
        if (!restriction || restriction->name() != first->name() || restriction->facets().empty())
            return nullptr;
        for (const TRFacetPtr& facet : restriction->facets()) {
            // Another facet, such as a pattern, limits only its own member; in a pooled
            // restriction it would limit all values.
            if (facet->name() != "enumeration")
                return nullptr;
            facets.push_back(facet);
        }
    }
    return TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(
        simpleTypeUnion.location(), simpleTypeUnion.annotation(), first->name(), std::move(facets));
}

// A null entry stands for a branch that lacks the name, and `length` must not exceed the vector's
// size. With types {null, T1, T1} and equal defaults the answer is 1; with {T1, T2} it is -1; with
// {T1, untyped without default} it is 1, as the untyped use already takes whatever the others
// take.
int TRTransformer::chooseUseIndexLength(const std::vector<const TRSingleAttributeUse*>& uses, std::size_t length)
{
    const TRSingleAttributeUse* first = nullptr;
    int firstIndex = -1;
    for (std::size_t i = 0; i < length; ++i) {
        const TRSingleAttributeUse* use = uses[i];
        if (use && !use->type() && use->defaultValue().isNull())
            return int(i);
        if (use && !first) {
            first = use;
            firstIndex = int(i);
        }
    }
    // Reached only when no use is both untyped and without default. With no use at all, `first` is
    // null, the loop is skipped and -1 is returned.
    for (std::size_t i = 0; first && i < length; ++i) {
        const TRSingleAttributeUse* use = uses[i];
        if (use && (!TRXSDEqual(use->type(), first->type()) ||
                    !TREqual::objectIsEqualToObject(use->defaultValue(), first->defaultValue())))
            return -1;
    }
    return firstIndex;
}

bool TRTransformer::containsLegalAllGroup(const TRElement& element)
{
    const auto* content = dynamic_cast<const TRComplexTypeComplexContent*>(element.complexType().get());
    const auto* all = content ? dynamic_cast<const TRXSDParticleAll*>(content->particle().get()) : nullptr;
    if (!all)
        return false;
    // An all group without members passes. Each member must be an element, bare or under a repeat
    // of at most one, so bounds of 0..1 pass and 0..2 fail. It must also share the namespace of
    // the element that holds the group.
    for (const TRXSDParticlePtr& member : all->children()) {
        const TRXSDParticle* inner = member.get();
        if (const auto* repeat = dynamic_cast<const TRXSDParticleRepeat*>(inner)) {
            if (repeat->occurs().min() > 1 || repeat->occurs().max() > 1)
                return false;
            // A repeat without a child leaves `inner` null; the cast below then gives null and the
            // group is refused.
            inner = repeat->child().get();
        }
        const auto* memberElement = dynamic_cast<const TRElement*>(inner);
        if (!memberElement || memberElement->name().namespaceURI() != element.name().namespaceURI())
            return false;
    }
    return true;
}

TRAttributeUsePtr TRTransformer::transformedAttributeGroupForName(const QString& name)
{
    const auto definition = schema()->attributeGroupForName(name);
    if (!definition)
        return nullptr;
    // A definition reached again through its own uses answers them as they stand.
    if (m_transformedAttributeGroups.contains(name) || m_attributeGroupsInProgress.contains(name))
        return definition->attributeUses();
    // The mark goes in before the uses are walked and comes out only after the result is stored.
    // The name then moves to the finished set, so later requests get the stored uses without a
    // second pass.
    m_attributeGroupsInProgress.insert(name);
    definition->setAttributeUses(transformAttributeUses(definition->attributeUses()));
    m_attributeGroupsInProgress.remove(name);
    m_transformedAttributeGroups.insert(name);
    return definition->attributeUses();
}

void TRTransformer::visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition)
{
    // A name defined twice: only the definition the map holds is reached by name; the other
    // one's own uses are transformed here.
    if (schema()->attributeGroupForName(definition.name()).get() == &definition)
        definition.setAttributeUses(transformedAttributeGroupForName(definition.name()));
    else
        TRXSDSchemaTransformer::visitAttributeGroupDefinition(definition);
}

TRSimpleTypePtr TRTransformer::visitUnion(const TRSimpleTypeUnion& simpleTypeUnion)
{
    // Members go first so that a nested union already reduced to one restriction can be pooled
    // here too.
    const TRSimpleTypeMemberListPtr members = transformSimpleTypeList(simpleTypeUnion.childrenList());
    if (TRSimpleTypePtr combined = combineEnumerationAnd(simpleTypeUnion, *members))
        return combined;
    return TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(simpleTypeUnion.location(),
                                                                            simpleTypeUnion.annotation(), members);
}

TRXSDParticlePtr TRTransformer::visitElement(const TRElement& element)
{
    // The flag is a message to the next visitAll, which cannot see the element around its group.
    // It is raised before the base class walks the content.
    if (containsLegalAllGroup(element))
        m_preserveAllGroup = true;
    return TRXSDSchemaTransformer::visitElement(element);
}

TRXSDParticlePtr TRTransformer::visitAll(const TRXSDParticleAll& all)
{
    if (m_preserveAllGroup) {
        // Cleared before the members are walked, so that an all group deeper down is not kept on
        // the strength of this one; its own element has to raise the flag again.
        m_preserveAllGroup = false;
        return TRXSDSchemaTransformer::visitAll(all);
    }
    // The members are transformed in the ordinary way first, and the body transformer then works
    // on that result.
    const TRXSDParticleListPtr members = transformParticleList(all.childrenList());
    TRAllBodyTransformer body(schema(), *this);
    const TRXSDParticleListPtr rewritten = body.transformParticleList(members);
    // The repeat built below becomes the outer node and carries the annotation, so the choice gets
    // none. Any order of members is accepted, at the price of also accepting repeated or absent
    // ones.
    const auto choice =
        TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(all.location(), nullptr, rewritten);
    return TRXSDParticleRepeat::particleRepeatWithLocationAnnotationChildOccurs(all.location(), all.annotation(),
                                                                                choice, TROccursZeroOrMore);
}

TRXSDParticlePtr TRTransformer::enterGroup(const QString& name)
{
    const auto definition = schema()->groupForName(name);
    // A null answer leaves no new mark, so a caller may call leaveGroup only after a non-null one.
    // Leaving after null would erase the mark of an outer walk that is still inside the group.
    if (!definition || !definition->particle() || m_groupsInProgress.contains(name))
        return nullptr;
    m_groupsInProgress.insert(name);
    return definition->particle();
}

TRAttributeUsePtr TRTransformer::visitAttributeGroup(const TRAttributeGroup& group)
{
    // `merged` is the union of the wildcards seen so far, and `holder` is the member whose own
    // wildcard equals it, or -1 when none does. `flagged` marks the members that must lose their
    // wildcard because another node now covers it.
    const TRAttributeUseListPtr members = transformAttributeUseList(group.childrenList());
    const std::size_t count = members->size();
    std::vector<bool> flagged(count, false);
    TRWildcardPtr merged;
    int holder = -1;
    bool several = false;
    for (std::size_t i = 0; i < count; ++i) {
        const TRWildcardPtr wildcard = m_attributeMapper->attributeWildcardForAttributeUse((*members)[i]);
        if (!wildcard)
            continue;
        if (!merged) {
            merged = wildcard;
            holder = int(i);
            continue;
        }
        several = true;
        const TRWildcardPtr both = TRWildcard::unionAnd(*merged, *wildcard);
        // Wildcards {x} then {x, y}: the union equals the second, so member 0 is flagged and
        // member 1 becomes the holder. Wildcards {x} then {y}: the union equals neither, so both
        // are flagged and the holder is -1.
        if (both->isEqual(*merged)) {
            flagged[i] = true;
        } else if (both->isEqual(*wildcard)) {
            if (holder >= 0)
                flagged[std::size_t(holder)] = true;
            holder = int(i);
            merged = wildcard;
        } else {
            flagged[i] = true;
            if (holder >= 0)
                flagged[std::size_t(holder)] = true;
            merged = both;
            holder = -1;
        }
    }
    // With at most one wildcard there is nothing to merge. When the transformed list is the very
    // same object as the original, no member changed and the existing group is shared instead of
    // rebuilt.
    if (!several) {
        if (members == group.childrenList())
            return TRXSDShared(group);
        return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(group.location(), group.annotation(),
                                                                              members);
    }
    TRAttributeUseList result;
    for (std::size_t i = 0; i < count; ++i) {
        if (!flagged[i]) {
            result.push_back((*members)[i]);
            continue;
        }
        // Only flagged members are rewritten; the others are passed on as they are, including the
        // one that holds the merged wildcard.
        TRAttributeTransformer withoutWildcard(*this, std::nullopt, std::nullopt, false);
        result.push_back((*members)[i]->accept(withoutWildcard));
    }
    // No member carries the full union, so it is added as a use of its own after the members.
    if (holder < 0)
        result.push_back(TRWildcardAttribute::wildcardAttributeWithLocationAnnotationWildcard(group.location(), nullptr,
                                                                                              merged));
    return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(group.location(), group.annotation(),
                                                                          std::move(result));
}

namespace {

// The merged wildcard of a choice's branches and the branch that holds it (-1: none does).
std::pair<TRWildcardPtr, int> TRMergeChoiceWildcards(TRAttributeMapper& mapper, const TRAttributeUseList& branches)
{
    TRWildcardPtr merged;
    int holder = -1;
    for (std::size_t i = 0; i < branches.size(); ++i) {
        const TRWildcardPtr wildcard = mapper.attributeWildcardForAttributeUse(branches[i]);
        if (!wildcard)
            continue;
        if (!merged) {
            merged = wildcard;
            holder = int(i);
            continue;
        }
        // Nothing is flagged here, since the caller rewrites each branch anyway and keeps the
        // wildcard only in the holder. Branches {x}, {x, y}, {y} end with {x, y} held by branch 1;
        // on equal wildcards the earlier branch stays the holder.
        const TRWildcardPtr both = TRWildcard::unionAnd(*merged, *wildcard);
        if (both->isEqual(*merged))
            continue;
        holder = both->isEqual(*wildcard) ? int(i) : -1;
        merged = both;
    }
    return {merged, holder};
}

} // namespace

TRAttributeUsePtr TRTransformer::visitAttributeUseChoice(const TRAttributeUseChoice& choice)
{
    const TRAttributeUseListPtr branches = transformAttributeUseList(choice.childrenList());
    const std::size_t count = branches->size();
    // Indexed like `branches`. The raw pointers gathered in `uses` below point into these maps, so
    // the infos must live until the names are worked through.
    std::vector<TRAttributeInfoPtr> infos;
    for (const TRAttributeUsePtr& branch : *branches)
        infos.push_back(m_attributeMapper->attributeInfoForAttributeUse(branch));
    const auto [merged, holder] = TRMergeChoiceWildcards(*m_attributeMapper, *branches);

    // A name found in several branches is entered once, so it is decided once.
    TROrderedSet<TRName> names;
    for (const TRAttributeInfoPtr& info : infos) {
        for (const auto& entry : info->map())
            names.insert(entry.first);
    }
    TRAttributeNameSet required;
    std::vector<TRAttributeNameSet> keep(count);
    TRAttributeUseList result;
    for (const TRName& name : names) {
        // The merged wildcard already admits this name, so it enters neither `keep` nor `required`
        // and gets no attribute of its own.
        if (merged && merged->containsName(name))
            continue;
        std::vector<const TRSingleAttributeUse*> uses(count, nullptr);
        std::size_t present = 0;
        bool anyOptional = false;
        int only = -1;
        for (std::size_t i = 0; i < count; ++i) {
            if (const auto* found = infos[i]->map().find(name)) {
                uses[i] = found->get();
                ++present;
                anyOptional = anyOptional || uses[i]->optional();
                only = int(i);
            }
        }
        // The result must accept what each branch accepts: of three branches, a name present in
        // two is optional, and so is one present in all three but optional in one.
        const bool isRequired = present == count && !anyOptional;
        if (isRequired)
            required.insert(name);
        // A name in a single branch stays there without comparison. Otherwise one branch is chosen
        // to keep it, or -1 asks for a merged attribute; either way the name is assigned to one
        // place, as a group may not declare an attribute twice.
        const int kept = present == 1 ? only : chooseUseIndexLength(uses, count);
        if (kept >= 0) {
            keep[std::size_t(kept)].insert(name);
            continue;
        }
        result.push_back(mergedAttribute(choice, name, uses, isRequired));
    }
    // A separate loop, because rewriting a branch needs the complete `keep` and `required` sets,
    // which are settled only after the last name. Branches that end up empty are dropped.
    for (std::size_t i = 0; i < count; ++i) {
        TRAttributeTransformer rewrite(*this, keep[i], required, int(i) == holder);
        TRAttributeUsePtr rewritten = (*branches)[i]->accept(rewrite);
        if (!TRXSDEqual(rewritten, TRAttributeGroupEmpty()))
            result.push_back(std::move(rewritten));
    }
    if (merged && holder < 0)
        result.push_back(TRWildcardAttribute::wildcardAttributeWithLocationAnnotationWildcard(choice.location(),
                                                                                              nullptr, merged));
    return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(choice.location(), choice.annotation(),
                                                                          std::move(result));
}

TRAttributeUsePtr TRTransformer::mergedAttribute(const TRAttributeUseChoice& choice, const TRName& name,
                                                 const std::vector<const TRSingleAttributeUse*>& uses, bool required)
{
    // A branch whose use has no type accepts any text, so the merged attribute has no type; one
    // distinct type is used as it is; a union is made only of two or more.
    TRSimpleTypeMemberList types;
    // One untyped use settles the matter, so the search stops there and the types collected so far
    // are ignored.
    bool untyped = false;
    for (const TRSingleAttributeUse* use : uses) {
        if (!use)
            continue;
        if (!use->type()) {
            untyped = true;
            break;
        }
        const bool seen = std::any_of(types.begin(), types.end(),
                                      [&](const TRSimpleTypePtr& type) { return type->isEqual(*use->type()); });
        if (!seen)
            types.push_back(use->type());
    }
    // Types T1, T2, T1 give a union of T1 and T2. It goes through transformSimpleType because it
    // was built after the members were transformed, and enumerations over one base can then still
    // fold into one.
    TRSimpleTypePtr type;
    if (!untyped && types.size() == 1)
        type = types.front();
    else if (!untyped && !types.empty())
        type = transformSimpleType(
            TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(choice.location(), nullptr, types));
    TRAttributePtr attribute =
        TRAttribute::attributeWithLocationAnnotationNameType(choice.location(), nullptr, name, std::move(type));
    if (required)
        return attribute;
    // The null default means no default value: the branches disagreed, so none of their defaults
    // can speak for all.
    return TROptionalAttribute::optionalAttributeWithLocationAnnotationAttributeDefaultValue(
        choice.location(), nullptr, std::move(attribute), QString());
}
