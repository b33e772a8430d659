/*
 * Handles a moved declaration in two steps: a local one is first wrapped in a named group, then
 * the declaration, local or global, is passed on to the global writer. The writers are reached
 * through m_basicOutput and share its XML writer, so the group has to be closed before the global
 * writer starts. The proxy name ties the group to the xs:group references that TRXSDParticleOutput
 * writes for the same element.
 */
#include "Converter/SchemaOutput/TRMovedStructureOutput.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRAttributeUseOutput.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/SchemaOutput/TRGlobalAttributeOutput.h"
#include "Converter/SchemaOutput/TRGlobalElementOutput.h"
#include "Converter/SchemaOutput/TRXSDParticleOutput.h"
#include "Converter/XSD/TRXSDModel.h"

TRVoidValue TRMovedStructureOutput::visitElement(const TRElement& element)
{
    TRNamespaceManager& namespaces = m_basicOutput.namespaceManager();
    if (!namespaces.isGlobalElement(element)) {
        TRXMLWriter& writer = m_basicOutput.writer();
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("group")));
        writer.attributeWithNameValue(QStringLiteral("name"), namespaces.proxyNameForStructure(TRXSDShared(element)));
        // Set before the visit because an xs:group body cannot hold an xs:element directly: with
        // this context visitElement puts an xs:sequence around it.
        m_basicOutput.particleOutput().setContext(TRXSDParticleOutput::InGroupDefinition);
        m_basicOutput.particleOutput().visitElement(element);
        writer.endElement();
    }
    return m_basicOutput.globalElementOutput().visitElement(element);
}

TRVoidValue TRMovedStructureOutput::visitAttribute(const TRAttribute& attribute)
{
    TRNamespaceManager& namespaces = m_basicOutput.namespaceManager();
    if (!namespaces.isGlobalAttribute(attribute)) {
        TRXMLWriter& writer = m_basicOutput.writer();
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attributeGroup")));
        writer.attributeWithNameValue(QStringLiteral("name"), namespaces.proxyNameForStructure(TRXSDShared(attribute)));
        // Unlike an element, an attribute may stand directly in its group, so no context or
        // wrapper is involved.
        m_basicOutput.attributeUseOutput().outputProxyAttribute(attribute);
        writer.endElement();
    }
    return m_basicOutput.globalAttributeOutput().visitAttribute(attribute);
}
