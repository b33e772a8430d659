/*
 * Creates a private temporary folder, writes the two input texts into it and reads files back as
 * text. A work area comes from workAreaWithError, is filled by populateWithXMLTextXSLTextError and
 * ends with removeDirectory or, failing that, with the destructor. The flag m_removed ties these
 * last two together, so the folder is counted out once in the process-wide atomic counter. The
 * reading methods are static and need no work area, only a path.
 */
#include "QVXML/Transform/QVXSLTransformationWorkArea.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "platform/StringEncoder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <filesystem>
#include <stdlib.h>

namespace {

std::atomic<int> g_liveDirectories{0};

// The platform's numbers of its file errors.
enum FileErrorCode : qint64 {
    FileReadUnknownError = 256,
    FileWriteUnknownError = 512,
    FileWriteInapplicableStringEncodingError = 517,
};

// Builds the record shared by the read and write failures, with the path stored beside the
// description so that a caller can tell which file was meant.
platform::Error fileError(qint64 code, const QString& path, const QString& description)
{
    return platform::Error(platform::CocoaErrorDomain, code,
                           {{platform::LocalizedDescriptionKey, description}, {platform::FilePathErrorKey, path}});
}

QString encodingName(platform::StringEncoding encoding)
{
    const QString name = platform::IANACharSetNameForStringEncoding(encoding);
    return name.isNull() ? QStringLiteral("an unknown encoding") : name;
}

// The text in `encoding`; the encodings whose byte order comes from a mark get one.
bool encode(const QString& text, platform::StringEncoding encoding, QByteArray* bytes)
{
    // Strict encoding refuses a character the encoding lacks instead of replacing it, so the
    // stylesheet or document is not altered silently. For example, "€" cannot be written as
    // ISO-8859-1.
    if (!platform::encodeStrictly(text, encoding, bytes))
        return false;
    // Both marks are the big-endian ones, so the bytes that follow have to be in that order. The
    // UTF-32 mark needs its length of 4 because it begins with zero bytes, which would end a C
    // string at once.
    if (encoding == platform::UTF16StringEncoding)
        bytes->prepend("\xFE\xFF", 2);
    else if (encoding == platform::UTF32StringEncoding)
        bytes->prepend("\x00\x00\xFE\xFF", 4);
    return true;
}

// A null array means that the file could not be opened and that the error is set; an empty file
// gives an empty array that is not null. The callers rely on this difference.
QByteArray readBytes(const QString& path, platform::Error* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::setError(error, fileError(FileReadUnknownError, path,
                                            QStringLiteral("The file “%1” couldn’t be opened: %2")
                                                .arg(QFileInfo(path).fileName(), file.errorString())));
        return {};
    }
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray("");  // read, and empty
    return bytes;
}

// The encoding a byte-order mark at the start of `bytes` names, else InvalidStringEncoding.
platform::StringEncoding markedEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return platform::UTF8StringEncoding;
    // UTF-32 has to be tested before UTF-16: its little-endian mark FF FE 00 00 begins with FF FE,
    // so the other order would take such a file for UTF-16.
    if (bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)) || bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
        return platform::UTF32StringEncoding;
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE"))
        return platform::UTF16StringEncoding;
    return platform::InvalidStringEncoding;
}

}  // namespace

std::unique_ptr<QVXSLTransformationWorkArea> QVXSLTransformationWorkArea::workAreaWithError(platform::Error* error)
{
    // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
    // characters in place and the result is read from the same buffer.
    char path[] = "/tmp/QuorvelTransform.XXXXXX";
    static_assert(sizeof path == 29, "the template is 28 characters");
    if (!mkdtemp(path)) {
        QVLogFunction(QVLogLevelInformation, "unable to create temporary directory using template %s!", path);
        platform::setError(error, platform::errorWithDescription(
                                      QVErrorDomain, 0, QStringLiteral("Unable to create temporary working directory in /tmp.")));
        return nullptr;
    }
    // Counted only once the folder exists; the matching decrement is in removeDirectory.
    ++g_liveDirectories;
    return std::unique_ptr<QVXSLTransformationWorkArea>(new QVXSLTransformationWorkArea(QFile::decodeName(path)));
}

int QVXSLTransformationWorkArea::liveDirectoryCount()
{
    return g_liveDirectories.load();
}

// Only builds URLs and touches no file. The folder must exist already, since from here on the
// object owns it and will remove it.
QVXSLTransformationWorkArea::QVXSLTransformationWorkArea(const QString& directoryPath)
    : m_directory(platform::URL::fileURLWithPathIsDirectory(directoryPath, true)),
      m_XMLURL(platform::URL::fileURLWithPath(directoryPath + QStringLiteral("/input.xml"))),
      m_XSLURL(platform::URL::fileURLWithPath(directoryPath + QStringLiteral("/stylesheet.xsl"))),
      m_resultsURL(platform::URL::fileURLWithPath(directoryPath + QStringLiteral("/results.xml"))),
      m_outputURL(platform::URL::fileURLWithPath(directoryPath + QStringLiteral("/output.log"))),
      m_errorURL(platform::URL::fileURLWithPath(directoryPath + QStringLiteral("/errors.log")))
{
}

QVXSLTransformationWorkArea::~QVXSLTransformationWorkArea()
{
    if (m_removed)
        return;
    platform::Error error;
    // A destructor has no caller to report to, so a failure is only logged. The folder then stays
    // in the live count.
    if (!removeDirectory(&error))
        QVLog(QVLogLevelInformation, "unable to remove temporary working directory %@: %@", m_directory.path(),
              error.description());
}

bool QVXSLTransformationWorkArea::writeText(const QString& text, const platform::URL& url, platform::Error* error)
{
    const QString path = url.path();
    const QString name = QFileInfo(path).fileName();
    // The encoding is taken from the text's own declaration so that the bytes on disk agree with
    // what a parser will read there. A text declaring ISO-8859-1 is therefore written as
    // ISO-8859-1, and one without a declaration as UTF-8.
    const platform::StringEncoding encoding =
        QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, platform::UTF8StringEncoding);
    QByteArray bytes;
    if (!encode(text, encoding, &bytes))
        return platform::setError(error, fileError(FileWriteInapplicableStringEncodingError, path,
                                                   QStringLiteral("The file “%1” couldn’t be saved using text encoding %2.")
                                                       .arg(name, encodingName(encoding))));
    QSaveFile file(path);
    // The order matters: QSaveFile writes to a temporary file and commit() renames it into place.
    // A failed open or a short write ends the chain before commit(), so no partial file appears
    // under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return platform::setError(error, fileError(FileWriteUnknownError, path,
                                                   QStringLiteral("The file “%1” couldn’t be saved: %2")
                                                       .arg(name, file.errorString())));
    return true;
}

bool QVXSLTransformationWorkArea::populateWithXMLTextXSLTextError(const QString& XMLText, const QString& XSLText,
                                                                   platform::Error* error)
{
    // The && stops at the first failure, which keeps its error from being overwritten. When the
    // second write fails, input.xml is already there and goes with the folder.
    return writeText(XMLText, m_XMLURL, error) && writeText(XSLText, m_XSLURL, error);
}

bool QVXSLTransformationWorkArea::removeDirectory(platform::Error* error)
{
    std::error_code failure;
    // encodeName reverses the decodeName used at creation, giving back the file system's bytes.
    // The overload with an error code reports failures through it instead of throwing a
    // filesystem_error.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_directory.path()).toStdString()), failure);
    if (failure)
        return platform::setError(error, platform::Error(platform::POSIXErrorDomain, failure.value(),
                                                         {{platform::LocalizedDescriptionKey,
                                                           QString::fromStdString(failure.message())},
                                                          {platform::FilePathErrorKey, m_directory.path()}}));
    // A repeated call finds nothing to delete, which remove_all does not treat as an error, so it
    // succeeds again. This test keeps it from lowering the count twice.
    if (!m_removed)
        --g_liveDirectories;
    m_removed = true;
    return true;
}

QString QVXSLTransformationWorkArea::XMLTextOfFile(const QString& path, platform::Error* error)
{
    const QByteArray bytes = readBytes(path, error);
    if (bytes.isNull())
        return {};
    return QVSEncodingUtils::stringFromDataEncodingError(bytes, nullptr, error);
}

QString QVXSLTransformationWorkArea::plainTextOfFile(const QString& path, platform::Error* error)
{
    const QByteArray bytes = readBytes(path, error);
    if (bytes.isNull())
        return {};
    QString text;
    // A mark is only a first guess: when the bytes do not decode as it says, the text is tried as
    // UTF-8 like an unmarked file.
    const platform::StringEncoding marked = markedEncoding(bytes);
    if (marked != platform::InvalidStringEncoding && platform::decodeStrictly(bytes, marked, &text))
        return text;
    if (platform::decodeStrictly(bytes, platform::UTF8StringEncoding, &text))
        return text;
    // Reached only when the bytes are not valid UTF-8, such as a lone E9, which is "é" in
    // windows-1252. UTF-8 has to come first, because windows-1252 would accept most UTF-8 text and
    // garble it.
    platform::decodeStrictly(bytes, platform::WindowsCP1252StringEncoding, &text);
    // Latin-1 gives every byte a character, so this last step cannot fail, even for a byte that
    // windows-1252 leaves unassigned, such as 81.
    return text.isNull() ? QString::fromLatin1(bytes) : text;
}
