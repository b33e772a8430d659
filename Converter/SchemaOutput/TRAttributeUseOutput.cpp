/*
 * Writes each attribute in one of three forms: a reference to a global attribute, a local
 * declaration, or a reference to a proxy attribute group. Whether an attribute is optional is
 * known to the use around it, not to the attribute, so visitAttributeWithOccurrence puts that in
 * m_optional and m_defaultValue for the length of one visitAttribute call. outputOccurrence reads
 * them back while the start tag is still open.
 */
#include "Converter/SchemaOutput/TRAttributeUseOutput.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/SchemaOutput/TRSimpleTypeOutput.h"

TRVoidValue TRAttributeUseOutput::visitOptionalAttribute(const TROptionalAttribute& optionalAttribute)
{
    if (optionalAttribute.attribute())
        visitAttributeWithOccurrence(*optionalAttribute.attribute(), true, optionalAttribute.defaultValue());
    return TRVoidValueSingleton;
}

void TRAttributeUseOutput::outputProxyAttribute(const TRAttribute& attribute)
{
    // The null string stands for "no default", so outputOccurrence writes neither use nor default.
    visitAttributeWithOccurrence(attribute, true, QString());
}

void TRAttributeUseOutput::visitAttributeWithOccurrence(const TRAttribute& attribute, bool optional,
                                                        const QString& defaultValue)
{
    // The outer values come back after the visit; otherwise a required attribute visited next
    // would be written as optional, with a default that belongs to another.
    const bool outerOptional = m_optional;
    const QString outerDefault = m_defaultValue;
    m_optional = optional;
    m_defaultValue = defaultValue;
    visitAttribute(attribute);
    m_optional = outerOptional;
    m_defaultValue = outerDefault;
}

void TRAttributeUseOutput::outputOccurrence()
{
    TRXMLWriter& writer = m_basicOutput.writer();
    // The test is for null, not for empty: an attribute whose default is the empty string still
    // gets default="".
    if (!m_optional)
        writer.attributeWithNameValue(QStringLiteral("use"), QStringLiteral("required"));
    else if (!m_defaultValue.isNull())
        writer.attributeWithNameValue(QStringLiteral("default"), m_defaultValue);
}

TRVoidValue TRAttributeUseOutput::visitAttribute(const TRAttribute& attribute)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    TRNamespaceManager& namespaces = m_basicOutput.namespaceManager();
    const TRName& name = attribute.name();
    // Attributes of the XML namespace are declared by its own schema document (imported
    // from its fixed location), which defines no proxy groups: always a reference.
    if (name.namespaceURI() == TRXMLNamespaceURI || namespaces.isGlobalAttribute(attribute)) {
        // A reference carries just the name and the occurrence; type and annotation belong to the
        // global declaration.
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attribute")));
        writer.attributeWithNameValue(QStringLiteral("ref"), m_basicOutput.qualifyName(name));
        outputOccurrence();
        writer.endElement();
        return TRVoidValueSingleton;
    }
    if (m_basicOutput.namespaceIsLocal(name.namespaceURI())) {
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attribute")));
        writer.attributeWithNameValue(QStringLiteral("name"), name.localName());
        outputOccurrence();
        // XSD takes local attributes as unqualified unless told otherwise, and the schema start
        // tag sets only elementFormDefault. Without form="qualified" this attribute would be
        // declared in no namespace.
        if (!name.namespaceURI().isEmpty())
            writer.attributeWithNameValue(QStringLiteral("form"), QStringLiteral("qualified"));
        if (attribute.type())
            m_basicOutput.simpleTypeOutput().outputWrapWithSimpleTypeParent(*attribute.type(), &attribute);
        else
            m_basicOutput.outputAnnotationWithAnnotated(&attribute);
        writer.endElement();
        return TRVoidValueSingleton;
    }
    // Moved into the document of its namespace, inside an attribute group of its proxy name.
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attributeGroup")));
    // An attribute group reference has no place for use or default in XSD, so the occurrence is
    // not written here; the declaration inside the proxy group decides it.
    const QString proxy = namespaces.proxyNameForStructure(TRXSDShared(attribute));
    writer.attributeWithNameValue(QStringLiteral("ref"),
                                  m_basicOutput.qualifyNameWithNamespaceLocalName(name.namespaceURI(), proxy));
    writer.endElement();
    return TRVoidValueSingleton;
}

TRVoidValue TRAttributeUseOutput::visitAttributeGroupRef(const TRAttributeGroupRef& attributeGroupRef)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attributeGroup")));
    // The prefix follows the document that defines the group, which may have another target
    // namespace than this one.
    writer.attributeWithNameValue(
        QStringLiteral("ref"),
        m_basicOutput.qualifyRefWithSchemaURILocalName(
            m_basicOutput.schemaURIForAttributeGroupName(attributeGroupRef.name()), attributeGroupRef.name()));
    writer.endElement();
    return TRVoidValueSingleton;
}
