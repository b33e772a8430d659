// An output directory that writes one file per document beside the main output file,
// replacing files of the same name. Keeps no record of the streams it opened.
#pragma once

#include "Converter/Output/TROutputDirectory.h"

#include <memory>

class TRLocalFileOutputDirectory final : public TROutputDirectory {
public:
    static std::unique_ptr<TRLocalFileOutputDirectory> localFileOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
        const QString& mainSourceURI, const platform::URL& mainOutputURL, const QString& extension,
        platform::StringEncoding encoding, qint64 lineLength, qint64 indent);

    TRStreamPtr openStreamWithSourceURIEncoding(const QString& sourceURI,
                                                platform::StringEncoding encoding) override;

private:
    using TROutputDirectory::TROutputDirectory;
};
