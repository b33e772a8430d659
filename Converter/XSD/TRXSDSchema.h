// One schema document of the XML Schema model: its URI and encoding, its ordered top-level
// items (definitions, root declarations, includes, comments), its leading and trailing
// comments, and access to the name maps that every document of the conversion shares.
//
// Documents live in their conversion's TRXSDSchemaContext (see there for ownership);
// TRXSDSchemaPtr is a handle that keeps the whole model alive. Make a root with
// schemaWithLocationAnnotationURIEncoding (a new model) and children with
// addIncludeWithURIEncodingLocationAnnotation. handle() gives a handle of a document that
// a visit reached by reference (TRXSDShared does not apply to documents).
//
// A document compares by identity. Top-level lists only grow; the list must not change while
// accept() walks it (a visit changes definitions only through their setters).
#pragma once

#include "Converter/XSD/TRXSDAnnotated.h"
#include "Converter/XSD/TRXSDComment.h"
#include "Converter/XSD/TRXSDSchemaContext.h"
#include "platform/StringEncoding.h"

#include <QString>

class TRXSDSchema final : public TRXSDAnnotated {
public:
    ~TRXSDSchema() override;

    // A new model whose root is this new document (no parent).
    static TRXSDSchemaPtr schemaWithLocationAnnotationURIEncoding(TRSourceLocationPtr location,
                                                                  TRAnnotationPtr annotation, const QString& URI,
                                                                  const QString& encoding);

    // The document's URI: the main grammar's for the root, the include's for a child.
    const QString& URI() const { return m_URI; }
    // The IANA name of the encoding to write the document in; null when absent.
    const QString& encoding() const { return m_encoding; }
    // UTF-8 without an encoding; otherwise what the platform answers for the name
    // (InvalidStringEncoding for a name it does not know).
    platform::StringEncoding stringEncoding() const;
    // The document whose include made this one; null for the root.
    TRXSDSchemaPtr parent() const;

    // Each appends a new definition (this document as its parent) to the top-level list and
    // stores it in the shared map of its kind under `name`, replacing any earlier one there.
    std::shared_ptr<TRGroupDefinition> defineGroupWithNameParticleLocationAnnotation(
        const QString& name, TRXSDParticlePtr particle, TRSourceLocationPtr location, TRAnnotationPtr annotation);
    std::shared_ptr<TRAttributeGroupDefinition> defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
        const QString& name, TRAttributeUsePtr attributeUses, TRSourceLocationPtr location,
        TRAnnotationPtr annotation);
    std::shared_ptr<TRSimpleTypeDefinition> defineSimpleTypeWithNameSimpleTypeLocationAnnotation(
        const QString& name, TRSimpleTypePtr simpleType, TRSourceLocationPtr location, TRAnnotationPtr annotation);
    std::shared_ptr<TRRootDeclaration> addRootWithParticleLocationAnnotation(TRXSDParticlePtr particle,
                                                                             TRSourceLocationPtr location,
                                                                             TRAnnotationPtr annotation);
    // Makes a child document (this one as parent, the shared maps, appended to the model's
    // documents), appends an include of it (same location and annotation) here, and answers
    // the child.
    TRXSDSchemaPtr addIncludeWithURIEncodingLocationAnnotation(const QString& URI, const QString& encoding,
                                                               TRSourceLocationPtr location,
                                                               TRAnnotationPtr annotation);
    std::shared_ptr<TRXSDComment> addCommentWithContentLocation(const QString& content,
                                                                TRSourceLocationPtr location);

    // The definition of that kind and name in the shared maps, or null.
    std::shared_ptr<TRGroupDefinition> groupForName(const QString& name) const;
    std::shared_ptr<TRSimpleTypeDefinition> simpleTypeForName(const QString& name) const;
    std::shared_ptr<TRAttributeGroupDefinition> attributeGroupForName(const QString& name) const;

    // Sends accept(visitor) to each item of this document's own top-level list, in order; it
    // neither descends into included documents nor visits the comment lists.
    void accept(TRXSDSchemaVisitor& visitor);

    // The shared maps (live) and the model's documents.
    TRGroupDefinitionMap& groupMap() const { return m_context.groupMap(); }
    TRAttributeGroupDefinitionMap& attributeGroupMap() const { return m_context.attributeGroupMap(); }
    TRSimpleTypeDefinitionMap& simpleTypeMap() const { return m_context.simpleTypeMap(); }
    std::vector<TRXSDSchemaPtr> subschemas() const { return m_context.subschemas(); }
    // Written before and after the document's content; the builder appends to them.
    TRXSDCommentList& leadingComments() { return m_leadingComments; }
    TRXSDCommentList& trailingComments() { return m_trailingComments; }

    TRXSDSchemaContext& context() const { return m_context; }
    TRXSDSchemaPtr handle() { return m_context.handleOf(*this); }

protected:
    bool hasEqualFields(const TRXSDAnnotated&) const override { return false; }

private:
    friend class TRXSDSchemaContext;
    TRXSDSchema(TRXSDSchemaContext& context, TRXSDSchema* parent, TRSourceLocationPtr location,
                TRAnnotationPtr annotation, const QString& URI, const QString& encoding);
    void appendTopLevel(TRTopLevelPtr item);

    TRXSDSchemaContext& m_context;  // owns this document
    TRXSDSchema* m_parent;          // same context; not owned
    QString m_URI;
    QString m_encoding;
    std::shared_ptr<TRTopLevelList> m_topLevel;
    TRXSDCommentList m_leadingComments;
    TRXSDCommentList m_trailingComments;
};
