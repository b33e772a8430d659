// The schema converter over any text, checked by the round trip the grammar tests use: derive
// the schema documents of the instance as the editor does, compile the main one with libxml2
// (the web refused, the XML namespace's schema through the catalog) and validate the instance
// against it. The verdicts trusted:
//   - the converter reports an error: fine, whatever the input;
//   - the instance is not namespace-well-formed to libxml2: no property to check. The
//     converter's reader uses the events before a fatal error as they are and leaves the
//     document's problems to the markup parse, so what it derives from such a text cannot
//     be asked to validate it;
//   - otherwise the documents must include the main schema, compile, ask for no web URL and
//     validate the instance; anything else is a finding, printed with the derived texts, and
//     aborts so that libFuzzer keeps the input.
// Crashes, sanitizer reports and internal errors are findings on every input, as in every target.
#include "FuzzSupport.h"

#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "tests/QVXML/Grammar/RoundTrip/DerivedSchemaRoundTrip.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>

namespace {

// libxml2's verdict, read as the round trip reads the instance (entities substituted, no network).
bool isNamespaceWellFormed(const QByteArray& bytes)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return false;
    xmlDocPtr document = xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), "instance.xml", nullptr,
                                           XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool wellFormed = document && context->wellFormed && context->nsWellFormed;
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return wellFormed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QuorvelFuzz::initialise(argc, argv);
    // As the grammar tests set it up: standard schemas (xml.xsd) from Debian's copies.
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    QVExternalEntityLoader::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DerivedRoundTrip::Instance instance{QStringLiteral("instance.xml"),
                                              QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))};
    QString reported;
    const QMap<QString, QString> schemas = DerivedRoundTrip::schemasDerivedFromText(instance, &reported);
    if (reported.isEmpty() && isNamespaceWellFormed(instance.bytes)) {
        const QString failure = DerivedRoundTrip::roundTripFailure(schemas, {instance});
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "Derived schema round trip failed without a reported error:\n%s\n",
                         qPrintable(failure));
            std::abort();
        }
    }
    QuorvelFuzz::finishInput();
    return 0;
}
