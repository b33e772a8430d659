/*
 * Finds the type for a substitution-group head by folding the types of its members, and answers
 * the derivation questions the fold asks. A query enters through the cache, computes on a miss and
 * comes back through the same cached entry point when a member is itself a head. The derivation
 * tests look at the base in the form the complex type selector would write it, so that selector
 * must have made its choice before the first query. Simple content is tested by definition name
 * first and by built-in type name where the base is one.
 */
#include "Converter/Selection/TRAbstractElementTypeSelector.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Selection/TRBuiltinSimpleTypeHierarchy.h"
#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

TRAbstractElementTypeSelector::TRAbstractElementTypeSelector(TRXSDSchemaPtr schema,
                                                             TRNamespaceManager& namespaceManager,
                                                             TRComplexTypeSelector& complexTypeSelector)
    : m_schema(std::move(schema)),
      m_namespaceManager(namespaceManager),
      m_complexTypeSelector(complexTypeSelector),
      m_URType(TRComplexTypeNotAllowedContent::complexTypeNotAllowedContent())
{}

std::unique_ptr<TRAbstractElementTypeSelector>
TRAbstractElementTypeSelector::abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
    TRXSDSchemaPtr schema, TRNamespaceManager& namespaceManager, TRComplexTypeSelector& complexTypeSelector)
{
    // The constructor is private, so std::make_unique could not call it; the new object goes
    // straight into its owner.
    return std::unique_ptr<TRAbstractElementTypeSelector>(
        new TRAbstractElementTypeSelector(std::move(schema), namespaceManager, complexTypeSelector));
}

// ---- Heads -------------------------------------------------------------------------------

TRComplexTypePtr TRAbstractElementTypeSelector::abstractElementTypeForName(const TRName& name)
{
    // A missing entry means not computed yet, while an entry holding m_URType means computed
    // without a result, so the failed fold is not repeated.
    if (const TRComplexTypePtr* cached = m_abstractElementComplexTypeMap.find(name))
        return *cached == m_URType ? nullptr : *cached;
    // If A has member B and B has member A, computing A asks for B, which asks for A again and
    // gets null here. B then has no type, and so neither has A; the outer calls store both
    // answers.
    if (m_headsInProgress.contains(name))
        return nullptr;  // a head among its own members, at some depth
    // The name must be in the set before the computation starts, because the nested calls made for
    // the members are what test it.
    m_headsInProgress.insert(name);
    TRComplexTypePtr type = computeAbstractElementTypeForName(name);
    m_headsInProgress.remove(name);
    m_abstractElementComplexTypeMap.insertOrAssign(name, type ? type : m_URType);
    return type;
}

TRComplexTypePtr TRAbstractElementTypeSelector::computeAbstractElementTypeForName(const TRName& name)
{
    const std::optional<std::vector<TRName>> members = m_namespaceManager.abstractElementSubstitutionGroupMembers(name);
    // A name that is no head and a head without members are treated alike.
    if (!members || members->empty())
        return nullptr;
    TRComplexTypePtr result;
    for (const TRName& member : *members) {
        const TRComplexTypePtr type = elementTypeForNameNamespaceManager(member, m_namespaceManager);
        // One member without a complex type settles the answer for the head, whatever the other
        // members have.
        if (!type)
            return nullptr;
        // With B and C both extending A, the order A, B, C keeps A throughout, but B, C, A stops
        // at the first pair, because neither B nor C derives from the other.
        result = result ? commonBaseTypeForComplexType1ComplexType2(result, type) : type;
        if (!result)
            return nullptr;
    }
    return result;
}

TRComplexTypePtr TRAbstractElementTypeSelector::elementTypeForNameNamespaceManager(const TRName& name,
                                                                                   TRNamespaceManager& namespaceManager)
{
    // A global declaration takes precedence over a head of the same name; one that is not an
    // element gives null.
    if (const TRStructurePtr global = namespaceManager.globalElementForName(name)) {
        const auto* element = dynamic_cast<const TRElement*>(global.get());
        return element ? element->complexType() : nullptr;
    }
    // Goes through the caching method and not the compute method, since only the former keeps the
    // record of heads in progress that ends a cycle.
    return abstractElementTypeForName(name);
}

TRComplexTypePtr TRAbstractElementTypeSelector::commonBaseTypeForComplexType1ComplexType2(const TRComplexTypePtr& type1,
                                                                                          const TRComplexTypePtr& type2)
{
    // Equality has to be tried first: two equal types with attributes, or with content that is not
    // a named type, would fail both derivation tests below.
    if (TRXSDEqual(type1, type2))
        return type1;
    if (isComplexTypeIsValidlyDerivedFromComplexType(type1, type2))
        return type2;
    if (isComplexTypeIsValidlyDerivedFromComplexType(type2, type1))
        return type1;
    return nullptr;
}

// ---- Complex types -----------------------------------------------------------------------

bool TRAbstractElementTypeSelector::isComplexTypeIsValidlyDerivedFromComplexType(const TRComplexTypePtr& derived,
                                                                                 const TRComplexTypePtr& base)
{
    // Both sides must be of the same kind; a complex and a simple content, or a null type, match
    // neither pair and give false.
    const auto* derivedComplex = dynamic_cast<const TRComplexTypeComplexContent*>(derived.get());
    const auto* baseComplex = dynamic_cast<const TRComplexTypeComplexContent*>(base.get());
    if (derivedComplex && baseComplex)
        return isComplexContentValidlyDerivedFromComplexContent(*derivedComplex, *baseComplex);
    const auto* derivedSimple = dynamic_cast<const TRComplexTypeSimpleContent*>(derived.get());
    const auto* baseSimple = dynamic_cast<const TRComplexTypeSimpleContent*>(base.get());
    if (derivedSimple && baseSimple)
        return isSimpleContentValidlyDerivedFromSimpleContent(*derivedSimple, *baseSimple);
    return false;
}

bool TRAbstractElementTypeSelector::isComplexContentValidlyDerivedFromComplexContent(
    const TRComplexTypeComplexContent& derived, const TRComplexTypeComplexContent& base)
{
    // After the transformation a pure reference to a named type has a base name and nothing else.
    // A remaining particle or attribute would be an addition that the chain of base names cannot
    // account for.
    const auto named = m_complexTypeSelector.transformComplexContent(base);
    if (named->base().isEmpty() || named->particle() || named->mixed()
        || !TRXSDEqual(named->attributeUses(), TRAttributeGroupEmpty()))
        return false;
    TROrderedSet<QString> followed;  // guards the chain against a model that loops
    TRXSDParticlePtr particle = derived.particle();
    // Each round goes one base up. If the derived particle starts with group manager, whose own
    // particle starts with group person, and the wanted base is person, the first round yields
    // manager and the second yields person and returns true. A derived type that refers to person
    // directly succeeds in the first round.
    for (;;) {
        const std::optional<QString> next = m_complexTypeSelector.baseForParticle(particle);
        // The chain fails when it runs out of bases, leaves the chosen complex types or comes back
        // to a name already passed.
        if (!next || !m_complexTypeSelector.isComplexType(*next) || !followed.insert(*next))
            return false;
        if (*next == named->base())
            return true;
        const std::shared_ptr<TRGroupDefinition> group = m_schema->groupForName(*next);
        if (!group)
            return false;
        particle = group->particle();
    }
}

bool TRAbstractElementTypeSelector::isSimpleContentValidlyDerivedFromSimpleContent(
    const TRComplexTypeSimpleContent& derived, const TRComplexTypeSimpleContent& base)
{
    const auto named = m_complexTypeSelector.transformSimpleContent(base);
    if (!TRXSDEqual(named->attributeUses(), TRAttributeGroupEmpty()))
        return false;
    // When the base was turned into a named complex type its simple type is null, so the base name
    // must be examined before the simple type is.
    if (!named->base().isEmpty())
        return isSimpleTypeValidlyDerivedFromTypeName(derived.simpleType(), named->base());
    return isSimpleTypeValidlyDerivedFromSimpleType(derived.simpleType(), named->simpleType());
}

// ---- Simple types ------------------------------------------------------------------------

bool TRAbstractElementTypeSelector::isSimpleTypeValidlyDerivedFromSimpleType(const TRSimpleTypePtr& derived,
                                                                             const TRSimpleTypePtr& base)
{
    if (!base || base->annotation())
        return false;
    if (const auto* ref = dynamic_cast<const TRSimpleTypeRef*>(base.get()))
        return isSimpleTypeValidlyDerivedFromTypeName(derived, ref->name());
    const auto* restriction = dynamic_cast<const TRSimpleTypeRestriction*>(base.get());
    // Facets on the base are not compared with the values of the derived type, so a base that has
    // them cannot be confirmed and falls through to false.
    if (restriction && restriction->facets().empty())
        return isSimpleTypeValidlyDerivedFromBuiltinTypeName(derived, restriction->name());
    return false;
}

bool TRAbstractElementTypeSelector::isSimpleTypeValidlyDerivedFromTypeName(const TRSimpleTypePtr& derived,
                                                                           const QString& typeName)
{
    TROrderedSet<QString> followed;
    TRSimpleTypePtr type = derived;
    // The name is compared before the definition behind it is looked up, so a direct reference to
    // typeName counts as derived. If zip refers to code, a reference to zip passes for code in the
    // second round. The loop also ends at a missing definition, where the type becomes null.
    while (const auto* ref = dynamic_cast<const TRSimpleTypeRef*>(type.get())) {
        if (ref->name() == typeName)
            return true;
        if (!followed.insert(ref->name()))
            return false;
        type = simpleTypeOfDefinition(ref->name());
    }
    return false;
}

bool TRAbstractElementTypeSelector::isSimpleTypeValidlyDerivedFromBuiltinTypeName(const TRSimpleTypePtr& derived,
                                                                                  const QString& builtinName)
{
    // Unlike the test by definition name, the names passed on the way do not matter here; only the
    // restriction at the end of the chain does.
    const TRSimpleTypePtr type = resolveSimpleTypeReferences(derived);
    const auto* restriction = dynamic_cast<const TRSimpleTypeRestriction*>(type.get());
    if (!restriction)
        return false;
    // The table has no cycle: each climb ends at a type without a parent.
    std::optional<QString> name = restriction->name();
    // The starting name is tested too, so a type counts as derived from itself. From byte the
    // climb runs short, int, long, integer, which confirms integer; looking for string it goes on
    // to decimal, finds no parent and ends in false.
    for (; name; name = TRBuiltinSimpleTypeHierarchy::parentTypeForType(*name)) {
        if (*name == builtinName)
            return true;
    }
    return false;
}

TRSimpleTypePtr TRAbstractElementTypeSelector::simpleTypeOfDefinition(const QString& name) const
{
    const std::shared_ptr<TRSimpleTypeDefinition> definition = m_schema->simpleTypeForName(name);
    return definition ? definition->simpleType() : nullptr;
}

TRSimpleTypePtr TRAbstractElementTypeSelector::resolveSimpleTypeReferences(TRSimpleTypePtr type) const
{
    TROrderedSet<QString> followed;
    while (const auto* ref = dynamic_cast<const TRSimpleTypeRef*>(type.get())) {
        if (!followed.insert(ref->name()))
            return nullptr;
        type = simpleTypeOfDefinition(ref->name());
    }
    // A missing definition has made the type null by now, which also ends the loop.
    return type;
}
