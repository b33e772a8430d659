// The private folder of one external transformation, with fixed file names in it: the XML
// text (input.xml), the stylesheet text (stylesheet.xsl), what the command writes as result
// (results.xml), its standard output (output.log) and standard error (errors.log).
//
// The folder is made by mkdtemp from "/tmp/QuorvelTransform.XXXXXX": new, and readable only by
// the user. The user of a work area removes it with removeDirectory(), which reports a
// failure; a work area destroyed with its folder still there removes it as well, so that no
// folder is left behind on any path.
//
// Threads: one work area serves one transformation on one thread.
#pragma once

#include "platform/Error.h"
#include "platform/StringEncoding.h"
#include "platform/URL.h"

#include <QString>
#include <memory>

class QVXSLTransformationWorkArea {
public:
    // A new folder; null with the error "Unable to create temporary working directory in /tmp."
    static std::unique_ptr<QVXSLTransformationWorkArea> workAreaWithError(platform::Error* error);
    ~QVXSLTransformationWorkArea();
    QVXSLTransformationWorkArea(const QVXSLTransformationWorkArea&) = delete;
    QVXSLTransformationWorkArea& operator=(const QVXSLTransformationWorkArea&) = delete;

    // Writes the XML text to input.xml, then the stylesheet text to stylesheet.xsl, each
    // atomically in the encoding its own XML declaration names (UTF-8 without one; UTF-16 and
    // UTF-32 with a byte-order mark). False with the error of the first write that fails: a
    // text that cannot be written in its declared encoding is not written at all.
    bool populateWithXMLTextXSLTextError(const QString& XMLText, const QString& XSLText, platform::Error* error);

    // Removes the folder with everything in it; false with the file system's error.
    bool removeDirectory(platform::Error* error);

    // File URLs; no file exists before populate or the command writes it.
    const platform::URL& directory() const { return m_directory; }
    const platform::URL& XMLURL() const { return m_XMLURL; }
    const platform::URL& XSLURL() const { return m_XSLURL; }
    const platform::URL& resultsURL() const { return m_resultsURL; }
    const platform::URL& outputURL() const { return m_outputURL; }
    const platform::URL& errorURL() const { return m_errorURL; }

    // Folders this process made and has not removed yet (the tests' proof that none is left).
    static int liveDirectoryCount();

    // A file read back as XML text: the encoding from its byte-order mark, first bytes and
    // declaration (QVSEncodingUtils). Null with the error when it cannot be read or decoded.
    static QString XMLTextOfFile(const QString& path, platform::Error* error);
    // A file read back as plain text: the encoding of its byte-order mark, else UTF-8, else
    // windows-1252 (a log is never unreadable for its bytes). Null with the error when it
    // cannot be read.
    static QString plainTextOfFile(const QString& path, platform::Error* error);


private:
    explicit QVXSLTransformationWorkArea(const QString& directoryPath);
    static bool writeText(const QString& text, const platform::URL& url, platform::Error* error);

    platform::URL m_directory;
    platform::URL m_XMLURL;
    platform::URL m_XSLURL;
    platform::URL m_resultsURL;
    platform::URL m_outputURL;
    platform::URL m_errorURL;
    bool m_removed = false;
};
