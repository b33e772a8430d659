#include "platform/xml/XMLDeclarationReader.h"

#include "platform/libxml/Library.h"

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace platform::detail {

namespace {

// A context serves this many reads before it is replaced: its dictionary keeps every name it
// has read.
constexpr int ReadsPerContext = 20'000;

struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

xmlParserCtxtPtr threadContext()
{
    thread_local std::unique_ptr<xmlParserCtxt, ContextDeleter> t_context;
    thread_local int t_reads = 0;
    if (!t_context || ++t_reads > ReadsPerContext) {
        platform::libxml::Library::ensureInitialized();
        t_context.reset(xmlNewParserCtxt());
        t_reads = 0;
    }
    xmlParserCtxtPtr context = t_context.get();
    if (context) {
        xmlCtxtReset(context);
        xmlCtxtUseOptions(context, 0);  // whatever this thread's libxml2 defaults are now
    }
    return context;
}

// The kinds of declaration a text holds, by the keyword after each "<!".
struct DeclarationKinds {
    bool elements = false;
    bool attributes = false;
    bool entities = false;
    bool parameterEntities = false;
    bool notations = false;
};

DeclarationKinds kindsIn(const QByteArray& text)
{
    DeclarationKinds kinds;
    const char* p = text.constData();
    const char* const end = p + text.size();
    const auto follows = [&](const char* word, size_t length) {
        return size_t(end - p) >= length && std::memcmp(p, word, length) == 0;
    };
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p))))) {
        if (++p == end || *p != '!')
            continue;
        ++p;
        if (follows("ELEMENT", 7)) {
            kinds.elements = true;
        } else if (follows("ATTLIST", 7)) {
            kinds.attributes = kinds.elements = true;  // an attribute list also enters its element
        } else if (follows("NOTATION", 8)) {
            kinds.notations = true;
        } else if (follows("ENTITY", 6)) {
            const char* q = p + 6;
            while (q < end && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r'))
                ++q;
            (q < end && *q == '%' ? kinds.parameterEntities : kinds.entities) = true;
        }
    }
    return kinds;
}

// An empty DTD of `document` with a table of one entry for each kind of declaration `text`
// holds (making a table is not free either). libxml2 makes any other table it needs itself.
xmlDtdPtr newHolder(xmlDocPtr document, const QByteArray& text)
{
    xmlDtdPtr holder = xmlNewDtd(document, BAD_CAST "none", BAD_CAST "none", BAD_CAST "none");
    if (!holder)
        return nullptr;
    const DeclarationKinds kinds = kindsIn(text);
    if (kinds.elements)
        holder->elements = xmlHashCreate(1);
    if (kinds.attributes)
        holder->attributes = xmlHashCreate(1);
    if (kinds.entities)
        holder->entities = xmlHashCreate(1);
    if (kinds.parameterEntities)
        holder->pentities = xmlHashCreate(1);
    if (kinds.notations)
        holder->notations = xmlHashCreate(1);
    return holder;
}

}  // namespace

xmlDtdPtr XMLDeclarationReader::readHolder(const QByteArray& text)
{
    const xmlParserCtxtPtr context = threadContext();
    if (!context)
        return nullptr;
    // An input over the caller's bytes, as libxml2 reads an internal entity: no buffer of its
    // own to allocate and fill.
    xmlParserInputPtr input = xmlNewInputStream(context);
    if (!input)
        return nullptr;
    input->base = input->cur = reinterpret_cast<const xmlChar*>(text.constData());
    input->length = int(text.size());
    input->end = input->base + text.size();  // at the array's terminating zero
    if (xmlPushInput(context, input) < 0)  // frees the input
        return nullptr;
    xmlSwitchEncoding(context, XML_CHAR_ENCODING_UTF8);  // skips a byte-order mark

    // As xmlIOParseDTD reads an external subset.
    context->inSubset = 2;
    context->myDoc = xmlNewDoc(BAD_CAST "1.0");
    if (!context->myDoc)
        return nullptr;
    context->myDoc->properties = XML_DOC_INTERNAL;
    if (!newHolder(context->myDoc, text))
        return nullptr;
    xmlParseExternalSubset(context, BAD_CAST "none", BAD_CAST "none");

    xmlDtdPtr holder = nullptr;
    if (context->myDoc && context->wellFormed) {
        holder = context->myDoc->extSubset;
        context->myDoc->extSubset = nullptr;
        if (holder) {
            holder->doc = nullptr;
            for (xmlNodePtr child = holder->children; child; child = child->next)
                child->doc = nullptr;
        }
    }
    // The document and the input go now, the context stays for the thread's next read.
    xmlCtxtReset(context);
    return holder;
}

}  // namespace platform::detail
