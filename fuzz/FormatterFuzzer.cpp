// The formatter, both "Format" and "Force format", over any text. Besides crashes and sanitizer
// reports it checks that nothing is lost in the round: a text that parses clean formats to a
// text that parses clean as well.
#include "FuzzSupport.h"

#include "QVXML/Formatter/QVFormatter.h"

#include <cstdio>
#include <cstdlib>

namespace {

void formatTwice(const QString& text, bool checkForMarkup)
{
    platform::Error error;
    const QString formatted =
        QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(text, checkForMarkup, &error);
    if (formatted.isNull() || !error.isNull())
        return;
    platform::Error again;
    QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(formatted, checkForMarkup, &again);
    if (!again.isNull()) {
        std::fprintf(stderr, "A clean text formats to a text with problems:\n%s\nThe formatted text:\n%s\n",
                     qPrintable(again.description()), qPrintable(formatted));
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
    const QString text = QuorvelFuzz::textOf(data, size);
    formatTwice(text, true);
    formatTwice(text, false);
    QuorvelFuzz::finishInput();
    return 0;
}
