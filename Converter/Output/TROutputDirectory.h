// The file names of the schema documents of one conversion and the streams they are written
// to. A document is known by its source URI (the URI of its TRXSDSchema; equal strings are one
// document); each gets one file name, settled the first time anyone asks (opening its stream
// or writing a reference to it), so that a document and every reference to it agree. All
// documents of a run lie in one folder: a reference is the bare file name.
//
// File names are URL path segments and keep their escaped form ("My%20Schema.xsd").
//
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Output/TRStream.h"
#include "platform/StringEncoding.h"
#include "platform/URL.h"

#include <QSet>
#include <QString>

class TROutputDirectory {
public:
    virtual ~TROutputDirectory() = default;

    // Sets the encoding of every stream opened from now on, whatever its document asks for.
    void setEncoding(platform::StringEncoding encoding);
    platform::StringEncoding defaultEncoding() const { return m_defaultEncoding; }

    // The file name of the document; chosen (and kept) on the first question.
    QString filenameForURI(const QString& sourceURI);
    // A new free name for the document: its last path segment (without its own extension
    // when the main source's extension ends it), the output extension, numbered 1, 2, ...
    // before the extension while the name is taken. Does not record it.
    QString chooseFilenameForURI(const QString& sourceURI) const;
    // How the document at `from` refers to the one at `to`: the bare file name of `to`.
    QString referenceFromSourceURIToSourceURI(const QString& from, const QString& to);

    // Opens the stream of the document, in `encoding` unless setEncoding was called.
    virtual TRStreamPtr openStreamWithSourceURIEncoding(const QString& sourceURI,
                                                        platform::StringEncoding encoding) = 0;

    const QString& lineSeparator() const { return m_lineSeparator; }
    qint64 lineLength() const { return m_lineLength; }
    qint64 indent() const { return m_indent; }
    void setIndent(qint64 indent) { m_indent = indent; }
    // Source URI to file name, in the order the names were settled (the main document first).
    const TROrderedMap<QString, QString>& URIMap() const { return m_URIMap; }
    const platform::URL& mainOutputURL() const { return m_mainOutputURL; }

protected:
    TROutputDirectory(const QString& mainSourceURI, const platform::URL& mainOutputURL, const QString& extension,
                      platform::StringEncoding encoding, qint64 lineLength, qint64 indent);

    // The encoding a stream opened for a document that asks for `requested` uses.
    platform::StringEncoding streamEncoding(platform::StringEncoding requested) const;

private:
    void recordFilename(const QString& sourceURI, const QString& filename);

    QString m_mainInputExtension;
    platform::URL m_mainOutputURL;
    QString m_lineSeparator;
    QString m_outputExtension;
    platform::StringEncoding m_defaultEncoding;
    bool m_alwaysUseDefaultEncoding = false;
    // Kept for the writers' sake; nothing breaks lines for their length.
    qint64 m_lineLength;
    qint64 m_indent;
    TROrderedMap<QString, QString> m_URIMap;
    QSet<QString> m_usedFilenames;
};
