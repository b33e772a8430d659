// Encoding detection over any bytes: the decoder that opens every file, the declaration reader
// and ICU's charset detection. Bytes that give no text must give the reason.
#include "FuzzSupport.h"

#include "QVServices/QVSEncodingUtils.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QuorvelFuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::StringEncoding encoding = platform::InvalidStringEncoding;
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(bytes, &encoding, &error);
    if (text.isNull() && error.isNull()) {
        std::fprintf(stderr, "Undecodable bytes gave no error\n");
        std::abort();
    }
    if (!text.isNull()) {
        QVSEncodingUtils::parseAttributes(text);
        QVSEncodingUtils::stringWithoutXMLProlog(text);
        QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, encoding);
    }
    QVSEncodingUtils::encodingFromXMLDeclarationWithDataDeclarationEncoding(bytes, platform::UTF8StringEncoding);
    QVSEncodingUtils::charsetForData(bytes);
    QuorvelFuzz::finishInput();
    return 0;
}
