/*
 * Reads the text only as far as its first start tag and writes a small schema around that
 * element's name and namespace. Since the reader goes no further, faults later in the text do not
 * make the derivation fail.
 */
#include "QVXML/Grammar/QVXMLSchemaDeriverStandIn.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString XSD = QStringLiteral("http://www.w3.org/2001/XMLSchema");

QString permissiveSchema(const QString& localName, const QString& namespaceURI)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    // Declared before the start tag, the prefix belongs to the schema element; without this the
    // writer would make up a prefix of its own.
    writer.writeNamespace(XSD, QStringLiteral("xs"));
    writer.writeStartElement(XSD, QStringLiteral("schema"));
    writer.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    // An empty targetNamespace is not allowed in XML Schema; leaving the attribute out declares
    // the element in no namespace.
    if (!namespaceURI.isEmpty())
        writer.writeAttribute(QStringLiteral("targetNamespace"), namespaceURI);
    writer.writeStartElement(XSD, QStringLiteral("element"));
    writer.writeAttribute(QStringLiteral("name"), localName);
    writer.writeStartElement(XSD, QStringLiteral("complexType"));
    writer.writeAttribute(QStringLiteral("mixed"), QStringLiteral("true"));
    writer.writeStartElement(XSD, QStringLiteral("sequence"));
    writer.writeEmptyElement(XSD, QStringLiteral("any"));
    // The empty element's tag is still open, so these attributes land on it and not on the
    // sequence.
    writer.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    writer.writeAttribute(QStringLiteral("processContents"), QStringLiteral("skip"));
    // The sequence must be closed first: anyAttribute is a child of complexType and has to follow
    // the content model.
    writer.writeEndElement();  // sequence
    writer.writeEmptyElement(XSD, QStringLiteral("anyAttribute"));
    writer.writeAttribute(QStringLiteral("processContents"), QStringLiteral("skip"));
    writer.writeEndDocument();
    return text;
}

}  // namespace

QMap<QString, QString> QVXMLSchemaDeriverStandIn::deriveW3CXMLSchemaForXMLTextWithXSDFilename(const QString& text,
                                                                                           const QString& fileName,
                                                                                           bool* hadError)
{
    *hadError = false;
    QXmlStreamReader reader(text);
    // A parse error also makes atEnd() true, so malformed input ends the loop and falls through to
    // the failure answer.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return {{fileName, permissiveSchema(reader.name().toString(), reader.namespaceUri().toString())}};
    }
    *hadError = true;
    return {};
}
