/*
 * Passes the annotated part to the base and keeps only a weak link to the parent schema, so a
 * definition never keeps its schema alive.
 */
#include "Converter/XSD/TRDefinition.h"

TRDefinition::TRDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                           const TRXSDSchemaPtr& parentSchema, const QString& name, quint64 classHash)
    : TRXSDAnnotated(std::move(location), std::move(annotation), classHash), m_parentSchema(parentSchema),
      m_name(name)
{
}
