#include "Converter/Base/TRConstants.h"

const QString TRXSINamespaceURI = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString TRXMLNamespaceURI = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString TRXSDNamespaceURI = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString TRXMLSchemaLocation = QStringLiteral("http://www.w3.org/2001/xml.xsd");
const QString TRStartDefineName = QStringLiteral("#start");
const QString TRAnnotationsNamespaceURI = QStringLiteral("http://relaxng.org/ns/compatibility/annotations/1.0");
const QString TRConverterAnnotationNamespaceURI = QStringLiteral("http://quorvel.org/ns/schema-converter");

namespace {

// An array of its own, not a string literal: literals with equal text may be merged by the
// linker, and the marker's storage must belong to the marker alone.
const char16_t inheritMarker[] = {u'#', u'i', u'n', u'h', u'e', u'r', u'i', u't'};

}  // namespace

const QString TRInheritNamespace = QString::fromRawData(reinterpret_cast<const QChar*>(inheritMarker),
                                                        qsizetype(std::size(inheritMarker)));

bool TRIsInheritNamespace(const QString& ns)
{
    return ns.constData() == TRInheritNamespace.constData() && ns.size() == TRInheritNamespace.size();
}
