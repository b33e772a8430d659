// The 34-slot callback table of our libxml2 layer: the 32 slots of libxml2's SAX handler in
// their order, with source positions added to the element and comment slots, then the two
// entity-expansion slots. A ParserContext installs trampolines for it in a stock handler.
//
// Every callback receives the user data given to the ParserContext, or, when that is null,
// the libxml2 context of the event as stock libxml2 does (ParserContext::fromContext() finds
// our context from a libxml2 one).
// Positions are UTF-16 code units of the document text handed to the ParserContext; -1
// where the source has no position (inside an entity's replacement text, an attribute
// defaulted from the DTD, an HTML parse, a construct the lexer could not read).
#pragma once

#include <QtGlobal>

#include <libxml/parser.h>

namespace platform::libxml {

// The source range of one attribute: from the first character of its name through its
// closing quote, e.g. `a = "1"` whole. location -1 when it has none.
struct AttributeRange {
    qint64 location = -1;
    qint64 length = -1;
};

// A start tag: `tagLocation` is its "<", `tagLength` runs through its closing ">" (of "/>" for
// an empty-element tag). `attributes` is libxml2's array of name, value pairs ended by a null
// name (null when there are none); `attributeRanges` holds one entry per pair, in the same
// order (null inside entity expansions and for HTML).
using StartElementFunc = void (*)(void* userData, const xmlChar* name, qint64 tagLocation,
                                  qint64 tagLength, const xmlChar** attributes,
                                  const AttributeRange* attributeRanges);
// An end tag "</x>" from its "<" through its ">"; for an empty-element tag the same range as
// its start event.
using EndElementFunc = void (*)(void* userData, const xmlChar* name, qint64 tagLocation,
                                qint64 tagLength);
// A comment from its "<!--" through its "-->".
using CommentFunc = void (*)(void* userData, const xmlChar* text, qint64 location, qint64 length);
// The namespace-aware element events with the same tag positions, then libxml2's arguments.
using StartElementNsFunc = void (*)(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                    const xmlChar* URI, qint64 tagLocation, qint64 tagLength,
                                    int namespaceCount, const xmlChar** namespaces,
                                    int attributeCount, int defaultedCount,
                                    const xmlChar** attributes);
using EndElementNsFunc = void (*)(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                  const xmlChar* URI, qint64 tagLocation, qint64 tagLength);
// Around the replacement text of a general entity reference (see ParserContext.h for order).
using EntityExpansionFunc = void (*)(void* userData);

struct CallbackTable {
    internalSubsetSAXFunc internalSubset = nullptr;                //  0
    isStandaloneSAXFunc isStandalone = nullptr;                    //  1
    hasInternalSubsetSAXFunc hasInternalSubset = nullptr;          //  2
    hasExternalSubsetSAXFunc hasExternalSubset = nullptr;          //  3
    resolveEntitySAXFunc resolveEntity = nullptr;                  //  4
    getEntitySAXFunc getEntity = nullptr;                          //  5
    entityDeclSAXFunc entityDecl = nullptr;                        //  6
    notationDeclSAXFunc notationDecl = nullptr;                    //  7
    // The enumeration tree passed to attributeDecl belongs to the callback (xmlFreeEnumeration).
    attributeDeclSAXFunc attributeDecl = nullptr;                  //  8
    elementDeclSAXFunc elementDecl = nullptr;                      //  9
    unparsedEntityDeclSAXFunc unparsedEntityDecl = nullptr;        // 10
    setDocumentLocatorSAXFunc setDocumentLocator = nullptr;        // 11
    startDocumentSAXFunc startDocument = nullptr;                  // 12
    endDocumentSAXFunc endDocument = nullptr;                      // 13
    StartElementFunc startElement = nullptr;                       // 14
    EndElementFunc endElement = nullptr;                           // 15
    referenceSAXFunc reference = nullptr;                          // 16
    charactersSAXFunc characters = nullptr;                        // 17
    // Give it the same function as `characters` to receive all white space as characters.
    ignorableWhitespaceSAXFunc ignorableWhitespace = nullptr;      // 18
    processingInstructionSAXFunc processingInstruction = nullptr;  // 19
    CommentFunc comment = nullptr;                                 // 20
    warningSAXFunc warning = nullptr;                              // 21
    errorSAXFunc error = nullptr;                                  // 22
    fatalErrorSAXFunc fatalError = nullptr;                        // 23
    getParameterEntitySAXFunc getParameterEntity = nullptr;        // 24
    cdataBlockSAXFunc cdataBlock = nullptr;                        // 25
    externalSubsetSAXFunc externalSubset = nullptr;                // 26
    // XML_SAX2_MAGIC: libxml2 reports errors through `serror`; the element events go through
    // startElement/endElement when set and the Ns slots are empty (namespaces unprocessed,
    // xmlns as plain attributes), else through startElementNs/endElementNs.
    unsigned int initialized = 0;                                  // 27
    void* _private = nullptr;                                      // 28
    StartElementNsFunc startElementNs = nullptr;                   // 29
    EndElementNsFunc endElementNs = nullptr;                       // 30
    // Receives the caller's user data (not the context's), then libxml2's error record.
    xmlStructuredErrorFunc serror = nullptr;                       // 31
    EntityExpansionFunc startEntityExpansion = nullptr;            // 32
    EntityExpansionFunc endEntityExpansion = nullptr;              // 33
};

}  // namespace platform::libxml
