#include "platform/libxml/SilentReader.h"

#include "platform/libxml/SourceLines.h"

#include <climits>

namespace platform::libxml {

namespace {

struct SilentParserContextFree {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};

}  // namespace

ValidityCallbacks SilentReader::stockValidity()
{
    return {nullptr, xmlParserValidityError, xmlParserValidityWarning};
}

OwnedTree SilentReader::read(const QByteArray& bytes, const QByteArray& URL, int options, bool* wellFormed,
                             const ValidityCallbacks& validity)
{
    if (bytes.size() > INT_MAX)
        return nullptr;
    const std::unique_ptr<xmlParserCtxt, SilentParserContextFree> parser(xmlNewParserCtxt());
    if (!parser)
        return nullptr;
    if (parser->sax) {
        parser->sax->warning = nullptr;
        parser->sax->error = nullptr;
        parser->sax->serror = nullptr;
    }
    if (validity.userData)
        parser->vctxt.userData = validity.userData;
    parser->vctxt.error = validity.error;
    parser->vctxt.warning = validity.warning;
    // Validity problems name the elements' lines: the editor's (SourceLines.h).
    const NodeLineScope lines(parser.get(), bytes);
    OwnedTree tree(xmlCtxtReadMemory(parser.get(), bytes.constData(), int(bytes.size()), URL.constData(), nullptr,
                                     options | ReadOptions));
    if (wellFormed)
        *wellFormed = parser->wellFormed != 0;
    return tree;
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
    xmlFree(buffer);
    return bytes;
}

}  // namespace platform::libxml
