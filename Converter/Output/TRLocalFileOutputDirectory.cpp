/*
 * Opens a document's stream in three steps: the base class settles the encoding and the file name,
 * the name is resolved against the main output URL, and a file stream is made on the resulting
 * path.
 */
#include "Converter/Output/TRLocalFileOutputDirectory.h"

std::unique_ptr<TRLocalFileOutputDirectory>
TRLocalFileOutputDirectory::localFileOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
    const QString& mainSourceURI, const platform::URL& mainOutputURL, const QString& extension,
    platform::StringEncoding encoding, qint64 lineLength, qint64 indent)
{
    // The inherited constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<TRLocalFileOutputDirectory>(
        new TRLocalFileOutputDirectory(mainSourceURI, mainOutputURL, extension, encoding, lineLength, indent));
}

TRStreamPtr TRLocalFileOutputDirectory::openStreamWithSourceURIEncoding(const QString& sourceURI,
                                                                        platform::StringEncoding encoding)
{
    const platform::StringEncoding used = streamEncoding(encoding);
    // File names are escaped path segments: resolved against the main file, they name a file
    // in its folder.
    const platform::URL file = platform::URL::URLWithStringRelativeToURL(filenameForURI(sourceURI), mainOutputURL());
    // The stream and its repertoire must share one encoding, or characters would be judged by the
    // wrong one.
    return TRStream::localFileStreamWithPathEncodingCharacterRepertoire(
        file.path(), used, TRCharacterRepertoire::characterRepertoireWithEncoding(used));
}
