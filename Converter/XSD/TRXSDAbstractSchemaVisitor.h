// A top-level visitor whose visits do nothing; subclasses override the item kinds they
// handle (the output stage's writer of top-level definitions).
#pragma once

#include "Converter/XSD/TRXSDSchemaVisitor.h"

class TRXSDAbstractSchemaVisitor : public TRXSDSchemaVisitor {
public:
    void visitGroupDefinition(TRGroupDefinition&) override {}
    void visitAttributeGroupDefinition(TRAttributeGroupDefinition&) override {}
    void visitSimpleTypeDefinition(TRSimpleTypeDefinition&) override {}
    void visitInclude(TRInclude&) override {}
    void visitRootDeclaration(TRRootDeclaration&) override {}
    void visitComment(TRXSDComment&) override {}
};
