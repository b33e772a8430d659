// Names of libxml2's types and of our libxml2 layer's, for headers outside platform/ that only
// pass them around: the parser and formatter adapters, the grammar specifications, the
// completions and the converter's writer. It includes no libxml2 header, so libxml2's macros
// and declarations stay inside the .cpp files that call libxml2 (and the layer's own headers).
//
// The typedefs repeat libxml2's own (C++ allows a typedef to be declared again as the same
// type), so a .cpp that includes libxml2 as well sees one set of names.
#pragma once

#include <memory>

typedef unsigned char xmlChar;
typedef struct _xmlDoc xmlDoc;
typedef xmlDoc* xmlDocPtr;
typedef struct _xmlNode xmlNode;
typedef xmlNode* xmlNodePtr;
typedef struct _xmlEntity xmlEntity;
typedef xmlEntity* xmlEntityPtr;
typedef struct _xmlError xmlError;
typedef xmlError* xmlErrorPtr;
typedef struct _xmlParserCtxt xmlParserCtxt;
typedef xmlParserCtxt* xmlParserCtxtPtr;
typedef struct _xmlParserInput xmlParserInput;
typedef xmlParserInput* xmlParserInputPtr;
typedef struct _xmlEnumeration xmlEnumeration;
typedef xmlEnumeration* xmlEnumerationPtr;
typedef struct _xmlElementContent xmlElementContent;
typedef xmlElementContent* xmlElementContentPtr;
typedef struct _xmlSAXLocator xmlSAXLocator;
typedef xmlSAXLocator* xmlSAXLocatorPtr;
typedef struct _xmlSchema xmlSchema;
typedef xmlSchema* xmlSchemaPtr;
typedef struct _xsltTransformContext xsltTransformContext;
typedef xsltTransformContext* xsltTransformContextPtr;

namespace platform::libxml {

struct AttributeRange;
struct CallbackTable;
class ElementCompletionList;
class ParserContext;
class PlaceholderEntities;
class SchemaParser;
class SchemaValidator;
class SourceLines;
struct SchemaElementCompletion;

// Frees a libxml2 tree (xmlFreeDoc); null is fine.
struct TreeFree {
    void operator()(xmlDoc* tree) const noexcept;
};
// A libxml2 tree with one owner.
using OwnedTree = std::unique_ptr<xmlDoc, TreeFree>;

}  // namespace platform::libxml
