// An opened output stream with the encoding of the document written to it and what that
// encoding can carry. The XML writer closes the stream; a memory stream's bytes are read
// afterwards through the output directory that opened it.
#pragma once

#include "Converter/Output/TRCharacterRepertoire.h"
#include "Converter/Output/TROutputStream.h"

#include <memory>

class TRStream {
public:
    // A new stream to memory. `repertoire` may be null (see TRXMLWriter).
    static std::shared_ptr<TRStream> memoryStreamWithEncodingCharacterRepertoire(
        platform::StringEncoding encoding, std::shared_ptr<TRCharacterRepertoire> repertoire);
    // A new stream that replaces the contents of the file at `path`.
    static std::shared_ptr<TRStream> localFileStreamWithPathEncodingCharacterRepertoire(
        const QString& path, platform::StringEncoding encoding, std::shared_ptr<TRCharacterRepertoire> repertoire);

    TRStream(std::shared_ptr<TROutputStream> outputStream, platform::StringEncoding encoding,
             std::shared_ptr<TRCharacterRepertoire> repertoire);

    const std::shared_ptr<TROutputStream>& outputStream() const { return m_outputStream; }
    platform::StringEncoding encoding() const { return m_encoding; }
    const std::shared_ptr<TRCharacterRepertoire>& characterRepertoire() const { return m_characterRepertoire; }

private:
    std::shared_ptr<TROutputStream> m_outputStream;
    platform::StringEncoding m_encoding;
    std::shared_ptr<TRCharacterRepertoire> m_characterRepertoire;
};

using TRStreamPtr = std::shared_ptr<TRStream>;
