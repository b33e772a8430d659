// The type an abstract substitution-group head is written with: one that every member's type
// is validly derived from.
//
// The members' types are folded pairwise in member order: the running type is kept when the
// next type derives from it, replaced when it derives from the next, and the fold ends with
// no type at the first pair where neither derives from the other (so the order matters).
// A member that is itself a head contributes that head's type. Complex content derives from
// a named complex type when the chain of bases of its particle, followed through the named
// complex types, reaches it; simple content derives through references to simple type
// definitions and the built-in type hierarchy. Attributes and mixed flags are not compared.
//
// Membership and simple type definitions that form a cycle answer "no common type" for the
// heads and tests on the cycle, instead of recursing without end.
//
// Lifetime: one conversion's output stage. Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QString>

#include <memory>

class TRNamespaceManager;
class TRComplexTypeSelector;

class TRAbstractElementTypeSelector {
public:
    // The selector keeps references to both deciders; they outlive it (one output stage).
    static std::unique_ptr<TRAbstractElementTypeSelector>
    abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
        TRXSDSchemaPtr schema, TRNamespaceManager& namespaceManager, TRComplexTypeSelector& complexTypeSelector);

    // The head's type, cached; null when the members have no common type.
    TRComplexTypePtr abstractElementTypeForName(const TRName& name);

    // Uncached; null for no members, a member without a type, or no common type.
    TRComplexTypePtr computeAbstractElementTypeForName(const TRName& name);
    // A member's type: its global declaration's, or, for a member that is itself a head, the
    // head's type.
    TRComplexTypePtr elementTypeForNameNamespaceManager(const TRName& name, TRNamespaceManager& namespaceManager);
    // The one of the two that the other is validly derived from (the first when they are
    // equal); null when neither is.
    TRComplexTypePtr commonBaseTypeForComplexType1ComplexType2(const TRComplexTypePtr& type1,
                                                               const TRComplexTypePtr& type2);

    bool isComplexTypeIsValidlyDerivedFromComplexType(const TRComplexTypePtr& derived, const TRComplexTypePtr& base);
    // True only when `base` is exactly a reference to a named complex type that the chain of
    // bases of `derived` reaches.
    bool isComplexContentValidlyDerivedFromComplexContent(const TRComplexTypeComplexContent& derived,
                                                          const TRComplexTypeComplexContent& base);
    // False when `base` has attributes.
    bool isSimpleContentValidlyDerivedFromSimpleContent(const TRComplexTypeSimpleContent& derived,
                                                        const TRComplexTypeSimpleContent& base);
    // `base` qualifies only without annotation, as a reference or a built-in type without facets.
    bool isSimpleTypeValidlyDerivedFromSimpleType(const TRSimpleTypePtr& derived, const TRSimpleTypePtr& base);
    // Through the chain of references from `derived` to the simple type definition `typeName`.
    bool isSimpleTypeValidlyDerivedFromTypeName(const TRSimpleTypePtr& derived, const QString& typeName);
    // Through references, then up the built-in hierarchy; `derived`'s own facets do not matter.
    bool isSimpleTypeValidlyDerivedFromBuiltinTypeName(const TRSimpleTypePtr& derived, const QString& builtinName);

private:
    TRAbstractElementTypeSelector(TRXSDSchemaPtr schema, TRNamespaceManager& namespaceManager,
                                  TRComplexTypeSelector& complexTypeSelector);

    // The simple type of the definition `name` refers to; null without a definition.
    TRSimpleTypePtr simpleTypeOfDefinition(const QString& name) const;
    // Follows references to definitions; null when one is missing or the chain loops.
    TRSimpleTypePtr resolveSimpleTypeReferences(TRSimpleTypePtr type) const;

    TRXSDSchemaPtr m_schema;
    TRNamespaceManager& m_namespaceManager;  // not owned; outlives this selector
    TRComplexTypeSelector& m_complexTypeSelector;  // not owned; outlives this selector
    TROrderedMap<TRName, TRComplexTypePtr> m_abstractElementComplexTypeMap;
    // Stored for a head whose members have no common type; compared by identity.
    TRComplexTypePtr m_URType;
    // Heads whose type is being computed: met again, they end the computation (a cycle).
    TROrderedSet<TRName> m_headsInProgress;
};
