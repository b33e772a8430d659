/*
 * Walks attribute uses and writes a declaration for an attribute that passes three tests: its
 * namespace is this document's, its name is not yet in the shared set, and the namespace manager
 * counts it as global. Groups and optional uses only lead to the attributes inside them.
 */
#include "Converter/SchemaOutput/TRGlobalAttributeOutput.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/SchemaOutput/TRSimpleTypeOutput.h"
#include "Converter/XSD/TRAttributeUses.h"

TRVoidValue TRGlobalAttributeOutput::visitAttributeGroup(const TRAttributeGroup& group)
{
    for (const TRAttributeUsePtr& child : group.children())
        child->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRGlobalAttributeOutput::visitOptionalAttribute(const TROptionalAttribute& optionalAttribute)
{
    // Optionality is dropped here, since a global declaration in XML Schema has no "use"; an empty
    // optional use is skipped.
    if (optionalAttribute.attribute())
        visitAttribute(*optionalAttribute.attribute());
    return TRVoidValueSingleton;
}

TRVoidValue TRGlobalAttributeOutput::visitAttribute(const TRAttribute& attribute)
{
    const TRName& name = attribute.name();
    if (name.namespaceURI() != m_basicOutput.targetNamespace() || m_basicOutput.globalAttributesDefined().contains(name)
        || !m_basicOutput.namespaceManager().isGlobalAttribute(attribute))
        return TRVoidValueSingleton;
    // Recorded only once all tests have passed, so a rejected attribute does not block a later one
    // of the same name.
    m_basicOutput.globalAttributesDefined().insert(name);
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attribute")));
    writer.attributeWithNameValue(QStringLiteral("name"), name.localName());
    if (attribute.type())
        m_basicOutput.simpleTypeOutput().outputWrapWithSimpleTypeParent(*attribute.type(), &attribute);
    writer.endElement();
    return TRVoidValueSingleton;
}
