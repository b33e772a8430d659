// HTML to XML over any text, with and without the markup check. What comes out must be
// well-formed XML. Namespace well-formedness is not asked for: prefixed HTML element names
// ("o:p") are kept as written, without a declaration.
#include "FuzzSupport.h"

#include "QVXML/Formatter/QVHTMLParser.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>

namespace {

// libxml2's own verdict on `text`, read as the UTF-8 it is handed over in.
bool isWellFormed(const QString& text, QString* problem)
{
    const QByteArray bytes = text.toUtf8();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE;
    xmlDocPtr document = xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), nullptr, "UTF-8", options);
    const bool wellFormed = document && context->wellFormed;
    if (!wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(context);
        *problem =
            error && error->message ? QString::fromUtf8(error->message).trimmed() : QStringLiteral("no document");
    }
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return wellFormed;
}

void convert(const QString& html, bool checkForMarkup)
{
    platform::Error error;
    const QString XML = QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(html, checkForMarkup, &error);
    if (XML.isNull())
        return;
    QString problem;
    if (!isWellFormed(XML, &problem)) {
        std::fprintf(stderr, "HTML converted to XML that is not well-formed: %s\nThe XML:\n%s\n", qPrintable(problem),
                     qPrintable(XML));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QuorvelFuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QuorvelFuzz::textOf(data, size);
    convert(html, true);
    convert(html, false);
    QuorvelFuzz::finishInput();
    return 0;
}
