/*
 * Seeds the prefix map with the XML namespace and finds declarations without adding any.
 */
#include "Converter/Inference/TRSchema.h"

#include "Converter/Base/TRConstants.h"

TRSchema::TRSchema()
{
    m_prefixMap.insertOrAssign(TRXMLNamespaceURI, QStringLiteral("xml"));
}

std::shared_ptr<TRElementDeclaration> TRSchema::elementDeclarationWithName(const TRName& name) const
{
    return m_elementDeclarations.value(name);
}
