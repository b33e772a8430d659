/*
 * Derives file names from source URIs and remembers them. A question first looks in the URI map;
 * on a miss a free name is chosen, then recorded in both the map and the set of used names. The
 * constructor records the main document first, so no later document can take its name. Stream
 * encodings are decided here too, for the derived directories to apply.
 */
#include "Converter/Output/TROutputDirectory.h"

namespace {

// The last segment of a URI's path, in its escaped form. A URI that does not parse is taken
// as a bare path.
QString lastPathSegmentOfURI(const QString& uri)
{
    const platform::URL url = platform::URL::URLWithString(uri);
    QString path = url.isNull() ? uri : url.percentEncodedPath();
    // "/a/b/" gives "b". The length check leaves a lone "/" whole, and its last segment is then
    // empty.
    if (path.length() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Without a slash lastIndexOf gives -1, so the whole text is the segment.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The text after the segment's last dot; empty when the segment has no dot after its start.
QString pathExtensionOfSegment(const QString& segment)
{
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? segment.mid(dot + 1) : QString();
}

// Only the last extension goes: "a.b.rng" becomes "a.b", and ".rng" stays as it is.
QString withoutPathExtension(const QString& segment)
{
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? segment.left(dot) : segment;
}

}  // namespace

TROutputDirectory::TROutputDirectory(const QString& mainSourceURI, const platform::URL& mainOutputURL,
                                     const QString& extension, platform::StringEncoding encoding,
                                     qint64 lineLength, qint64 indent)
    : m_mainInputExtension(pathExtensionOfSegment(lastPathSegmentOfURI(mainSourceURI))),
      m_mainOutputURL(mainOutputURL),
      m_lineSeparator(QStringLiteral("\n")),
      m_outputExtension(extension),
      m_defaultEncoding(encoding),
      m_lineLength(lineLength),
      m_indent(indent)
{
    // The main document's name comes from the output URL as given, without the extension and
    // numbering rules used for the others.
    recordFilename(mainSourceURI, lastPathSegmentOfURI(mainOutputURL.absoluteString()));
}

void TROutputDirectory::setEncoding(platform::StringEncoding encoding)
{
    m_defaultEncoding = encoding;
    m_alwaysUseDefaultEncoding = true;
}

QString TROutputDirectory::filenameForURI(const QString& sourceURI)
{
    if (const QString* known = m_URIMap.find(sourceURI))
        return *known;
    const QString filename = chooseFilenameForURI(sourceURI);
    // Recording must follow at once, since the chooser reserves nothing and would offer the same
    // name to the next document.
    recordFilename(sourceURI, filename);
    return filename;
}

QString TROutputDirectory::chooseFilenameForURI(const QString& sourceURI) const
{
    QString segment = lastPathSegmentOfURI(sourceURI);
    if (!m_mainInputExtension.isEmpty() && segment.endsWith(m_mainInputExtension))
        segment = withoutPathExtension(segment);
    const QString suffix = QLatin1Char('.') + m_outputExtension;
    QString candidate = segment + suffix;
    // With main extension "rng" and output extension "xsd", "/a/addr.rng" tries "addr.xsd", then
    // "addr1.xsd", then "addr2.xsd"; each number is added to the bare segment, not to the previous
    // candidate.
    for (int n = 1; m_usedFilenames.contains(candidate); ++n)
        candidate = segment + QString::number(n) + suffix;
    return candidate;
}

QString TROutputDirectory::referenceFromSourceURIToSourceURI(const QString&, const QString& to)
{
    return filenameForURI(to);
}

platform::StringEncoding TROutputDirectory::streamEncoding(platform::StringEncoding requested) const
{
    // The encoding given at construction does not override a request; only a call to setEncoding
    // makes the default win.
    return m_alwaysUseDefaultEncoding ? m_defaultEncoding : requested;
}

void TROutputDirectory::recordFilename(const QString& sourceURI, const QString& filename)
{
    m_URIMap.insertOrAssign(sourceURI, filename);
    m_usedFilenames.insert(filename);
}
