// Decides, once per conversion, which group and simple-type definitions are written as named
// complex types, and rewrites the content of the types that use them as extensions.
//
// A name is chosen when every reference to it can be read as "the element has this type,
// possibly extended": the survey records, per group, attribute group and simple type name,
// which elements and definitions reference it in a type position (the content itself, or the
// first child of a sequence, followed down) and whether any reference stands where only a
// group or simple type can stand (later children of a sequence, choices, alls, repeats,
// attributes, unions, lists). A group or simple type is chosen together with the attribute
// group of the same name when both are referenced by exactly the same elements and
// definitions; without such an attribute group, a group needs one reference worth a named
// type (not in a root declaration outside any element, not under a sequence's first child).
// Elements and definitions that reference a chosen name must agree on the mixed flag.
//
// A name is chosen at most once, for the group or for the simple type of that name, and the
// questions about one kind answer only for names chosen for that kind.
//
// Survey and choice run in the maker; afterwards the selector does not change, so the
// writers may ask in any order. Every query builds new content objects.
// Lifetime: one conversion's output stage; the model outlives it. Threads: one conversion,
// one thread.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/XSD/TRXSDForward.h"
#include "Converter/XSD/TRXSDSchemaWalker.h"

#include <QString>

#include <memory>
#include <optional>

class TRNamespaceManager;
class TRRefs;
class TRNamedComplexType;
class TRBaseFinder;
class TRComplexTypeSelectorSchemaTransformer;

class TRComplexTypeSelector : public TRXSDSchemaWalker {
public:
    using RefsMap = TROrderedMap<QString, std::shared_ptr<TRRefs>>;

    // Survey and choice are complete when this returns.
    static std::unique_ptr<TRComplexTypeSelector> complexTypeSelectorWithSchema(TRXSDSchemaPtr schema);
    ~TRComplexTypeSelector() override;

    // The complex type to write under the group's name; null when the name was not chosen.
    TRComplexTypePtr createComplexTypeForGroupNamespaceManager(const QString& groupName,
                                                               TRNamespaceManager& namespaceManager);
    // The same for a simple type definition.
    TRComplexTypePtr createComplexTypeForSimpleType(const QString& simpleTypeName);
    bool isComplexType(const QString& name) const;
    // Chosen for the group, or for the simple type, of that name.
    bool isComplexTypeForGroup(const QString& name) const;
    bool isComplexTypeForSimpleType(const QString& name) const;

    std::shared_ptr<const TRComplexTypeComplexContentExtension>
    transformComplexContent(const TRComplexTypeComplexContent& content);
    std::shared_ptr<const TRComplexTypeSimpleContentExtension>
    transformSimpleContent(const TRComplexTypeSimpleContent& content);
    // Name of the chosen group the particle extends; none for a null particle or no base.
    std::optional<QString> baseForParticle(const TRXSDParticlePtr& particle);
    // The particle without the references to chosen groups (may become null).
    TRXSDParticlePtr transformParticle(const TRXSDParticlePtr& particle);
    // References to chosen names replaced by the empty attribute group.
    TRAttributeUsePtr transformAttributeUses(const TRAttributeUsePtr& attributeUses);

    const TROrderedMap<QString, std::shared_ptr<TRNamedComplexType>>& complexTypeMap() const;
    // What the survey recorded, by referenced name.
    const RefsMap& groupMap() const { return m_groupMap; }
    const RefsMap& attributeGroupMap() const { return m_attributeGroupMap; }
    const RefsMap& simpleTypeMap() const { return m_simpleTypeMap; }
    // Null outside a definition or element (always, once the maker has returned).
    const QString& parentDefinition() const { return m_parentDefinition; }
    const std::shared_ptr<const TRElement>& parentElement() const { return m_parentElement; }

    // ---- The survey (walker visits; called while the maker runs).
    void visitGroupDefinition(TRGroupDefinition& definition) override;
    void visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition) override;
    void visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition) override;
    void visitRootDeclaration(TRRootDeclaration& declaration) override;
    TRVoidValue visitElement(const TRElement& element) override;
    TRVoidValue visitSequence(const TRXSDParticleSequence& sequence) override;
    TRVoidValue visitChoice(const TRXSDParticleChoice& choice) override;
    TRVoidValue visitAll(const TRXSDParticleAll& all) override;
    TRVoidValue visitRepeat(const TRXSDParticleRepeat& repeat) override;
    TRVoidValue visitUnion(const TRSimpleTypeUnion& simpleTypeUnion) override;
    TRVoidValue visitList(const TRSimpleTypeList& list) override;
    TRVoidValue visitAttribute(const TRAttribute& attribute) override;
    TRVoidValue visitGroupRef(const TRGroupRef& groupRef) override;
    TRVoidValue visitAttributeGroupRef(const TRAttributeGroupRef& groupRef) override;
    TRVoidValue visitRef(const TRSimpleTypeRef& ref) override;

private:
    explicit TRComplexTypeSelector(TRXSDSchemaPtr schema);

    std::shared_ptr<TRRefs> lookupRefsWithNameIn(const QString& name, RefsMap& map);
    void noteRefWithNameIn(const QString& name, RefsMap& map);
    bool createComplexTypeWithNameChildRefsAttributeGroupRefs(const QString& name, const TRRefs& childRefs,
                                                              const TRRefs* attributeGroupRefs);
    // Passes over the map until one chooses nothing; `simpleTypes` says which kind it holds.
    void chooseComplexTypesForMap(const RefsMap& map, bool simpleTypes);
    // The one mixed flag of all references, or none when they disagree or a referencing
    // definition is not chosen (yet).
    std::optional<bool> commonMixedFlagForRefs(const TRRefs& refs) const;

    RefsMap m_groupMap;
    RefsMap m_attributeGroupMap;
    RefsMap m_simpleTypeMap;
    TROrderedMap<QString, std::shared_ptr<TRNamedComplexType>> m_complexTypeMap;
    TROrderedSet<QString> m_simpleTypeNamesChosen;
    QString m_parentDefinition;
    std::shared_ptr<const TRElement> m_parentElement;
    // Depth counters: above 0 while the walk is inside a position where a reference cannot be
    // a type, or is not worth a named type.
    qint64 m_nonTypeReference = 0;
    qint64 m_undesirable = 0;
    TRXSDSchemaPtr m_schema;
    std::unique_ptr<TRComplexTypeSelectorSchemaTransformer> m_transformer;
    std::unique_ptr<TRBaseFinder> m_baseFinder;
};
