// The texts the DTD callbacks write back from libxml2's reading of a declaration: an element's
// content model and the parts of one attribute definition. The callbacks rebuild each
// declaration as "<!ELEMENT ...>" or "<!ATTLIST ...>" text and make the model's node from it.
//
// Pure functions, safe on any thread. The arguments belong to the caller.
#pragma once

#include "platform/LibXMLForward.h"

#include <QString>

// A content model as libxml2 prints it (groups in parentheses, " , " and " | " between the
// members of a group, the outer parentheses included, e.g. "(a , (b | c)*)+"), but never cut
// short: libxml2's own printer writes into a fixed buffer and ends a long model with " ...".
// Like libxml2's printer, a group that continues a group of its own kind without an
// occurrence sign is written as part of it ("(a,(b,c))" reads as "(a , b , c)"; libxml2
// stores the two alike). Null gives "". Long sequences are walked, not recursed into; nested
// groups recurse, which libxml2's own nesting limit for content models bounds.
QString QVElementContentText(const xmlElementContent* content);

// The type of an attribute definition (libxml2's xmlAttributeType): "CDATA", "ID", ...,
// "(a|b)" for an enumeration, "NOTATION (a|b)" for a notation type. An unknown type is logged
// ("unhandled attribute type: %d") and gives "".
QString attribute_type_declaration(int type, const xmlEnumeration* list);
// The default keyword of libxml2's xmlAttributeDefault: "" (a plain default value),
// "#REQUIRED", "#IMPLIED", "#FIXED"; "" for any other value.
QString attribute_default_keyword(int kind);
// A default value as a quoted literal that reads back as the same value: "" for none, else
// the value in double quotes, in single quotes when it holds a double quote, and with its
// double quotes as "&#34;" when it holds both. A "<" is written "&#60;" (a literal cannot
// hold it). Everything else, "&" of references included, stands as libxml2 gave it.
QString attribute_default_value(const xmlChar* value);
// The names of an enumeration joined by "|", without blanks; "" for none.
QString attribute_enumeration(const xmlEnumeration* list);
