/*
 * Decides which group and simple type definitions become named complex types, and rewrites content
 * as extensions of them. The factory first walks the schema, recording for each referenced name
 * who refers to it and whether the position allows a type. It then repeats passes over those
 * records until no further name can be chosen, groups before simple types. During the walk, two
 * depth counters and the current parent element or definition describe the position of a
 * reference. The queries and transformations rely on the finished choice.
 */
#include "Converter/Selection/TRComplexTypeSelector.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Selection/TRBaseFinder.h"
#include "Converter/Selection/TRComplexTypeSelectorSchemaTransformer.h"
#include "Converter/Selection/TRNamedComplexType.h"
#include "Converter/Selection/TRRefs.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

namespace {

// Raises a depth counter for the lifetime of the object.
class SelectorDepthRaise {
public:
    // Tying the counter to a scope keeps it balanced on each way out of a visit method, including
    // an early return.
    explicit SelectorDepthRaise(qint64& counter) : m_counter(counter) { ++m_counter; }
    ~SelectorDepthRaise() { --m_counter; }
    // A copy would lower the counter a second time for a single raise.
    SelectorDepthRaise(const SelectorDepthRaise&) = delete;
    SelectorDepthRaise& operator=(const SelectorDepthRaise&) = delete;

private:
    qint64& m_counter;
};

}  // namespace

TRComplexTypeSelector::TRComplexTypeSelector(TRXSDSchemaPtr schema)
{
    // The finder is built while the schema parameter still holds its pointer, which the next line
    // moves away. It only stores the reference to this selector, so passing the half-built object
    // is harmless to it.
    m_baseFinder = TRBaseFinder::baseFinderWithSchemaComplexTypeSelector(schema, *this);
    m_schema = std::move(schema);
    m_transformer =
        TRComplexTypeSelectorSchemaTransformer::complexTypeSelectorSchemaTransformerWithSchemaComplexTypeSelector(
            m_schema, *this);
}

TRComplexTypeSelector::~TRComplexTypeSelector() = default;

std::unique_ptr<TRComplexTypeSelector> TRComplexTypeSelector::complexTypeSelectorWithSchema(TRXSDSchemaPtr schema)
{
    std::unique_ptr<TRComplexTypeSelector> selector(new TRComplexTypeSelector(std::move(schema)));
    // The survey has to cover the whole schema before anything is chosen, because a single
    // unsuitable reference found late rules a name out.
    selector->m_schema->accept(*selector);
    // Groups go first, so a group wins a name that it shares with a simple type: the second call
    // finds the name already taken.
    selector->chooseComplexTypesForMap(selector->m_groupMap, false);
    selector->chooseComplexTypesForMap(selector->m_simpleTypeMap, true);
    return selector;
}

// ---- Queries -----------------------------------------------------------------------------

const TROrderedMap<QString, std::shared_ptr<TRNamedComplexType>>& TRComplexTypeSelector::complexTypeMap() const
{
    return m_complexTypeMap;
}

bool TRComplexTypeSelector::isComplexType(const QString& name) const
{
    return m_complexTypeMap.contains(name);
}

bool TRComplexTypeSelector::isComplexTypeForGroup(const QString& name) const
{
    // Both kinds share m_complexTypeMap, so a name chosen for a simple type must be excluded here.
    return isComplexType(name) && !m_simpleTypeNamesChosen.contains(name);
}

bool TRComplexTypeSelector::isComplexTypeForSimpleType(const QString& name) const
{
    return m_simpleTypeNamesChosen.contains(name);
}

std::optional<QString> TRComplexTypeSelector::baseForParticle(const TRXSDParticlePtr& particle)
{
    return m_baseFinder->baseForParticle(particle);
}

TRXSDParticlePtr TRComplexTypeSelector::transformParticle(const TRXSDParticlePtr& particle)
{
    return m_transformer->transformParticle(particle);
}

TRAttributeUsePtr TRComplexTypeSelector::transformAttributeUses(const TRAttributeUsePtr& attributeUses)
{
    return m_transformer->transformAttributeUses(attributeUses);
}

std::shared_ptr<const TRComplexTypeComplexContentExtension>
TRComplexTypeSelector::transformComplexContent(const TRComplexTypeComplexContent& content)
{
    const std::optional<QString> base = baseForParticle(content.particle());
    // Without a base the content is carried over as it is, particle, attributes and mixed flag
    // together.
    if (!base)
        return TRComplexTypeComplexContentExtension::complexTypeComplexContentExtensionWithComplexTypeComplexContent(
            content);
    const TRXSDParticlePtr particle = transformParticle(content.particle());
    const TRAttributeUsePtr uses = transformAttributeUses(content.attributeUses());
    // An extension that adds no particle takes its content type from the base.
    const bool mixed = particle ? content.mixed() : false;
    return TRComplexTypeComplexContentExtension::complexTypeComplexContentExtensionWithAttributeUsesParticleMixedBase(
        uses, particle, mixed, *base);
}

std::shared_ptr<const TRComplexTypeSimpleContentExtension>
TRComplexTypeSelector::transformSimpleContent(const TRComplexTypeSimpleContent& content)
{
    // Only a direct reference can become a base; a null simple type fails the cast and takes the
    // plain form as well.
    const auto* ref = dynamic_cast<const TRSimpleTypeRef*>(content.simpleType().get());
    if (!ref || !isComplexTypeForSimpleType(ref->name()))
        return TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithComplexTypeSimpleContent(
            content);
    // The base name replaces the simple type, hence the null argument.
    return TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithAttributeUsesSimpleTypeBase(
        transformAttributeUses(content.attributeUses()), nullptr, ref->name());
}

TRComplexTypePtr TRComplexTypeSelector::createComplexTypeForGroupNamespaceManager(const QString& groupName,
                                                                                  TRNamespaceManager& namespaceManager)
{
    const std::shared_ptr<TRGroupDefinition> group = m_schema->groupForName(groupName);
    if (!isComplexTypeForGroup(groupName) || !group)
        return nullptr;
    // An attribute group of the same name had to be referenced from the same places as the group
    // before the name was chosen, so its attributes can become part of the type.
    const std::shared_ptr<TRAttributeGroupDefinition> attributeGroup = m_schema->attributeGroupForName(groupName);
    const TRAttributeUsePtr uses = attributeGroup ? attributeGroup->attributeUses() : TRAttributeGroupEmpty();
    // The lookup cannot fail here, since isComplexTypeForGroup has confirmed that the name is in
    // the map.
    const bool mixed = (*m_complexTypeMap.find(groupName))->mixed();
    if (namespaceManager.abstractElementNameForGroupDefinition(*group)) {
        // The group is written as an abstract head element; the type's content refers back
        // to the group, which the particle writer writes as a reference to the head.
        const TRSourceLocationPtr location = group->particle() ? group->particle()->location() : nullptr;
        // Built directly and with no base: transformComplexContent would recognise the reference
        // to this chosen group as a base and make the type extend itself.
        return TRComplexTypeComplexContentExtension::
            complexTypeComplexContentExtensionWithAttributeUsesParticleMixedBase(
                uses, TRGroupRef::groupRefWithLocationAnnotationName(location, nullptr, groupName), mixed, QString());
    }
    const auto content = TRComplexTypeComplexContent::complexTypeComplexContentWithAttributeUsesParticleMixed(
        uses, group->particle(), mixed);
    // A group whose particle begins with another chosen group becomes an extension of that group's
    // type.
    return transformComplexContent(*content);
}

TRComplexTypePtr TRComplexTypeSelector::createComplexTypeForSimpleType(const QString& simpleTypeName)
{
    const std::shared_ptr<TRSimpleTypeDefinition> simpleType = m_schema->simpleTypeForName(simpleTypeName);
    if (!isComplexTypeForSimpleType(simpleTypeName) || !simpleType)
        return nullptr;
    // As with groups, the attribute group of the same name supplies the attributes, or an empty
    // set when there is none.
    const std::shared_ptr<TRAttributeGroupDefinition> attributeGroup = m_schema->attributeGroupForName(simpleTypeName);
    const auto content = TRComplexTypeSimpleContent::complexTypeSimpleContentWithAttributeUsesSimpleType(
        attributeGroup ? attributeGroup->attributeUses() : TRAttributeGroupEmpty(), simpleType->simpleType());
    return transformSimpleContent(*content);
}

// ---- Choice ------------------------------------------------------------------------------

void TRComplexTypeSelector::chooseComplexTypesForMap(const RefsMap& map, bool simpleTypes)
{
    // Passes repeat because a definition can qualify only after the definitions that refer to it.
    // If an element refers to group a, a consists of a reference to b, and b comes first in the
    // map, pass one chooses a, pass two chooses b and pass three finds nothing. Each further pass
    // needs a new name, so the loop ends. Two definitions that refer to each other as types are
    // never chosen, as each waits for the other.
    bool chosen = true;
    while (chosen) {
        chosen = false;
        for (const auto& [name, refs] : map) {
            // Null when no reference to an attribute group of this name was recorded.
            const std::shared_ptr<TRRefs> attributeGroupRefs = m_attributeGroupMap.value(name);
            if (!createComplexTypeWithNameChildRefsAttributeGroupRefs(name, *refs, attributeGroupRefs.get()))
                continue;
            if (simpleTypes)
                m_simpleTypeNamesChosen.insert(name);
            chosen = true;
        }
    }
}

bool TRComplexTypeSelector::createComplexTypeWithNameChildRefsAttributeGroupRefs(const QString& name,
                                                                                 const TRRefs& childRefs,
                                                                                 const TRRefs* attributeGroupRefs)
{
    // Refusing a name already chosen is what lets the passes come to an end. A single reference
    // from a position where no type can stand rules the name out for good.
    if (m_complexTypeMap.contains(name) || childRefs.nonTypeReference())
        return false;
    // With an attribute group, both must be used from the same places, or some user would gain or
    // lose attributes; desirability is then not asked for. Without one, at least one desirable
    // reference is needed.
    if (attributeGroupRefs ? !attributeGroupRefs->hasSameReferencesAs(childRefs) : !childRefs.desirable())
        return false;
    // No common flag may only mean that a referring definition has not been chosen yet, so a later
    // pass can still succeed.
    const std::optional<bool> mixed = commonMixedFlagForRefs(childRefs);
    if (!mixed)
        return false;
    m_complexTypeMap.insertOrAssign(name, TRNamedComplexType::namedComplexTypeWithMixed(*mixed));
    return true;
}

std::optional<bool> TRComplexTypeSelector::commonMixedFlagForRefs(const TRRefs& refs) const
{
    bool mixed = false;
    bool seen = false;
    const auto take = [&](bool flag) {
        // The first flag is accepted whatever it is, and later ones must equal it: true followed
        // by false is refused.
        if (flag != mixed && seen)
            return false;
        mixed = flag;
        seen = true;
        return true;
    };
    for (const std::shared_ptr<const TRElement>& element : refs.referencingElements()) {
        // An element without a complex type counts as not mixed.
        if (!take(element->complexType() && element->complexType()->mixed()))
            return std::nullopt;
    }
    for (const QString& definition : refs.referencingDefinitions()) {
        // A referring definition must itself be chosen already, because its recorded flag is what
        // gets compared.
        const std::shared_ptr<TRNamedComplexType>* record = m_complexTypeMap.find(definition);
        if (!record || !take((*record)->mixed()))
            return std::nullopt;
    }
    // With no recorded referrer the answer is false and not none, so a name referred to only from
    // a root is not turned down at this step.
    return mixed;
}

// ---- Survey ------------------------------------------------------------------------------

std::shared_ptr<TRRefs> TRComplexTypeSelector::lookupRefsWithNameIn(const QString& name, RefsMap& map)
{
    // Indexing adds an empty slot for a new name. Filling it at once keeps null records out of the
    // maps, which chooseComplexTypesForMap dereferences without a test.
    std::shared_ptr<TRRefs>& refs = map[name];
    if (!refs)
        refs = TRRefs::refs();
    return refs;
}

void TRComplexTypeSelector::noteRefWithNameIn(const QString& name, RefsMap& map)
{
    const std::shared_ptr<TRRefs> refs = lookupRefsWithNameIn(name, map);
    // The order of the tests matters. An unsuitable position outweighs the referrer, which is then
    // not recorded. The element comes before the definition because the definition's name stays
    // set while the walk is inside one of its elements.
    if (m_nonTypeReference > 0)
        refs->setNonTypeReference(true);
    else if (m_parentElement)
        refs->referencingElements().insert(m_parentElement);
    else if (!m_parentDefinition.isNull())
        refs->referencingDefinitions().insert(m_parentDefinition);
    // The mark is only ever set in this method, so one desirable reference is enough however many
    // undesirable ones there are.
    if (m_undesirable == 0)
        refs->setDesirable(true);
}

void TRComplexTypeSelector::visitGroupDefinition(TRGroupDefinition& definition)
{
    m_parentDefinition = definition.name();
    TRXSDSchemaWalker::visitGroupDefinition(definition);
    // Back to a null string, which noteRefWithNameIn reads as being outside a definition.
    m_parentDefinition = QString();
}

void TRComplexTypeSelector::visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition)
{
    m_parentDefinition = definition.name();
    TRXSDSchemaWalker::visitSimpleTypeDefinition(definition);
    m_parentDefinition = QString();
}

void TRComplexTypeSelector::visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition)
{
    // Attribute group references are recorded under the enclosing definition's name, just like
    // those in group x, so that group x and attribute group x can count as the same referrer.
    m_parentDefinition = definition.name();
    TRXSDSchemaWalker::visitAttributeGroupDefinition(definition);
    m_parentDefinition = QString();
}

void TRComplexTypeSelector::visitRootDeclaration(TRRootDeclaration& declaration)
{
    // A reference standing directly in a root is no reason to create a type, but one inside an
    // element of the root is, since visitElement starts again from 0.
    const SelectorDepthRaise raise(m_undesirable);
    TRXSDSchemaWalker::visitRootDeclaration(declaration);
}

TRVoidValue TRComplexTypeSelector::visitElement(const TRElement& element)
{
    // An element's content is judged on its own: both counters start again at 0 inside it.
    std::shared_ptr<const TRElement> savedElement = std::exchange(m_parentElement, TRXSDShared(element));
    // Saved and not just cleared, because elements nest. In a sequence of group a, element e and
    // group c, the content of e is judged from 0, yet c must again be seen at the raised depth.
    const qint64 savedNonTypeReference = std::exchange(m_nonTypeReference, 0);
    const qint64 savedUndesirable = std::exchange(m_undesirable, 0);
    TRXSDSchemaWalker::visitElement(element);
    m_undesirable = savedUndesirable;
    m_nonTypeReference = savedNonTypeReference;
    m_parentElement = std::move(savedElement);
    return TRVoidValueSingleton;
}

TRVoidValue TRComplexTypeSelector::visitSequence(const TRXSDParticleSequence& sequence)
{
    const TRXSDParticleList& children = sequence.children();
    if (children.empty())
        return TRVoidValueSingleton;
    {
        // Only the first child can serve as a base, in line with TRBaseFinder::visitSequence. For
        // a sequence of groups a and b, a gets its referrer recorded but is not marked desirable,
        // and b is ruled out. The inner block ends this raise before the remaining children are
        // visited.
        const SelectorDepthRaise raise(m_undesirable);
        children.front()->accept(*this);
    }
    const SelectorDepthRaise raise(m_nonTypeReference);
    for (std::size_t i = 1; i < children.size(); ++i)
        children[i]->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRComplexTypeSelector::visitChoice(const TRXSDParticleChoice& choice)
{
    // A group inside a choice cannot be extended, so references here rule their names out; an all
    // group and a repeat are handled in the same way.
    const SelectorDepthRaise raise(m_nonTypeReference);
    return TRXSDSchemaWalker::visitChoice(choice);
}

TRVoidValue TRComplexTypeSelector::visitAll(const TRXSDParticleAll& all)
{
    const SelectorDepthRaise raise(m_nonTypeReference);
    return TRXSDSchemaWalker::visitAll(all);
}

TRVoidValue TRComplexTypeSelector::visitRepeat(const TRXSDParticleRepeat& repeat)
{
    const SelectorDepthRaise raise(m_nonTypeReference);
    return TRXSDSchemaWalker::visitRepeat(repeat);
}

TRVoidValue TRComplexTypeSelector::visitUnion(const TRSimpleTypeUnion& simpleTypeUnion)
{
    // Union members, like the item type of a list, must be simple types, so a complex type could
    // not take their place.
    const SelectorDepthRaise raise(m_nonTypeReference);
    return TRXSDSchemaWalker::visitUnion(simpleTypeUnion);
}

TRVoidValue TRComplexTypeSelector::visitList(const TRSimpleTypeList& list)
{
    const SelectorDepthRaise raise(m_nonTypeReference);
    return TRXSDSchemaWalker::visitList(list);
}

TRVoidValue TRComplexTypeSelector::visitAttribute(const TRAttribute& attribute)
{
    if (!attribute.type())
        return TRVoidValueSingleton;
    // An attribute's type must be a simple type, so a definition used here cannot be turned into a
    // complex type.
    const SelectorDepthRaise raise(m_nonTypeReference);
    return TRXSDSchemaWalker::visitAttribute(attribute);
}

TRVoidValue TRComplexTypeSelector::visitGroupRef(const TRGroupRef& groupRef)
{
    // The reference is noted and not followed; the content of the group is surveyed where its
    // definition is visited.
    noteRefWithNameIn(groupRef.name(), m_groupMap);
    return TRVoidValueSingleton;
}

TRVoidValue TRComplexTypeSelector::visitAttributeGroupRef(const TRAttributeGroupRef& groupRef)
{
    noteRefWithNameIn(groupRef.name(), m_attributeGroupMap);
    return TRVoidValueSingleton;
}

TRVoidValue TRComplexTypeSelector::visitRef(const TRSimpleTypeRef& ref)
{
    // A reference to a simple type never counts as desirable, so a simple type is chosen only when
    // an attribute group of the same name is referenced from the same places.
    const SelectorDepthRaise raise(m_undesirable);
    noteRefWithNameIn(ref.name(), m_simpleTypeMap);
    return TRVoidValueSingleton;
}
