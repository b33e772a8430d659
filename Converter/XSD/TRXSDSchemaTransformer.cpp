/*
 * Rewrites a schema model depth first. The top-level visits push each definition's content through
 * the three null-tolerant helpers, which dispatch by accept to the node visits. A node visit
 * transforms its parts before anything else, compares the resulting pointers with the old ones,
 * and then either shares the node or builds a replacement. Nodes with many children do this
 * through one list routine that copies only on the first difference. A change made deep in a tree
 * therefore travels upward as a chain of new parents until a definition's setter stores it.
 */
#include "Converter/XSD/TRXSDSchemaTransformer.h"

#include "Converter/XSD/TRXSDSchema.h"

namespace {

// The shared rule of the three list operations: nothing is made while every result is the
// member itself; from the first changed result on, a new list collects the results that
// `keep(result, isFirstChange)` admits.
template <typename List, typename Transform, typename Keep>
std::shared_ptr<const List> transformSchemaList(const std::shared_ptr<const List>& list, Transform transform,
                                                Keep keep)
{
    // A null list comes back as itself, so the callers' pointer comparison counts it as unchanged.
    if (!list)
        return list;
    // Doubles as the flag that a change was met: it stays null, and nothing is allocated, as long
    // as results match their members.
    std::shared_ptr<List> changed;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& member = (*list)[i];
        auto result = transform(member);
        // Once a copy exists, unchanged members have to be added too. For [a, b, c] where only b
        // becomes b2, a matches and nothing is made; at index 1 the copy starts as [a] and takes
        // b2; c then arrives through this branch, giving [a, b2, c].
        if (changed) {
            if (keep(result, false))
                changed->push_back(std::move(result));
        } else if (result != member) {
            // The copied range ends before index i, so the changed member is not carried over; at
            // i = 0 the copy starts empty. The copy is made even when `keep` then refuses the
            // result, which is how a pure removal still shows up as a change.
            changed = std::make_shared<List>(list->begin(), list->begin() + std::ptrdiff_t(i));
            if (keep(result, true))
                changed->push_back(std::move(result));
        }
    }
    // Tests whether a copy exists, not whether it has members: when every result was refused, the
    // caller gets a new empty list, not the original.
    if (!changed)
        return list;
    return changed;
}

}  // namespace

void TRXSDSchemaTransformer::transform()
{
    // The schema object stays the same one throughout, so whoever else holds it sees the new
    // content. The pointer is dereferenced untested and must not be null.
    m_schema->accept(*this);
}

TRXSDParticlePtr TRXSDSchemaTransformer::transformParticle(const TRXSDParticlePtr& particle)
{
    // Accept needs an object to dispatch on, hence the test. A null can also come out for a
    // particle that was present, when its visit removes it, so callers have to expect both.
    return particle ? particle->accept(*this) : particle;
}

TRAttributeUsePtr TRXSDSchemaTransformer::transformAttributeUses(const TRAttributeUsePtr& uses)
{
    return uses ? uses->accept(*this) : uses;
}

TRSimpleTypePtr TRXSDSchemaTransformer::transformSimpleType(const TRSimpleTypePtr& type)
{
    return type ? type->accept(*this) : type;
}

TRXSDParticleListPtr TRXSDSchemaTransformer::transformParticleList(const TRXSDParticleListPtr& list)
{
    // The first-change flag is ignored, so nulls are dropped wherever they arise: [a, b, c] with a
    // and c removed becomes [b].
    return transformSchemaList(
        list, [this](const TRXSDParticlePtr& member) { return transformParticle(member); },
        [](const TRXSDParticlePtr& result, bool) { return result != nullptr; });
}

TRAttributeUseListPtr TRXSDSchemaTransformer::transformAttributeUseList(const TRAttributeUseListPtr& list)
{
    return transformSchemaList(
        list, [this](const TRAttributeUsePtr& member) { return transformAttributeUses(member); },
        [](const TRAttributeUsePtr& result, bool isFirstChange) {
            // The short circuit means the comparison runs at most once per list. If all members of
            // [a, b, c] turn into the empty group, the first is left out and the other two stay as
            // empty groups.
            return !isFirstChange || !TRXSDEqual(result, TRAttributeGroupEmpty());
        });
}

TRSimpleTypeMemberListPtr TRXSDSchemaTransformer::transformSimpleTypeList(const TRSimpleTypeMemberListPtr& list)
{
    // Every result is admitted, so the new list has the same length and order as the old one.
    return transformSchemaList(
        list, [this](const TRSimpleTypePtr& member) { return transformSimpleType(member); },
        [](const TRSimpleTypePtr&, bool) { return true; });
}

// ---- Top level ---------------------------------------------------------------------------

void TRXSDSchemaTransformer::visitGroupDefinition(TRGroupDefinition& definition)
{
    // The setter runs even without a change and then stores the same pointer. A removed particle
    // leaves the definition in the schema with a null particle, which is why readers of
    // definitions test for it.
    definition.setParticle(transformParticle(definition.particle()));
}

void TRXSDSchemaTransformer::visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition)
{
    definition.setAttributeUses(transformAttributeUses(definition.attributeUses()));
}

void TRXSDSchemaTransformer::visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition)
{
    definition.setSimpleType(transformSimpleType(definition.simpleType()));
}

void TRXSDSchemaTransformer::visitRootDeclaration(TRRootDeclaration& declaration)
{
    declaration.setParticle(transformParticle(declaration.particle()));
}

void TRXSDSchemaTransformer::visitInclude(TRInclude& include)
{
    // The same transformer goes on into the included schema, so state held by a subclass spans
    // both. Nothing here records which schemas were already entered.
    if (const TRXSDSchemaPtr included = include.includedSchema())
        included->accept(*this);
}

// ---- Particles ---------------------------------------------------------------------------

TRXSDParticlePtr TRXSDSchemaTransformer::visitRepeat(const TRXSDParticleRepeat& repeat)
{
    const TRXSDParticlePtr child = transformParticle(repeat.child());
    if (child == repeat.child())
        return TRXSDShared(repeat);
    // Only the child differs in the new node; the occurrence range, location and annotation are
    // carried over.
    return TRXSDParticleRepeat::particleRepeatWithLocationAnnotationChildOccurs(repeat.location(), repeat.annotation(),
                                                                                child, repeat.occurs());
}

TRXSDParticlePtr TRXSDSchemaTransformer::visitGroupRef(const TRGroupRef& groupRef)
{
    // Hands back the visited object as a shared pointer, so the parent's identity test finds no
    // change.
    return TRXSDShared(groupRef);
}

TRXSDParticlePtr TRXSDSchemaTransformer::visitElement(const TRElement& element)
{
    const TRComplexTypePtr& type = element.complexType();
    // Complex types have no helper of their own, so the null test stands here. Elements nested in
    // the type's content are reached through this call.
    const TRComplexTypePtr transformed = type ? type->accept(*this) : type;
    if (transformed == type)
        return TRXSDShared(element);
    return TRElement::elementWithLocationAnnotationNameComplexType(element.location(), element.annotation(),
                                                                   element.name(), transformed);
}

TRXSDParticlePtr TRXSDSchemaTransformer::visitWildcardElement(const TRWildcardElement& wildcardElement)
{
    return TRXSDShared(wildcardElement);
}

TRXSDParticlePtr TRXSDSchemaTransformer::visitSequence(const TRXSDParticleSequence& sequence)
{
    const TRXSDParticleListPtr children = transformParticleList(sequence.childrenList());
    // Has to come before the size checks: an untouched sequence with one child or none is kept as
    // it is, and collapsing applies only after a change.
    if (children == sequence.childrenList())
        return TRXSDShared(sequence);
    // The list cannot be null here, since a null one would have compared equal above. The null
    // answer makes an enclosing list drop this sequence in turn, so a removal can climb through
    // nested sequences.
    if (children->empty())
        return nullptr;
    // For [a, b, c] with b and c removed the answer is a itself; the sequence's location and
    // annotation go with the wrapper.
    if (children->size() == 1)
        return children->front();
    return TRXSDParticleSequence::particleSequenceWithLocationAnnotationChildren(sequence.location(),
                                                                                 sequence.annotation(), children);
}

TRXSDParticlePtr TRXSDSchemaTransformer::visitChoice(const TRXSDParticleChoice& choice)
{
    const TRXSDParticleListPtr children = transformParticleList(choice.childrenList());
    if (children == choice.childrenList())
        return TRXSDShared(choice);
    // An empty choice is kept on purpose of meaning: in XML Schema it matches nothing, whereas an
    // absent particle matches empty content, so answering null would accept more documents.
    return TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(choice.location(), choice.annotation(),
                                                                             children);
}

TRXSDParticlePtr TRXSDSchemaTransformer::visitAll(const TRXSDParticleAll& all)
{
    const TRXSDParticleListPtr children = transformParticleList(all.childrenList());
    if (children == all.childrenList())
        return TRXSDShared(all);
    return TRXSDParticleAll::particleAllWithLocationAnnotationChildren(all.location(), all.annotation(), children);
}

// ---- Complex types -----------------------------------------------------------------------

TRComplexTypePtr TRXSDSchemaTransformer::visitComplexContent(const TRComplexTypeComplexContent& content)
{
    const TRAttributeUsePtr uses = transformAttributeUses(content.attributeUses());
    const TRXSDParticlePtr particle = transformParticle(content.particle());
    // Both parts are transformed before this test, so a change in one never skips the other. A
    // part that is null before and after counts as equal.
    if (uses == content.attributeUses() && particle == content.particle())
        return TRXSDShared(content);
    return TRComplexTypeComplexContent::complexTypeComplexContentWithAttributeUsesParticleMixed(uses, particle,
                                                                                               content.mixed());
}

TRComplexTypePtr TRXSDSchemaTransformer::visitSimpleContent(const TRComplexTypeSimpleContent& content)
{
    const TRSimpleTypePtr type = transformSimpleType(content.simpleType());
    const TRAttributeUsePtr uses = transformAttributeUses(content.attributeUses());
    if (uses == content.attributeUses() && type == content.simpleType())
        return TRXSDShared(content);
    return TRComplexTypeSimpleContent::complexTypeSimpleContentWithAttributeUsesSimpleType(uses, type);
}

TRComplexTypePtr TRXSDSchemaTransformer::visitNotAllowed(const TRComplexTypeNotAllowedContent& notAllowed)
{
    return TRXSDShared(notAllowed);
}

// ---- Attribute uses ----------------------------------------------------------------------

TRAttributeUsePtr TRXSDSchemaTransformer::visitAttribute(const TRAttribute& attribute)
{
    const TRSimpleTypePtr& type = attribute.type();
    // An attribute may have no type, and then there is nothing to dispatch on.
    if (!type)
        return TRXSDShared(attribute);
    const TRSimpleTypePtr transformed = type->accept(*this);
    if (transformed == type)
        return TRXSDShared(attribute);
    return TRAttribute::attributeWithLocationAnnotationNameType(attribute.location(), attribute.annotation(),
                                                                attribute.name(), transformed);
}

TRAttributeUsePtr TRXSDSchemaTransformer::visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute)
{
    return TRXSDShared(wildcardAttribute);
}

TRAttributeUsePtr TRXSDSchemaTransformer::visitAttributeGroupRef(const TRAttributeGroupRef& groupRef)
{
    return TRXSDShared(groupRef);
}

TRAttributeUsePtr TRXSDSchemaTransformer::visitOptionalAttribute(const TROptionalAttribute& optionalAttribute)
{
    const TRAttributeUsePtr transformed = transformAttributeUses(optionalAttribute.attribute());
    if (transformed == optionalAttribute.attribute())
        return TRXSDShared(optionalAttribute);
    auto attribute = std::dynamic_pointer_cast<const TRAttribute>(transformed);
    // The factory needs an attribute, while an override may answer another kind of use, such as an
    // empty group. The default value is dropped together with the wrapper in that case.
    if (!attribute)
        return transformed;
    return TROptionalAttribute::optionalAttributeWithLocationAnnotationAttributeDefaultValue(
        optionalAttribute.location(), optionalAttribute.annotation(), attribute, optionalAttribute.defaultValue());
}

TRAttributeUsePtr TRXSDSchemaTransformer::visitAttributeGroup(const TRAttributeGroup& group)
{
    const TRAttributeUseListPtr children = transformAttributeUseList(group.childrenList());
    if (children == group.childrenList())
        return TRXSDShared(group);
    return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(group.location(), group.annotation(),
                                                                          children);
}

TRAttributeUsePtr TRXSDSchemaTransformer::visitAttributeUseChoice(const TRAttributeUseChoice& choice)
{
    const TRAttributeUseListPtr children = transformAttributeUseList(choice.childrenList());
    if (children == choice.childrenList())
        return TRXSDShared(choice);
    // The choice is rebuilt as a choice, not as a plain attribute group, so later visitors still
    // reach visitAttributeUseChoice for it.
    return TRAttributeUseChoice::attributeUseChoiceWithLocationAnnotationChildren(choice.location(),
                                                                                  choice.annotation(), children);
}

// ---- Simple types ------------------------------------------------------------------------

TRSimpleTypePtr TRXSDSchemaTransformer::visitRestriction(const TRSimpleTypeRestriction& restriction)
{
    return TRXSDShared(restriction);
}

TRSimpleTypePtr TRXSDSchemaTransformer::visitUnion(const TRSimpleTypeUnion& simpleTypeUnion)
{
    const TRSimpleTypeMemberListPtr children = transformSimpleTypeList(simpleTypeUnion.childrenList());
    if (children == simpleTypeUnion.childrenList())
        return TRXSDShared(simpleTypeUnion);
    return TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(simpleTypeUnion.location(),
                                                                            simpleTypeUnion.annotation(), children);
}

TRSimpleTypePtr TRXSDSchemaTransformer::visitList(const TRSimpleTypeList& list)
{
    // Item types can themselves be unions or lists, so this recurses; the occurrence range is
    // never altered here.
    const TRSimpleTypePtr item = transformSimpleType(list.itemType());
    if (item == list.itemType())
        return TRXSDShared(list);
    return TRSimpleTypeList::simpleTypeListWithLocationAnnotationItemTypeOccurs(list.location(), list.annotation(),
                                                                               item, list.occurs());
}

TRSimpleTypePtr TRXSDSchemaTransformer::visitRef(const TRSimpleTypeRef& ref)
{
    // The named definition is a top-level item and gets transformed there, so following the name
    // would do that work again.
    return TRXSDShared(ref);
}
