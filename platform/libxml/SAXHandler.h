// The trampolines between a stock libxml2 SAX handler and a CallbackTable.
//
// Each trampoline finds its ParserContext from the libxml2 context it is called with,
// brings the entity-expansion stack in line (delivering the synthesised begin, reference
// and end events), computes the event's source positions, and calls the table's callback
// with the caller's user data inside a catch-all (ParserContext::deliver).
#pragma once

#include "platform/Range.h"
#include "platform/libxml/CallbackTable.h"
#include "platform/libxml/SourcePositions.h"

#include <cstdarg>

namespace platform::libxml {

class ParserContext;

class SAXHandler {
public:
    // Stock libxml2 2.9.14 takes the namespace-aware element path for every handler marked
    // XML_SAX2_MAGIC. A table that marks itself so but fills only startElement/endElement asks
    // for the plain path: its handler is marked 1 instead, and its errors arrive through
    // structuredError(), installed per thread during the parse.
    static bool wantsSAX1(const CallbackTable& callbacks);

    // The stock handler for `callbacks`. Slots that track positions or expansions are always
    // installed (harmlessly: they do what libxml2 does for an empty slot when the table's slot
    // is empty); the others only when the table fills them, so libxml2 chooses its paths as
    // it would for the table itself.
    static xmlSAXHandler build(const CallbackTable& callbacks, bool sax1);

    // The per-thread structured error handler of a SAX1-mode parse; `data` is its context.
    // Errors of other contexts go on to the handler that was installed before.
    static void structuredError(void* data, xmlErrorPtr error);

    // The context parsing on this thread, for nested contexts that lack our _private.
    static ParserContext* current();
    static void setCurrent(ParserContext* context);

private:
    static ParserContext* lookup(void* libxmlContext);
    static ParserContext* enter(void* libxmlContext);
    static int syncExpansions(ParserContext& context, xmlParserCtxtPtr libxmlContext);
    static void beginExpansion(ParserContext& context);
    static void endExpansion(ParserContext& context);
    static void emptyExpansion(ParserContext& context);
    static void deliverError(ParserContext& context, xmlErrorPtr error);
    static void deliverMessage(void* ctx, const char* slot, warningSAXFunc CallbackTable::*member, const char* message,
                               va_list arguments);
    static void characterData(void* ctx, const xmlChar* chars, int length, bool ignorable);
    static Range declarationRange(ParserContext& context, void* ctx, const char* keyword);
    static Range doctypeRange(ParserContext& context, void* ctx,
                              SourcePositions::Span (SourcePositions::*part)(qint64));
    template <auto Slot, typename RangeOf, typename... Arguments>
    static void forward(void* ctx, const char* slot, RangeOf&& rangeOf, Arguments... arguments);
    template <auto Slot, typename... Arguments>
    static auto ask(void* ctx, const char* slot, Arguments... arguments);
    template <typename Call>
    static void deliverTag(void* ctx, bool start, const char* slot, Call&& call);
    static Range tagRange(ParserContext& context, void* ctx, bool start);

    static void internalSubset(void* ctx, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID);
    static int isStandalone(void* ctx);
    static int hasInternalSubset(void* ctx);
    static int hasExternalSubset(void* ctx);
    static xmlParserInputPtr resolveEntity(void* ctx, const xmlChar* publicID, const xmlChar* systemID);
    static xmlEntityPtr getEntity(void* ctx, const xmlChar* name);
    static void entityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicID,
                           const xmlChar* systemID, xmlChar* content);
    static void notationDecl(void* ctx, const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID);
    static void attributeDecl(void* ctx, const xmlChar* element, const xmlChar* name, int type, int def,
                              const xmlChar* defaultValue, xmlEnumerationPtr tree);
    static void elementDecl(void* ctx, const xmlChar* name, int type, xmlElementContentPtr content);
    static void unparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar* publicID,
                                   const xmlChar* systemID, const xmlChar* notationName);
    static void setDocumentLocator(void* ctx, xmlSAXLocatorPtr locator);
    static void startDocument(void* ctx);
    static void endDocument(void* ctx);
    static void startElement(void* ctx, const xmlChar* name, const xmlChar** attributes);
    static void endElement(void* ctx, const xmlChar* name);
    static void reference(void* ctx, const xmlChar* name);
    static void characters(void* ctx, const xmlChar* chars, int length);
    static void ignorableWhitespace(void* ctx, const xmlChar* chars, int length);
    static void processingInstruction(void* ctx, const xmlChar* target, const xmlChar* data);
    static void comment(void* ctx, const xmlChar* text);
    static void warning(void* ctx, const char* message, ...);
    static void error(void* ctx, const char* message, ...);
    static void fatalError(void* ctx, const char* message, ...);
    static xmlEntityPtr getParameterEntity(void* ctx, const xmlChar* name);
    static void cdataBlock(void* ctx, const xmlChar* chars, int length);
    static void externalSubset(void* ctx, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID);
    static void startElementNs(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount,
                               int defaultedCount, const xmlChar** attributes);
    static void endElementNs(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI);
    static void serror(void* ctx, xmlErrorPtr error);
};

}  // namespace platform::libxml
