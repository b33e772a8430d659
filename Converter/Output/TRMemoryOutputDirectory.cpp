/*
 * Gives each document a memory stream and keeps it under the source URI, so the bytes can be
 * fetched by that same URI later. Names and encodings come from the base class, as for files on
 * disk.
 */
#include "Converter/Output/TRMemoryOutputDirectory.h"

#include "Converter/Output/TRMemoryOutputStream.h"

std::unique_ptr<TRMemoryOutputDirectory>
TRMemoryOutputDirectory::memoryOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
    const QString& mainSourceURI, const platform::URL& mainOutputURL, const QString& extension,
    platform::StringEncoding encoding, qint64 lineLength, qint64 indent)
{
    return std::unique_ptr<TRMemoryOutputDirectory>(
        new TRMemoryOutputDirectory(mainSourceURI, mainOutputURL, extension, encoding, lineLength, indent));
}

TRStreamPtr TRMemoryOutputDirectory::openStreamWithSourceURIEncoding(const QString& sourceURI,
                                                                     platform::StringEncoding encoding)
{
    const platform::StringEncoding used = streamEncoding(encoding);
    // Called only for its effect: it settles the name now, so that numbering among clashing names
    // follows the order of first use.
    filenameForURI(sourceURI);
    TRStreamPtr stream = TRStream::memoryStreamWithEncodingCharacterRepertoire(
        used, TRCharacterRepertoire::characterRepertoireWithEncoding(used));
    m_outputDirectory.insertOrAssign(sourceURI, stream);
    return stream;
}

QByteArray TRMemoryOutputDirectory::dataForSourceURI(const QString& sourceURI) const
{
    // An unknown URI gives a null stream and so empty bytes, the same answer as for a document
    // opened but not yet written.
    const TRStreamPtr stream = m_outputDirectory.value(sourceURI);
    // Every stream of this directory is a memory stream.
    return stream ? static_cast<const TRMemoryOutputStream&>(*stream->outputStream()).data() : QByteArray();
}
