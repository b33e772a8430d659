// Writes the top-level items of a schema document in their order: each group definition in
// the first form that applies (named complex type, omitted, abstract head element, choice of
// same-typed elements, plain xs:group) followed by the global elements its particle holds;
// simple type definitions; attribute group definitions with their global attributes; the
// global elements of root declarations; comments. Includes write nothing here.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/XSD/TRXSDAbstractSchemaVisitor.h"

class TRBasicOutput;
class TRElement;

class TRXSDSchemaOutput final : public TRXSDAbstractSchemaVisitor {
public:
    explicit TRXSDSchemaOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    void visitGroupDefinition(TRGroupDefinition& definition) override;
    void visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition) override;
    void visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition) override;
    void visitRootDeclaration(TRRootDeclaration& declaration) override;
    void visitComment(TRXSDComment& comment) override;

    // Whether the group was written as an abstract head element (and so written).
    bool tryAbstractElementForGroupDefinition(const TRGroupDefinition& definition);
    // Whether the group was written as a named type and a choice of elements of that type.
    bool tryElementChoiceSameTypeForGroupDefinition(const TRGroupDefinition& definition);

private:
    bool outputPlainGroupForms(const TRGroupDefinition& definition);
    // The content the shared type is written as; null when it is not worth a name.
    TRComplexTypePtr namedTypeForChoiceType(const TRComplexTypePtr& type);
    void outputChoiceMember(const TRElement& element, const QString& typeName);
    void outputGlobalChoiceMember(const TRElement& element, const QString& typeName);

    TRBasicOutput& m_basicOutput;  // owns this writer
};
