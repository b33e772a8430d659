// Namespace URIs and names that every stage of the converter shares.
//
// All are immutable and initialised before main(); safe to read from any thread.
#pragma once

#include <QString>

// "http://www.w3.org/2001/XMLSchema-instance"
extern const QString TRXSINamespaceURI;
// "http://www.w3.org/XML/1998/namespace"
extern const QString TRXMLNamespaceURI;
// "http://www.w3.org/2001/XMLSchema": the namespace of the written schema documents.
extern const QString TRXSDNamespaceURI;
// "http://www.w3.org/2001/xml.xsd": where written documents import the XML namespace from.
extern const QString TRXMLSchemaLocation;
// "#start": the name of the define that holds a grammar's start pattern.
extern const QString TRStartDefineName;
// "http://relaxng.org/ns/compatibility/annotations/1.0": the namespace of the "documentation"
// element annotation and the "defaultValue" attribute annotation.
extern const QString TRAnnotationsNamespaceURI;
// The converter's own annotation namespace ("enableAbstractElements").
extern const QString TRConverterAnnotationNamespaceURI;

// "#inherit": the marker that a name class carries as its namespace when the name takes the
// namespace inherited from the including grammar. The marker is recognised by identity
// (TRIsInheritNamespace), not by its text: a namespace that merely reads "#inherit" is a
// namespace like any other. Copies of the marker QString are the marker; any edit of a
// copy makes an ordinary string.
extern const QString TRInheritNamespace;
bool TRIsInheritNamespace(const QString& ns);
