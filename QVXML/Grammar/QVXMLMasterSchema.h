// The text of the master schema of a document that names schemas for several namespaces: a
// schema without target namespace that imports each of them from its absolute location.
//
// The layout is fixed (single quotes, four blanks of indentation, one import per line in the
// order of the namespaces):
//   <?xml version='1.0' encoding='UTF-8'?>
//   <xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'> 
//       <xs:import namespace='...' schemaLocation='...'/>
//   </xs:schema>
// (a blank before the first line end, no line end at the end). Namespace names and locations
// come from the document, so both are written as escaped attribute values: a value cannot
// end its attribute and add markup to the schema libxml2 compiles.
#pragma once

#include "platform/URL.h"

#include <QMap>
#include <QString>

class QVXMLMasterSchema {
public:
    // `locations`: namespace ("" for none) -> absolute schema location.
    static QString masterSchemaTextForLocations(const QMap<QString, platform::URL>& locations);
    // `value` escaped for an attribute value in single or double quotes.
    static QString escapedAttributeValue(const QString& value);
};
