// The base of visitors that walk the XML Schema model without rebuilding it (the output
// stage's analyses and writers). A subclass overrides the visits it cares about; calling the
// base visit continues the descent below that node, not calling it stops it there.
//
// Sequence, choice and all reach visitGroup through the walker itself, so one override of
// visitGroup sees all three; an attribute-use choice likewise reaches visitAttributeGroup.
// References (group, attribute group, simple type) and wildcards are leaves. An include is
// followed into its schema's whole top level at its place. Element, repeat, list, attribute,
// optional attribute and complex and simple content pass on the answer of the part they
// descend into last; every other visit answers the void value.
//
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/XSD/TRAttributeUseVisitor.h"
#include "Converter/XSD/TRComplexTypeVisitor.h"
#include "Converter/XSD/TRSimpleTypeVisitor.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchemaVisitor.h"

class TRXSDSchemaWalker : public TRXSDSchemaVisitor,
                          public TRXSDParticleVisitor<TRVoidValue>,
                          public TRComplexTypeVisitor<TRVoidValue>,
                          public TRAttributeUseVisitor<TRVoidValue>,
                          public TRSimpleTypeVisitor<TRVoidValue> {
public:
    TRVoidValue visitElement(const TRElement& element) override;
    TRVoidValue visitWildcardElement(const TRWildcardElement&) override { return TRVoidValueSingleton; }
    TRVoidValue visitRepeat(const TRXSDParticleRepeat& repeat) override;
    virtual TRVoidValue visitGroup(const TRXSDParticleGroup& group);
    TRVoidValue visitSequence(const TRXSDParticleSequence& sequence) override;
    TRVoidValue visitChoice(const TRXSDParticleChoice& choice) override;
    TRVoidValue visitAll(const TRXSDParticleAll& all) override;
    TRVoidValue visitGroupRef(const TRGroupRef&) override { return TRVoidValueSingleton; }

    TRVoidValue visitRestriction(const TRSimpleTypeRestriction&) override { return TRVoidValueSingleton; }
    TRVoidValue visitUnion(const TRSimpleTypeUnion& simpleTypeUnion) override;
    TRVoidValue visitList(const TRSimpleTypeList& list) override;
    TRVoidValue visitRef(const TRSimpleTypeRef&) override { return TRVoidValueSingleton; }

    void visitGroupDefinition(TRGroupDefinition& definition) override;
    void visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition) override;
    void visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition) override;
    void visitRootDeclaration(TRRootDeclaration& declaration) override;
    void visitInclude(TRInclude& include) override;
    void visitComment(TRXSDComment&) override {}

    TRVoidValue visitAttribute(const TRAttribute& attribute) override;
    TRVoidValue visitWildcardAttribute(const TRWildcardAttribute&) override { return TRVoidValueSingleton; }
    TRVoidValue visitOptionalAttribute(const TROptionalAttribute& optionalAttribute) override;
    TRVoidValue visitAttributeGroupRef(const TRAttributeGroupRef&) override { return TRVoidValueSingleton; }
    TRVoidValue visitAttributeGroup(const TRAttributeGroup& group) override;
    TRVoidValue visitAttributeUseChoice(const TRAttributeUseChoice& choice) override;

    TRVoidValue visitComplexContent(const TRComplexTypeComplexContent& content) override;
    TRVoidValue visitSimpleContent(const TRComplexTypeSimpleContent& content) override;
    TRVoidValue visitNotAllowed(const TRComplexTypeNotAllowedContent&) override { return TRVoidValueSingleton; }
};
