/*
 * Stands between libxml2's SAX callbacks and a caller's callback table. build() installs
 * trampolines; one that libxml2 calls finds the ParserContext behind the raw `ctx`, works out
 * where the event lies in the document's text, and runs the caller's callback through
 * ParserContext::deliver, which keeps that place readable meanwhile. Entering a context also
 * compares `ctx` with the stack of open entity expansions, so begin and end events are inferred
 * from which libxml2 context is reporting. Ranges depend on events being handled in text order,
 * since the position lookups carry state from one to the next. A stopped context delivers nothing
 * more.
 */
#include "platform/libxml/SAXHandler.h"

#include "platform/libxml/ErrorReport.h"
#include "platform/libxml/ParserContext.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace platform::libxml {

namespace {

// The fallback of lookup() for a `ctx` that does not lead to a ParserContext by itself. It is per
// thread, so it has to be set on the thread that runs the parse.
thread_local ParserContext* t_current = nullptr;

xmlParserCtxtPtr parserContext(void* ctx)
{
    return static_cast<xmlParserCtxtPtr>(ctx);
}

std::string formatMessage(const char* message, va_list arguments)
{
    // The arguments are walked twice, once to measure and once to write, and a va_list cannot be
    // reused after vsnprintf has consumed it, so the measuring pass gets a copy.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, message, copy);
    va_end(copy);
    // vsnprintf returns a negative length for a format it cannot process, which yields an empty
    // text. The second pass writes size() + 1 bytes, the last being the terminator that
    // std::string keeps room for.
    std::string text(size_t(qMax(length, 0)), '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, message, arguments);
    return text;
}

// Only these domains put a parser context in xmlError::ctxt; others put schema, XPath or
// validation contexts there, which must not be read as parser contexts.
bool carriesParserContext(const xmlError* error)
{
    return error->domain == XML_FROM_PARSER || error->domain == XML_FROM_NAMESPACE;
}

// `chars` with XML's line ends: "\r\n" and a lone "\r" read as "\n". `skipLeadingLF` drops a
// "\n" that completes the "\r" at the end of the piece before.
QByteArray normalisedLineEnds(const xmlChar* chars, int length, bool skipLeadingLF)
{
    QByteArray text;
    text.reserve(length);
    // "a\r\nb\rc" becomes "a\nb\nc". When the same text arrives as "a\r" and "\nb", the first
    // piece already gives "a\n", so the second is read with `skipLeadingLF` and gives only "b".
    for (int i = skipLeadingLF && length > 0 && chars[0] == '\n' ? 1 : 0; i < length; ++i) {
        if (chars[i] != '\r') {
            text.append(char(chars[i]));
            continue;
        }
        text.append('\n');
        if (i + 1 < length && chars[i + 1] == '\n')
            ++i;
    }
    return text;
}

}  // namespace

// Defined here, where every use is: the event's state in place around one callback.
template <typename Call>
void ParserContext::deliver(const char* slot, Range range, qint64 consumedOverride, Call&& call)
{
    if (m_stopped)
        return;
    // Saved and put back because deliveries can nest: a callback that sets off another event must
    // find its own range again once the inner one is done.
    const Range savedRange = m_eventRange;
    const qint64 savedConsumed = m_consumedOverride;
    m_eventRange = range;
    m_consumedOverride = consumedOverride;
    // The two restoring lines below are plain statements, so they depend on guarded() returning
    // normally whatever the callback does.
    guarded(this, nullptr, slot, call);
    m_eventRange = savedRange;
    m_consumedOverride = savedConsumed;
}

ParserContext* SAXHandler::current()
{
    return t_current;
}

// Replaces the pointer without keeping the one before. Code that nests one parse in another on the
// same thread has to read current() first and put that value back afterwards.
void SAXHandler::setCurrent(ParserContext* context)
{
    t_current = context;
}

// True only for a table that declares SAX2 yet fills just the older element slots. One namespace
// slot is enough to turn it off: with both startElement and startElementNs set the answer is
// false. The result is meant for the `sax1` argument of build().
bool SAXHandler::wantsSAX1(const CallbackTable& callbacks)
{
    return callbacks.initialized == XML_SAX2_MAGIC && (callbacks.startElement || callbacks.endElement)
        && !callbacks.startElementNs && !callbacks.endElementNs;
}

// A slot installed without a test has work to do even when the caller left it empty: moving the
// positions on, closing expansions, noting entity lookups or freeing an enumeration. The others
// are installed only when the caller's slot is set, and several of their trampolines call it
// without testing for null, so the two must stay in step.
xmlSAXHandler SAXHandler::build(const CallbackTable& c, bool sax1)
{
    xmlSAXHandler h{};
    h.internalSubset = &SAXHandler::internalSubset;
    h.isStandalone = c.isStandalone ? &SAXHandler::isStandalone : nullptr;
    h.hasInternalSubset = c.hasInternalSubset ? &SAXHandler::hasInternalSubset : nullptr;
    h.hasExternalSubset = c.hasExternalSubset ? &SAXHandler::hasExternalSubset : nullptr;
    h.resolveEntity = c.resolveEntity ? &SAXHandler::resolveEntity : nullptr;
    h.getEntity = &SAXHandler::getEntity;
    h.entityDecl = &SAXHandler::entityDecl;
    h.notationDecl = &SAXHandler::notationDecl;
    h.attributeDecl = &SAXHandler::attributeDecl;
    h.elementDecl = &SAXHandler::elementDecl;
    h.unparsedEntityDecl = &SAXHandler::unparsedEntityDecl;
    h.setDocumentLocator = c.setDocumentLocator ? &SAXHandler::setDocumentLocator : nullptr;
    h.startDocument = &SAXHandler::startDocument;
    h.endDocument = &SAXHandler::endDocument;
    h.startElement = c.startElement ? &SAXHandler::startElement : nullptr;
    h.endElement = c.endElement ? &SAXHandler::endElement : nullptr;
    h.reference = &SAXHandler::reference;
    h.characters = c.characters ? &SAXHandler::characters : nullptr;
    // libxml2 tests white space against `characters` only when the two pointers differ.
    if (c.ignorableWhitespace && c.ignorableWhitespace == c.characters)
        h.ignorableWhitespace = h.characters;
    else
        h.ignorableWhitespace = c.ignorableWhitespace ? &SAXHandler::ignorableWhitespace : nullptr;
    h.processingInstruction = &SAXHandler::processingInstruction;
    h.comment = &SAXHandler::comment;
    h.warning = c.warning ? &SAXHandler::warning : nullptr;
    h.error = c.error ? &SAXHandler::error : nullptr;
    h.fatalError = c.fatalError ? &SAXHandler::fatalError : nullptr;
    h.getParameterEntity = c.getParameterEntity ? &SAXHandler::getParameterEntity : nullptr;
    h.cdataBlock = c.cdataBlock ? &SAXHandler::cdataBlock : nullptr;
    h.externalSubset = &SAXHandler::externalSubset;
    // libxml2 uses the namespace element slots and the structured error slot only when this field
    // holds XML_SAX2_MAGIC. Any other value, here 1, selects startElement and endElement, and
    // serror is left empty below to match.
    h.initialized = sax1 ? 1 : c.initialized;
    h._private = c._private;
    h.startElementNs = c.startElementNs ? &SAXHandler::startElementNs : nullptr;
    h.endElementNs = c.endElementNs ? &SAXHandler::endElementNs : nullptr;
    h.serror = !sax1 && c.serror ? &SAXHandler::serror : nullptr;
    return h;
}

// Turns the `ctx` of a libxml2 callback, which may be the document's parser context or a nested
// one made for an entity's text, into the ParserContext. Null means the event must be dropped: no
// context is known, or the parse was stopped.
ParserContext* SAXHandler::lookup(void* ctx)
{
    ParserContext* context = ParserContext::fromContext(ctx);
    if (!context)
        context = t_current;
    if (!context || context->m_stopped)
        return nullptr;
    if (context->hasPositions() && ctx != context->m_context && context->m_context->instate == XML_PARSER_EOF) {
        // The document parse was stopped while an entity's text was being parsed on a
        // nested context, which libxml2 would otherwise go on parsing.
        xmlStopParser(parserContext(ctx));
        return nullptr;
    }
    return context;
}

// lookup() plus bringing the expansion stack in line with `ctx`. This may run the caller's begin
// and end callbacks before the event itself, so it belongs ahead of any range calculation.
ParserContext* SAXHandler::enter(void* ctx)
{
    ParserContext* context = lookup(ctx);
    if (!context)
        return nullptr;
    if (context->hasPositions())
        syncExpansions(*context, parserContext(ctx));
    // Tested again because a callback run by syncExpansions may have stopped the parse after
    // lookup() found it running.
    return context->m_stopped ? nullptr : context;
}

// ---- entity expansions ----

int SAXHandler::syncExpansions(ParserContext& context, xmlParserCtxtPtr ctxt)
{
    // The index of a context is the stack depth at which it reports. An unknown context is parsing
    // a newly entered entity, so it is pushed and its expansion begun. A known one means that
    // everything deeper has finished: with two expansions open, an event from index 1 closes the
    // inner one and returns 1.
    ExpansionTracker& tracker = context.m_expansions;
    const int index = tracker.indexOf(ctxt);
    if (index < 0) {
        tracker.push(ctxt);
        beginExpansion(context);
        return 0;
    }
    int closed = 0;
    // endExpansion pops its entry even when deliver() skips the callback of a stopped context, so
    // this loop still comes to an end.
    while (tracker.depth() > index) {
        endExpansion(context);
        ++closed;
    }
    return closed;
}

void SAXHandler::beginExpansion(ParserContext& context)
{
    Range range;
    qint64 consumed = -1;
    QByteArray name = context.m_expansions.top().entityName;
    // Only the outermost expansion has a reference in the document's own text. A nested one comes
    // from an entity's text, so it keeps the empty range and no consumed position.
    if (context.m_expansions.depth() == 1) {
        context.m_outerReference = context.m_positions.reference(context.readOffset());
        range = context.m_positions.range(context.m_outerReference);
        // While startEntityExpansion runs, the consumed position is given as the start of the
        // reference, although libxml2 has already read past it.
        if (!range.isNotFound())
            consumed = qint64(range.location);
        // With no name noted by a lookup, the name is cut out of the source bytes between "&" and
        // ";". For "&foo;" at bytes 10 to 15, mid(11, 3) gives "foo".
        if (name.isEmpty() && context.m_outerReference.isValid()) {
            const auto& span = context.m_outerReference;
            name = context.m_positions.utf8().mid(span.start + 1, span.end - span.start - 2);
        }
    }
    const CallbackTable& c = context.m_callbacks;
    void* const data = context.userDataFor(context.m_expansions.top().context);
    if (c.startEntityExpansion)
        context.deliver("startEntityExpansion", range, consumed, [&] { c.startEntityExpansion(data); });
    // The reference event is delivered here, at the beginning of the expansion, which is why
    // reference() stays silent when libxml2 reports the same reference after the entity's text.
    if (c.reference) {
        const auto* entity = reinterpret_cast<const xmlChar*>(name.constData());
        context.deliver("reference", range, -1, [&] { c.reference(data, entity); });
    }
}

void SAXHandler::endExpansion(ParserContext& context)
{
    // Worked out before pop(), which changes the depth. The entry also stays on the stack during
    // the callback, as its context supplies the user data.
    const bool outermost = context.m_expansions.depth() == 1;
    const Range range = outermost ? context.m_positions.range(context.m_outerReference) : Range{};
    const CallbackTable& c = context.m_callbacks;
    void* const data = context.userDataFor(context.m_expansions.top().context);
    if (c.endEntityExpansion)
        context.deliver("endEntityExpansion", range, -1, [&] { c.endEntityExpansion(data); });
    context.m_expansions.pop();
    // Forgotten once the outermost expansion ends, so the next one cannot take over a stale place.
    if (outermost)
        context.m_outerReference = {};
}

// For an internal entity whose text is empty, no nested context ever reports an event that would
// open the expansion, so begin, reference and end are delivered together here.
void SAXHandler::emptyExpansion(ParserContext& context)
{
    context.m_expansions.push(nullptr);  // no libxml2 context parses an empty text
    beginExpansion(context);
    endExpansion(context);
}

void SAXHandler::reference(void* ctx, const xmlChar* name)
{
    // Uses lookup() and not enter(), because the number of expansions closed by syncExpansions
    // decides below whether this reference was already reported.
    ParserContext* context = lookup(ctx);
    if (!context)
        return;
    xmlParserCtxtPtr ctxt = parserContext(ctx);
    Range range;
    if (context->hasPositions()) {
        // The reference that follows an expansion closes it: begin, reference and end are
        // delivered already.
        if (syncExpansions(*context, ctxt) > 0 || context->m_stopped)
            return;
        // Nothing was closed, yet getEntity noted an internal entity under this name on this
        // context: its text produced no event. What is left after this test is a reference that
        // was not expanded, which goes out as a plain event.
        if (context->m_expansions.lookedUpInternalEntity(ctxt, name)) {
            emptyExpansion(*context);
            return;
        }
        if (context->atDocumentLevel(ctxt))
            range = context->m_positions.range(context->m_positions.reference(context->readOffset()));
    }
    const CallbackTable& c = context->m_callbacks;
    if (c.reference)
        context->deliver("reference", range, -1, [&] { c.reference(context->userDataFor(ctx), name); });
}

// The caller's slot is asked first and libxml2's own lookup second. The result is noted in the
// expansion tracker, where beginExpansion finds the name and reference() recognises an internal
// entity.
xmlEntityPtr SAXHandler::getEntity(void* ctx, const xmlChar* name)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return nullptr;
    xmlParserCtxtPtr ctxt = parserContext(ctx);
    xmlEntityPtr entity = nullptr;
    const CallbackTable& c = context->m_callbacks;
    if (c.getEntity)
        context->deliver("getEntity", Range{}, -1, [&] { entity = c.getEntity(context->userDataFor(ctx), name); });
    // The callback may have stopped the parse. Its answer is then dropped, so that libxml2 does
    // not go on to expand the entity.
    if (context->m_stopped)
        return nullptr;
    // What libxml2 itself falls back to when the user data is the context, as here.
    if (!entity && ctxt->wellFormed == 1)
        entity = xmlSAX2GetEntity(ctxt, name);
    // Noted even when the result is null, so a lookup that failed replaces the one before it.
    if (context->hasPositions())
        context->m_expansions.noteLookup(ctxt, name, entity);
    return entity;
}

// ---- document, DTD and declarations ----

void SAXHandler::startDocument(void* ctx)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return;
    Range range;
    if (context->atDocumentLevel(parserContext(ctx))) {
        // libxml2 sends this event after reading the XML declaration, if there is one, so the text
        // from 0 to the read offset belongs to it. The end is stored in the positions before any
        // later event is looked up.
        const qint64 end = context->readOffset();
        context->m_positions.setLastEnd(end);
        range = context->m_positions.range({0, end});
    }
    const CallbackTable& c = context->m_callbacks;
    if (c.startDocument)
        context->deliver("startDocument", range, -1, [&] { c.startDocument(context->userDataFor(ctx)); });
}

void SAXHandler::endDocument(void* ctx)
{
    // Entered even when the slot is empty, because that closes expansions still open before the
    // document ends.
    ParserContext* context = enter(ctx);
    const CallbackTable* c = context ? &context->m_callbacks : nullptr;
    if (c && c->endDocument)
        context->deliver("endDocument", Range{}, -1, [&] { c->endDocument(context->userDataFor(ctx)); });
}

// The shape of most trampolines: the context of `ctx`; the event's range from `rangeOf`
// (always computed, as it moves the positions on, even when the slot is empty); then the
// slot's callback with the caller's user data and `arguments`, delivered at that range.
template <auto Slot, typename RangeOf, typename... Arguments>
void SAXHandler::forward(void* ctx, const char* slot, RangeOf&& rangeOf, Arguments... arguments)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return;
    const Range range = rangeOf(*context);
    const auto callback = context->m_callbacks.*Slot;
    if (callback)
        context->deliver(slot, range, -1, [&] { callback(context->userDataFor(ctx), arguments...); });
}

// A slot that answers libxml2 a value and has no place in the text (installed only when the
// table has it): 0 when the context is gone or the slot's callback throws.
template <auto Slot, typename... Arguments>
auto SAXHandler::ask(void* ctx, const char* slot, Arguments... arguments)
{
    ParserContext* context = enter(ctx);
    using Callback = std::remove_cvref_t<decltype(std::declval<const CallbackTable&>().*Slot)>;
    std::invoke_result_t<Callback, void*, Arguments...> answer{};
    if (context)
        context->deliver(slot, Range{}, -1,
                         [&] { answer = (context->m_callbacks.*Slot)(context->userDataFor(ctx), arguments...); });
    return answer;
}

void SAXHandler::internalSubset(void* ctx, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID)
{
    forward<&CallbackTable::internalSubset>(
        ctx, "internalSubset", [&](ParserContext& c) { return doctypeRange(c, ctx, &SourcePositions::doctypeStart); },
        name, externalID, systemID);
}

void SAXHandler::externalSubset(void* ctx, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID)
{
    forward<&CallbackTable::externalSubset>(
        ctx, "externalSubset", [&](ParserContext& c) { return doctypeRange(c, ctx, &SourcePositions::doctypeEnd); },
        name, externalID, systemID);
}

// `part` selects the piece of the DOCTYPE to look up: internalSubset passes doctypeStart and
// externalSubset doctypeEnd. An event from a nested context gets no range, since the read offset
// says nothing about a place in the entity's text.
Range SAXHandler::doctypeRange(ParserContext& context, void* ctx,
                               SourcePositions::Span (SourcePositions::*part)(qint64))
{
    if (!context.atDocumentLevel(parserContext(ctx)))
        return Range{};
    return context.m_positions.range((context.m_positions.*part)(context.readOffset()));
}

// `keyword` is the literal opening of the declaration to look for before the read offset. Parsed
// and unparsed entities both pass "<!ENTITY", as they share that syntax.
Range SAXHandler::declarationRange(ParserContext& context, void* ctx, const char* keyword)
{
    if (!context.atDocumentLevel(parserContext(ctx)))
        return Range{};
    return context.m_positions.range(context.m_positions.declaration(keyword, context.readOffset()));
}

void SAXHandler::entityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicID,
                            const xmlChar* systemID, xmlChar* content)
{
    forward<&CallbackTable::entityDecl>(
        ctx, "entityDecl", [&](ParserContext& c) { return declarationRange(c, ctx, "<!ENTITY"); }, name, type, publicID,
        systemID, content);
}

void SAXHandler::notationDecl(void* ctx, const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID)
{
    forward<&CallbackTable::notationDecl>(
        ctx, "notationDecl", [&](ParserContext& c) { return declarationRange(c, ctx, "<!NOTATION"); }, name, publicID,
        systemID);
}

// Written out instead of using forward() because `tree` changes owner: exactly one side must free
// it, the callback if it was reached and this method if it was not.
void SAXHandler::attributeDecl(void* ctx, const xmlChar* element, const xmlChar* name, int type, int def,
                               const xmlChar* defaultValue, xmlEnumerationPtr tree)
{
    ParserContext* context = enter(ctx);
    const CallbackTable* c = context ? &context->m_callbacks : nullptr;
    if (!c || !c->attributeDecl) {
        xmlFreeEnumeration(tree);  // the callback owns it; libxml2 frees it only for an empty slot
        return;
    }
    const Range range = declarationRange(*context, ctx, "<!ATTLIST");
    // deliver() may return without running the call. The flag is set before the callback is
    // entered, so a callback that fails halfway still counts as the owner and the enumeration is
    // not freed twice.
    bool delivered = false;
    context->deliver("attributeDecl", range, -1, [&] {
        delivered = true;
        c->attributeDecl(context->userDataFor(ctx), element, name, type, def, defaultValue, tree);
    });
    if (!delivered)
        xmlFreeEnumeration(tree);
}

void SAXHandler::elementDecl(void* ctx, const xmlChar* name, int type, xmlElementContentPtr content)
{
    forward<&CallbackTable::elementDecl>(
        ctx, "elementDecl", [&](ParserContext& c) { return declarationRange(c, ctx, "<!ELEMENT"); }, name, type,
        content);
}

void SAXHandler::unparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar* publicID,
                                    const xmlChar* systemID, const xmlChar* notationName)
{
    forward<&CallbackTable::unparsedEntityDecl>(
        ctx, "unparsedEntityDecl", [&](ParserContext& c) { return declarationRange(c, ctx, "<!ENTITY"); }, name,
        publicID, systemID, notationName);
}

// ---- pass-through slots ----

int SAXHandler::isStandalone(void* ctx)
{
    return ask<&CallbackTable::isStandalone>(ctx, "isStandalone");
}

int SAXHandler::hasInternalSubset(void* ctx)
{
    return ask<&CallbackTable::hasInternalSubset>(ctx, "hasInternalSubset");
}

int SAXHandler::hasExternalSubset(void* ctx)
{
    return ask<&CallbackTable::hasExternalSubset>(ctx, "hasExternalSubset");
}

xmlParserInputPtr SAXHandler::resolveEntity(void* ctx, const xmlChar* publicID, const xmlChar* systemID)
{
    ParserContext* context = enter(ctx);
    xmlParserInputPtr input = nullptr;
    if (context)
        context->deliver("resolveEntity", Range{}, -1,
                         [&] { input = context->m_callbacks.resolveEntity(context->userDataFor(ctx), publicID, systemID); });
    // The callback handed over an input and stopped the parse as well. The input is not passed on
    // to libxml2, so it has to be freed here or it would leak.
    if (context && context->m_stopped && input) {
        xmlFreeInputStream(input);
        input = nullptr;
    }
    return input;
}

xmlEntityPtr SAXHandler::getParameterEntity(void* ctx, const xmlChar* name)
{
    ParserContext* context = enter(ctx);
    xmlEntityPtr entity = nullptr;
    if (context)
        context->deliver("getParameterEntity", Range{}, -1,
                         [&] { entity = context->m_callbacks.getParameterEntity(context->userDataFor(ctx), name); });
    // An answer given together with a stop is dropped but not freed, unlike the input in
    // resolveEntity: the entity is not handed over to this method.
    return context && !context->m_stopped ? entity : nullptr;
}

void SAXHandler::setDocumentLocator(void* ctx, xmlSAXLocatorPtr locator)
{
    // lookup() is enough: handing over the locator neither opens nor closes an expansion.
    ParserContext* context = lookup(ctx);
    if (context)
        context->deliver("setDocumentLocator", Range{}, -1,
                         [&] { context->m_callbacks.setDocumentLocator(context->userDataFor(ctx), locator); });
}

// ---- content ----

Range SAXHandler::tagRange(ParserContext& context, void* ctx, bool start)
{
    if (!context.atDocumentLevel(parserContext(ctx)))
        return Range{};
    SourcePositions& positions = context.m_positions;
    if (!start)
        return positions.range(positions.endTag(context.readOffset()));
    // Besides finding the tag, this fills m_lexedAttributes, from which startElement derives the
    // attribute ranges. The tag's range must therefore be computed before the callback runs, as
    // deliverTag does.
    const SourcePositions::Span span = positions.startTag(context.readOffset(), context.m_lexedAttributes);
    if (!span.isValid())
        return Range{};
    // Spans count UTF-8 bytes, ranges count UTF-16 units. With one two-byte "é" ahead of it, an
    // ASCII tag at bytes 5 to 12 gets location 4 and length 7.
    const qint64 location = positions.utf16Index(span.start);
    return Range{quint64(location), quint64(positions.utf16Index(span.end) - location)};
}

// The tag trampolines: the context, the tag's range (start or end tag), and `call` with the
// tag's location and length (-1 both without a place in the text), delivered at that range.
template <typename Call>
void SAXHandler::deliverTag(void* ctx, bool start, const char* slot, Call&& call)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return;
    const Range range = tagRange(*context, ctx, start);
    const qint64 location = range.isNotFound() ? -1 : qint64(range.location);
    const qint64 length = range.isNotFound() ? -1 : qint64(range.length);
    context->deliver(slot, range, -1, [&] { call(*context, range, location, length); });
}

void SAXHandler::startElement(void* ctx, const xmlChar* name, const xmlChar** attributes)
{
    deliverTag(ctx, true, "startElement", [&](ParserContext& context, Range range, qint64 location, qint64 length) {
        // Stays null when the tag has no place in the text or no attributes, so the callback has
        // to test it before use.
        const AttributeRange* ranges = nullptr;
        if (!range.isNotFound() && attributes) {
            context.m_positions.attributeRanges(attributes, context.m_lexedAttributes, context.m_attributeRanges);
            // Points into a buffer of the context that the next start tag with attributes fills
            // again, so a callback must copy the ranges it wants to keep.
            ranges = context.m_attributeRanges.data();
        }
        context.m_callbacks.startElement(context.userDataFor(ctx), name, location, length, attributes, ranges);
    });
}

void SAXHandler::endElement(void* ctx, const xmlChar* name)
{
    deliverTag(ctx, false, "endElement", [&](ParserContext& context, Range, qint64 location, qint64 length) {
        context.m_callbacks.endElement(context.userDataFor(ctx), name, location, length);
    });
}

void SAXHandler::startElementNs(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                                int namespaceCount, const xmlChar** namespaces, int attributeCount,
                                int defaultedCount, const xmlChar** attributes)
{
    deliverTag(ctx, true, "startElementNs", [&](ParserContext& context, Range, qint64 location, qint64 length) {
        // The caller's slot takes location and length between the URI and the namespaces, which
        // libxml2's own signature does not have. The other arguments pass through unchanged and in
        // order.
        context.m_callbacks.startElementNs(context.userDataFor(ctx), localName, prefix, URI, location, length,
                                           namespaceCount, namespaces, attributeCount, defaultedCount, attributes);
    });
}

void SAXHandler::endElementNs(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI)
{
    deliverTag(ctx, false, "endElementNs", [&](ParserContext& context, Range, qint64 location, qint64 length) {
        context.m_callbacks.endElementNs(context.userDataFor(ctx), localName, prefix, URI, location, length);
    });
}

// Serves both text slots. Text at document level is located by where `chars` lies in the input;
// text from an entity gets no range.
void SAXHandler::characterData(void* ctx, const xmlChar* chars, int length, bool ignorable)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return;
    Range range;
    if (context->atDocumentLevel(parserContext(ctx))) {
        const qint64 offset = context->documentOffset(chars, length);
        range = context->m_positions.range(context->m_positions.characters(offset, chars, length, context->readOffset()));
    }
    // The consumed position during the callback is the start of this text and not the read offset,
    // which may already lie beyond its end.
    const qint64 consumed = range.isNotFound() ? -1 : qint64(range.location);
    const CallbackTable& c = context->m_callbacks;
    // Needs no null test, because build() installs either trampoline only when the matching slot
    // is set. If both slots hold the same function, white space arrives through characters().
    const auto call = ignorable ? c.ignorableWhitespace : c.characters;
    context->deliver(ignorable ? "ignorableWhitespace" : "characters", range, consumed,
                     [&] { call(context->userDataFor(ctx), chars, length); });
}

void SAXHandler::characters(void* ctx, const xmlChar* chars, int length)
{
    characterData(ctx, chars, length, false);
}

void SAXHandler::ignorableWhitespace(void* ctx, const xmlChar* chars, int length)
{
    characterData(ctx, chars, length, true);
}

void SAXHandler::cdataBlock(void* ctx, const xmlChar* chars, int length)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return;
    const qint64 offset = context->documentOffset(chars, length);
    Range range;
    if (context->atDocumentLevel(parserContext(ctx))) {
        SourcePositions& positions = context->m_positions;
        // libxml2 hands over a section that continues past the end of its buffer in pieces;
        // the first piece delivers the whole section from our copy of the same bytes.
        if (offset >= 0 && offset < context->m_cdataEnd) {
            if (offset + length >= context->m_cdataEnd)
                context->m_cdataEnd = -1;
            return;
        }
        SourcePositions::Span span = positions.cdataSection(offset, length, context->readOffset());
        // No complete section was found around this piece, so its end is searched for in our copy.
        // "<![CDATA[" takes nine bytes, so content cannot begin before offset 9.
        if (!span.isValid() && offset >= 9) {
            // If "]]>" has not arrived yet the result is negative, and the piece goes out as
            // libxml2 gave it, with `chars` and `length` untouched.
            const qint64 end = positions.utf8().indexOf("]]>", offset);
            if (end >= 0)
                span = positions.cdataSection(offset, int(end - offset), context->readOffset());
            if (span.isValid()) {
                chars = reinterpret_cast<const xmlChar*>(positions.utf8().constData() + offset);
                length = int(end - offset);
                context->m_cdataEnd = end;
            }
        }
        range = positions.range(span);
    }
    // libxml2's push parser hands a section's content over as it stands in the input, line
    // ends unnormalised (all other text arrives normalised). Pieces of one section follow each
    // other in the input, and one may end between "\r" and "\n".
    QByteArray normalised;
    // True only if this piece starts exactly where an earlier one ended in "\r". That "\r" was
    // already delivered as "\n", so a leading "\n" here is its second half and is dropped.
    const bool continuesCR = offset >= 0 && offset == context->m_cdataCREnd;
    // Cleared on each piece that gets this far, so the mark reaches no further than the next one.
    context->m_cdataCREnd = -1;
    // Text without "\r" is passed on uncopied. qMax keeps a negative length from turning into a
    // huge size_t.
    if (continuesCR || std::memchr(chars, '\r', size_t(qMax(length, 0)))) {
        if (length > 0 && chars[length - 1] == '\r' && offset >= 0)
            context->m_cdataCREnd = offset + length;
        normalised = normalisedLineEnds(chars, length, continuesCR);
        // `chars` now points into `normalised`, which is declared outside this block so that it
        // lives until the delivery below has finished.
        chars = reinterpret_cast<const xmlChar*>(normalised.constData());
        length = int(normalised.size());
    }
    // Past the nine characters of "<![CDATA[", to where the content starts: a section at location
    // 20 reports 29. The range still covers the place of the section itself.
    const qint64 consumed = range.isNotFound() ? -1 : qint64(range.location) + 9;
    context->deliver("cdataBlock", range, consumed,
                     [&] { context->m_callbacks.cdataBlock(context->userDataFor(ctx), chars, length); });
}

void SAXHandler::comment(void* ctx, const xmlChar* text)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return;
    Range range;
    // Looked up before the slot is tested, so that the positions move past the comment even if
    // nobody listens.
    if (context->atDocumentLevel(parserContext(ctx)))
        range = context->m_positions.range(context->m_positions.comment(context->readOffset()));
    const qint64 location = range.isNotFound() ? -1 : qint64(range.location);
    const qint64 length = range.isNotFound() ? -1 : qint64(range.length);
    const CallbackTable& c = context->m_callbacks;
    if (c.comment)
        context->deliver("comment", range, -1, [&] { c.comment(context->userDataFor(ctx), text, location, length); });
}

void SAXHandler::processingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    ParserContext* context = enter(ctx);
    if (!context)
        return;
    Range range;
    // Target and data help to find the instruction in the text. As with comments, the lookup
    // happens whether or not the slot is set.
    if (context->atDocumentLevel(parserContext(ctx)))
        range = context->m_positions.range(
            context->m_positions.processingInstruction(context->readOffset(), target, data));
    const CallbackTable& c = context->m_callbacks;
    if (c.processingInstruction)
        context->deliver("processingInstruction", range, -1,
                         [&] { c.processingInstruction(context->userDataFor(ctx), target, data); });
}

// ---- errors ----

// libxml2's printf-style reports: the message is formatted here, once, and handed to the slot as "%s".
void SAXHandler::deliverMessage(void* ctx, const char* slot, warningSAXFunc CallbackTable::*member, const char* message,
                                va_list arguments)
{
    // Formatted before enter(), which may run the caller's expansion callbacks. Passing the text
    // through "%s" keeps a percent sign in it, as in "50% done", from being read as a format
    // again.
    const std::string text = formatMessage(message, arguments);
    ParserContext* context = enter(ctx);
    if (context)
        context->deliver(slot, Range{}, -1,
                         [&] { (context->m_callbacks.*member)(context->userDataFor(ctx), "%s", text.c_str()); });
}

// The variable arguments can be opened only in the function that receives them, so warning, error
// and fatalError each start and end their own va_list and leave the rest to deliverMessage.
void SAXHandler::warning(void* ctx, const char* message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    deliverMessage(ctx, "warning", &CallbackTable::warning, message, arguments);
    va_end(arguments);
}

void SAXHandler::error(void* ctx, const char* message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    deliverMessage(ctx, "error", &CallbackTable::error, message, arguments);
    va_end(arguments);
}

void SAXHandler::fatalError(void* ctx, const char* message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    deliverMessage(ctx, "fatalError", &CallbackTable::fatalError, message, arguments);
    va_end(arguments);
}

void SAXHandler::serror(void* ctx, xmlErrorPtr error)
{
    ParserContext* context = enter(ctx);
    if (context)
        context->deliver("serror", Range{}, -1, [&] { context->m_callbacks.serror(context->userDataFor(ctx), error); });
}

// Picks one way out for an error: the structured slot if there is one, else the printf-style slot
// for its level, else ErrorReport without a handler. Fatal errors use the error slot, since only
// XML_ERR_WARNING is told apart.
void SAXHandler::deliverError(ParserContext& context, xmlErrorPtr error)
{
    const CallbackTable& c = context.m_callbacks;
    void* const data = context.userDataFor(error->ctxt);
    if (c.serror) {
        context.deliver("serror", Range{}, -1, [&] { c.serror(data, error); });
        return;
    }
    // Without a structured slot libxml2 writes its report through the warning or error slot.
    const auto channel = error->level == XML_ERR_WARNING ? c.warning : c.error;
    // Valid as a cast because structuredError has first established that the error's context is
    // one of this parse.
    auto* ctxt = static_cast<xmlParserCtxtPtr>(error->ctxt);
    if (channel)
        context.deliver(error->level == XML_ERR_WARNING ? "warning" : "error", Range{}, -1,
                        [&] { ErrorReport::report(error, ctxt, error->message, channel, data); });
    else
        ErrorReport::report(error, ctxt, error->message, nullptr, nullptr);
}

// A handler installed in libxml2 receives errors from other work as well, so each one is first
// sorted into those of the parse behind `data` and the rest.
void SAXHandler::structuredError(void* data, xmlErrorPtr error)
{
    auto* owner = static_cast<ParserContext*>(data);
    if (!owner || !error)
        return;
    void* ctx = error->ctxt;
    // The first two tests only compare pointers. The third goes through the context itself, so the
    // error's domain must be checked before it: a schema or XPath context must not be read as a
    // parser context.
    const bool ours = ctx
        && (ctx == owner->m_context || owner->m_expansions.indexOf(parserContext(ctx)) >= 0
            || (carriesParserContext(error) && ParserContext::fromContext(ctx) == owner));
    // Errors that belong elsewhere go to the handler that was registered before, with its own
    // data. Without one they are reported with a null parser context, because the type behind
    // error->ctxt is not established.
    if (!ours) {
        if (owner->m_previousErrorHandler)
            owner->m_previousErrorHandler(owner->m_previousErrorContext, error);
        else
            ErrorReport::report(error, nullptr, error->message, nullptr, nullptr);
        return;
    }
    // Entering may open or close expansions first, so the error reaches the caller in its proper
    // place among the events. After a stop it is dropped.
    ParserContext* context = enter(ctx);
    if (context)
        deliverError(*context, error);
}

}  // namespace platform::libxml
