/*
 * Sorts a type by its kind of content: complex and simple content go through the shared selector,
 * whose extension the document writer then lays out, while content that is not allowed is written
 * here directly.
 */
#include "Converter/SchemaOutput/TRComplexTypeOutput.h"

#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/XSD/TRComplexTypes.h"

TRVoidValue TRComplexTypeOutput::visitComplexContent(const TRComplexTypeComplexContent& content)
{
    const auto extension = m_basicOutput.complexTypeSelector().transformComplexContent(content);
    // The null name makes this an anonymous type, so the declaration in m_parent must already be
    // the one now being written.
    m_basicOutput.outputComplexTypeComplexContentNameParent(*extension, QString(), m_parent);
    return TRVoidValueSingleton;
}

TRVoidValue TRComplexTypeOutput::visitSimpleContent(const TRComplexTypeSimpleContent& content)
{
    const auto extension = m_basicOutput.complexTypeSelector().transformSimpleContent(content);
    m_basicOutput.outputComplexTypeSimpleContentNameParent(*extension, QString(), m_parent);
    return TRVoidValueSingleton;
}

TRVoidValue TRComplexTypeOutput::visitNotAllowed(const TRComplexTypeNotAllowedContent&)
{
    // An empty choice: content that nothing matches.
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("complexType")));
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("choice")));
    // Closes the choice, then the complexType: the calls carry no names, so their order alone
    // pairs them.
    writer.endElement();
    writer.endElement();
    return TRVoidValueSingleton;
}
