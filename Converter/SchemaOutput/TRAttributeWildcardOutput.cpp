/*
 * Writes the wildcard of an attribute use either in place or as a reference to a group in another
 * document. The choice depends on the namespace the wildcard excludes, because XSD reads "##other"
 * relative to the target namespace of the document it stands in.
 */
#include "Converter/SchemaOutput/TRAttributeWildcardOutput.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"

TRVoidValue TRAttributeWildcardOutput::visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    const TRWildcard& wildcard = *wildcardAttribute.wildcard();
    const std::optional<QString> other = TRNamespaceManager::otherNamespaceForWildcard(wildcard);
    // In a document for urn:a, a wildcard excluding urn:b can't be written as "##other", which
    // would exclude urn:a instead.
    if (other && *other != m_basicOutput.targetNamespace()) {
        // "##other" of another namespace: the attribute group its document defines around it.
        const QString groupName = m_basicOutput.namespaceManager().otherAttributeNameForNamespace(*other);
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attributeGroup")));
        writer.attributeWithNameValue(QStringLiteral("ref"),
                                      m_basicOutput.qualifyNameWithNamespaceLocalName(*other, groupName));
        writer.endElement();
        return TRVoidValueSingleton;
    }
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("anyAttribute")));
    // Adds to the element just opened, so it must run before any content is written.
    m_basicOutput.namespaceAttributeForWildcard(wildcard);
    writer.attributeWithNameValue(QStringLiteral("processContents"),
                                  m_basicOutput.options().anyAttributeProcessContents());
    writer.endElement();
    return TRVoidValueSingleton;
}
