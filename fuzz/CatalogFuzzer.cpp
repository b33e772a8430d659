// The catalog file reader over any bytes, and the catalog entry of every rule it reads.
#include "FuzzSupport.h"

#include "QVXML/Catalog/QVCatalogFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QuorvelFuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QString base = QuorvelFuzz::fixtureURLString("catalog.xml");
    QVCatalogRuleList rules;
    platform::Error error;
    if (QVCatalogFile::parseRules(bytes, base, &rules, &error)) {
        for (const QVCatalogRule& rule : rules)
            QVCatalogFile::entryForRule(rule);
    }
    QuorvelFuzz::finishInput();
    return 0;
}
