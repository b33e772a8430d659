// The visitor of a schema document's top-level items (TRXSDSchema::accept): one visit per
// item kind, answering nothing. Items are mutable (definitions and root declarations have
// setters), so visits receive them by non-const reference. TRXSDAbstractSchemaVisitor
// answers every visit by doing nothing.
#pragma once

#include "Converter/XSD/TRXSDForward.h"

class TRXSDSchemaVisitor {
public:
    virtual ~TRXSDSchemaVisitor() = default;
    virtual void visitGroupDefinition(TRGroupDefinition& definition) = 0;
    virtual void visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition) = 0;
    virtual void visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition) = 0;
    virtual void visitRootDeclaration(TRRootDeclaration& declaration) = 0;
    virtual void visitInclude(TRInclude& include) = 0;
    virtual void visitComment(TRXSDComment& comment) = 0;
};

// An item of a schema document's top-level list: it calls the one visit of its kind.
class TRTopLevel {
public:
    virtual ~TRTopLevel() = default;
    virtual void accept(TRXSDSchemaVisitor& visitor) = 0;
};
