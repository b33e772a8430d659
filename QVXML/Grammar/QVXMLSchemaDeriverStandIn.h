// A deriver for tests that want a derived schema without the converter: one permissive schema
// document that declares the text's root element (in its namespace) with any content and any
// attributes, left unchecked. Enough for the derived road to run end to end: the
// specification is made, its text is lent to the resource cache and compiles, and the text
// validates against it.
//
// A text without a root element (not well-formed before it) is a failed derivation.
#pragma once

#include "QVXML/Grammar/QVXMLSchemaDeriver.h"

class QVXMLSchemaDeriverStandIn : public QVXMLSchemaDeriver {
public:
    QMap<QString, QString> deriveW3CXMLSchemaForXMLTextWithXSDFilename(const QString& text, const QString& fileName,
                                                                      bool* hadError) override;
};
