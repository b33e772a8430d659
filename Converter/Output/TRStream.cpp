/*
 * Builds streams that pair an output target, in memory or in a file, with the encoding and
 * character repertoire its document needs. Both factories go through the one constructor, which
 * stores what it is given and writes nothing.
 */
#include "Converter/Output/TRStream.h"

#include "Converter/Output/TRFileOutputStream.h"
#include "Converter/Output/TRMemoryOutputStream.h"

std::shared_ptr<TRStream> TRStream::memoryStreamWithEncodingCharacterRepertoire(
    platform::StringEncoding encoding, std::shared_ptr<TRCharacterRepertoire> repertoire)
{
    return std::make_shared<TRStream>(std::make_shared<TRMemoryOutputStream>(), encoding, std::move(repertoire));
}

std::shared_ptr<TRStream> TRStream::localFileStreamWithPathEncodingCharacterRepertoire(
    const QString& path, platform::StringEncoding encoding, std::shared_ptr<TRCharacterRepertoire> repertoire)
{
    // The path is used up here: only the file stream receives it, and the returned object offers
    // no way to ask for it.
    return std::make_shared<TRStream>(std::make_shared<TRFileOutputStream>(path), encoding, std::move(repertoire));
}

TRStream::TRStream(std::shared_ptr<TROutputStream> outputStream, platform::StringEncoding encoding,
                   std::shared_ptr<TRCharacterRepertoire> repertoire)
    : m_outputStream(std::move(outputStream)), m_encoding(encoding), m_characterRepertoire(std::move(repertoire))
{
}
