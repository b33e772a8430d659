// How DTD declarations spell the parts that libxml2 reads out of them: attribute types, the
// occurrence signs of content models and quoted literals. One table for the platform tree's
// declaration text and for the node model's DTD callbacks, so that the two never spell a
// part differently.
//
// Pure functions, safe on any thread. The arguments belong to the caller.
#pragma once

#include <QString>

#include <libxml/tree.h>

namespace platform {

// The type of an attribute (libxml2's xmlAttributeType): "CDATA", "ID", "IDREF", "IDREFS",
// "ENTITY", "ENTITIES", "NMTOKEN" or "NMTOKENS"; for an enumeration its names in
// parentheses, "(a|b)", and for a notation type the same after "NOTATION ", "NOTATION (a|b)".
// A null string for any other value.
QString attributeTypeText(int type, const xmlEnumeration* enumeration);
// The names of an enumeration joined by "|", without blanks, up to the first entry without
// a name; a null string for none.
QString attributeEnumerationText(const xmlEnumeration* enumeration);

// The sign after a content particle or group (libxml2's xmlElementContentOccur): "?", "*",
// "+", or "" for exactly once.
QLatin1String occurrenceSign(int occurrence);

// `value` as a literal that reads back as the same value: in double quotes, in single
// quotes when it holds a double quote, and with its double quotes written "&#34;" when it
// holds both. Nothing else is escaped.
QString quotedLiteral(QString value);

}  // namespace platform
