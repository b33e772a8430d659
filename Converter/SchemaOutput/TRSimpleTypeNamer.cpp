/*
 * Answers a name when that name alone says everything about the type, and otherwise a null string,
 * which TRSimpleTypeOutput tests to choose between an attribute and an anonymous type.
 */
#include "Converter/SchemaOutput/TRSimpleTypeNamer.h"

#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/XSD/TRSimpleTypes.h"

QString TRSimpleTypeNamer::visitRestriction(const TRSimpleTypeRestriction& restriction)
{
    if (!restriction.facets().empty() || restriction.annotation())
        return QString();
    return m_basicOutput.xsNameForName(restriction.name());
}

QString TRSimpleTypeNamer::visitRef(const TRSimpleTypeRef& ref)
{
    if (ref.annotation())
        return QString();
    return qualifiedNameForRef(ref);
}

QString TRSimpleTypeNamer::qualifiedNameForRef(const TRSimpleTypeRef& ref)
{
    // Makes no annotation test, so TRSimpleTypeOutput::visitRef gets a base name even for a
    // documented reference.
    return m_basicOutput.qualifyRefWithSchemaURILocalName(m_basicOutput.schemaURIForSimpleTypeName(ref.name()),
                                                          ref.name());
}
