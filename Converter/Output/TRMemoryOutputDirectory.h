// The output directory of a conversion: one memory stream per document, read back after the
// run. This is the directory the converter's entry points use.
#pragma once

#include "Converter/Output/TROutputDirectory.h"

#include <QByteArray>

#include <memory>

class TRMemoryOutputDirectory final : public TROutputDirectory {
public:
    static std::unique_ptr<TRMemoryOutputDirectory> memoryOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
        const QString& mainSourceURI, const platform::URL& mainOutputURL, const QString& extension,
        platform::StringEncoding encoding, qint64 lineLength, qint64 indent);

    // Opens (and keeps) a new memory stream; the document's name is settled now. Opening a
    // document twice replaces its earlier stream.
    TRStreamPtr openStreamWithSourceURIEncoding(const QString& sourceURI,
                                                platform::StringEncoding encoding) override;

    // Source URI to stream, in the order the streams were opened.
    const TROrderedMap<QString, TRStreamPtr>& outputDirectory() const { return m_outputDirectory; }
    // The bytes written to the document's stream; empty when it has none.
    QByteArray dataForSourceURI(const QString& sourceURI) const;

private:
    using TROutputDirectory::TROutputDirectory;

    TROrderedMap<QString, TRStreamPtr> m_outputDirectory;
};
