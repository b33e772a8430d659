/*
 * Reads XML bytes into a libxml2 tree with the parser's own message callbacks cleared, and writes
 * a tree back out as UTF-8. Both read functions go through readWith: read can report
 * well-formedness, while readUnlessStopped looks for a stop request at each element and gives no
 * tree once one is seen at the end. Validity messages go a separate way, to the callbacks the
 * caller passes.
 */
#include "platform/libxml/SilentReader.h"

#include "platform/libxml/SourceLines.h"
#include "platform/libxml/ValidationStop.h"

#include <libxml/SAX2.h>

#include <climits>

namespace platform::libxml {

namespace {

struct SilentParserContextFree {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};

// Each element asks whether the validation it is read for has gone stale.
void stoppingStartElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                            int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                            const xmlChar** attributes)
{
    // This replaces libxml2's own callback, so it must still call it: that call is what adds the
    // element to the tree.
    xmlSAX2StartElementNs(context, localName, prefix, URI, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
    if (context && ValidationStop::requested())
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

OwnedTree readWith(const QByteArray& bytes, const QByteArray& URL, int options, bool* wellFormed,
                   const ValidityCallbacks& validity, bool stoppable)
{
    // xmlCtxtReadMemory takes the length as int, so longer input is refused before the cast below;
    // on this return and the next, wellFormed is not written.
    if (bytes.size() > INT_MAX)
        return nullptr;
    const std::unique_ptr<xmlParserCtxt, SilentParserContextFree> parser(xmlNewParserCtxt());
    if (!parser)
        return nullptr;
    if (parser->sax) {
        parser->sax->warning = nullptr;
        parser->sax->error = nullptr;
        parser->sax->serror = nullptr;
        if (stoppable)
            parser->sax->startElementNs = &stoppingStartElementNs;
    }
    // Without userData the context keeps libxml2's default, the parser context itself, which the
    // stock validity functions expect as their argument.
    if (validity.userData)
        parser->vctxt.userData = validity.userData;
    parser->vctxt.error = validity.error;
    parser->vctxt.warning = validity.warning;
    // Validity problems name the elements' lines: the editor's (SourceLines.h).
    const NodeLineScope lines(parser.get(), bytes);
    OwnedTree tree(xmlCtxtReadMemory(parser.get(), bytes.constData(), int(bytes.size()), URL.constData(), nullptr,
                                     options | SilentReader::ReadOptions));
    if (wellFormed)
        *wellFormed = parser->wellFormed != 0;
    // A stopped parse can still leave a partial tree, for instance with the recover option, so the
    // request is checked again here; one that comes after the last element discards the tree too.
    if (stoppable && ValidationStop::requested())
        return nullptr;
    return tree;
}

}  // namespace

ValidityCallbacks SilentReader::stockValidity()
{
    return {nullptr, xmlParserValidityError, xmlParserValidityWarning};
}

OwnedTree SilentReader::read(const QByteArray& bytes, const QByteArray& URL, int options, bool* wellFormed,
                             const ValidityCallbacks& validity)
{
    return readWith(bytes, URL, options, wellFormed, validity, false);
}

OwnedTree SilentReader::readUnlessStopped(const QByteArray& bytes, const QByteArray& URL, int options,
                                          const ValidityCallbacks& validity)
{
    return readWith(bytes, URL, options, nullptr, validity, true);
}

QByteArray SilentReader::dumpUTF8(xmlDocPtr tree)
{
    xmlChar* buffer = nullptr;
    int size = 0;
    if (tree)
        xmlDocDumpFormatMemoryEnc(tree, &buffer, &size, "UTF-8", 0);
    QByteArray bytes;
    if (buffer && size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(buffer), size);
    // The bytes were copied above, so the dump's buffer can go; for a null tree it is still null,
    // which xmlFree accepts.
    xmlFree(buffer);
    return bytes;
}

}  // namespace platform::libxml
