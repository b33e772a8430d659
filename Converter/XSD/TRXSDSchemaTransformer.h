// The base of transformers of the XML Schema model: it rebuilds the model bottom-up, and a
// subclass overrides the visits of the node kinds it rewrites.
//
// Contract:
// - Each node visit answers the node itself (the same object) when nothing below it
//   changed, and a new node made of the transformed parts when something did; so a
//   transformation allocates only along the paths that change, and unchanged subtrees are
//   shared between the old and the new model. Identity is tested, never equality.
// - The list operations answer the argument list itself (the same shared list) when no
//   member changed; otherwise a new list: the members before the first changed one, then the
//   results from there on, less what each operation leaves out (see there).
// - A null particle answer means "removed". References to groups, attribute groups and simple
//   types are leaves and are never followed.
// - transform() visits each top-level item of the schema in order and changes the four
//   definition kinds in place through their setters; an include is followed into its
//   schema, whose top level is transformed the same way. Nothing else is modified.
//
// Threads: one conversion, one thread.
#pragma once

#include "Converter/XSD/TRAttributeUseVisitor.h"
#include "Converter/XSD/TRComplexTypeVisitor.h"
#include "Converter/XSD/TRSimpleTypeVisitor.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchemaVisitor.h"

class TRXSDSchemaTransformer : public TRXSDSchemaVisitor,
                               public TRXSDParticleVisitor<TRXSDParticlePtr>,
                               public TRComplexTypeVisitor<TRComplexTypePtr>,
                               public TRAttributeUseVisitor<TRAttributeUsePtr>,
                               public TRSimpleTypeVisitor<TRSimpleTypePtr> {
public:
    explicit TRXSDSchemaTransformer(TRXSDSchemaPtr schema) : m_schema(std::move(schema)) {}

    void transform();
    const TRXSDSchemaPtr& schema() const { return m_schema; }

    // Leaves out every removed (null) result.
    TRXSDParticleListPtr transformParticleList(const TRXSDParticleListPtr& list);
    // Leaves out the first changed result when it equals the empty attribute group; later
    // results are all kept, empty groups included.
    TRAttributeUseListPtr transformAttributeUseList(const TRAttributeUseListPtr& list);
    // Leaves out nothing.
    TRSimpleTypeMemberListPtr transformSimpleTypeList(const TRSimpleTypeMemberListPtr& list);

    void visitGroupDefinition(TRGroupDefinition& definition) override;
    void visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition) override;
    void visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition) override;
    void visitRootDeclaration(TRRootDeclaration& declaration) override;
    void visitInclude(TRInclude& include) override;
    void visitComment(TRXSDComment&) override {}

    TRXSDParticlePtr visitRepeat(const TRXSDParticleRepeat& repeat) override;
    TRXSDParticlePtr visitGroupRef(const TRGroupRef& groupRef) override;
    TRXSDParticlePtr visitElement(const TRElement& element) override;
    TRXSDParticlePtr visitWildcardElement(const TRWildcardElement& wildcardElement) override;
    // Several members left: a new sequence; one: that member alone; none: removed (null).
    TRXSDParticlePtr visitSequence(const TRXSDParticleSequence& sequence) override;
    // A new choice or all group whatever the number of members left.
    TRXSDParticlePtr visitChoice(const TRXSDParticleChoice& choice) override;
    TRXSDParticlePtr visitAll(const TRXSDParticleAll& all) override;

    // Rebuilt as plain content: an extension's base is not kept.
    TRComplexTypePtr visitComplexContent(const TRComplexTypeComplexContent& content) override;
    TRComplexTypePtr visitSimpleContent(const TRComplexTypeSimpleContent& content) override;
    TRComplexTypePtr visitNotAllowed(const TRComplexTypeNotAllowedContent& notAllowed) override;

    TRAttributeUsePtr visitAttribute(const TRAttribute& attribute) override;
    TRAttributeUsePtr visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute) override;
    TRAttributeUsePtr visitAttributeGroupRef(const TRAttributeGroupRef& groupRef) override;
    // When the attribute's answer is not an attribute, that answer replaces the whole use.
    TRAttributeUsePtr visitOptionalAttribute(const TROptionalAttribute& optionalAttribute) override;
    TRAttributeUsePtr visitAttributeGroup(const TRAttributeGroup& group) override;
    TRAttributeUsePtr visitAttributeUseChoice(const TRAttributeUseChoice& choice) override;

    TRSimpleTypePtr visitRestriction(const TRSimpleTypeRestriction& restriction) override;
    TRSimpleTypePtr visitUnion(const TRSimpleTypeUnion& simpleTypeUnion) override;
    TRSimpleTypePtr visitList(const TRSimpleTypeList& list) override;
    TRSimpleTypePtr visitRef(const TRSimpleTypeRef& ref) override;

protected:
    // A null value stays null (an absent part counts as unchanged).
    TRXSDParticlePtr transformParticle(const TRXSDParticlePtr& particle);
    TRAttributeUsePtr transformAttributeUses(const TRAttributeUsePtr& uses);
    TRSimpleTypePtr transformSimpleType(const TRSimpleTypePtr& type);

private:
    TRXSDSchemaPtr m_schema;
};
