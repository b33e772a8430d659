// The base of the named top-level definitions (group, attribute group, simple type). A
// definition stands in exactly one top-level list, that of its parent schema, and in the
// conversion's map of its kind under its name unless a later definition of that kind and
// name took its place there.
//
// Mutable objects (the one field of each concrete definition has a setter, which the
// transformer uses), held by std::shared_ptr. Nothing compares or hashes them; their
// isEqual is the base rule (same class, equal annotations).
#pragma once

#include "Converter/XSD/TRXSDAnnotated.h"
#include "Converter/XSD/TRXSDSchemaVisitor.h"

#include <QString>

class TRDefinition : public TRXSDAnnotated, public TRTopLevel {
public:
    // The schema document in whose top-level list the definition stands; null once the
    // conversion's model is gone (the link is weak: the schema owns the definition).
    TRXSDSchemaPtr parentSchema() const { return m_parentSchema.lock(); }
    // Unqualified.
    const QString& name() const { return m_name; }

protected:
    TRDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
                 const QString& name, quint64 classHash);
    bool hasEqualFields(const TRXSDAnnotated&) const override { return true; }

private:
    std::weak_ptr<TRXSDSchema> m_parentSchema;
    QString m_name;
};
