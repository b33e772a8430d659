// HTML to XML over any text, with and without the markup check. What comes out must be
// well-formed: the formatter reads it back without a problem.
#include "FuzzSupport.h"

#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Formatter/QVHTMLParser.h"

#include <cstdio>
#include <cstdlib>

namespace {

void convert(const QString& html, bool checkForMarkup)
{
    platform::Error error;
    const QString XML = QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(html, checkForMarkup, &error);
    if (XML.isNull())
        return;
    platform::Error problems;
    QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(XML, checkForMarkup, &problems);
    if (!problems.isNull()) {
        std::fprintf(stderr, "HTML converted to XML with problems:\n%s\n", qPrintable(problems.description()));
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
