/*
 * Loads, converts and saves a document whose text lives in one of two places: the primary window
 * controller when there is one, otherwise m_fileContents. Reading fills a ReadResult and take()
 * installs it only on success, so a failed read leaves text, encoding and format as they were. On
 * saving, the encoding declared in the text decides the bytes, and m_format decides whether they
 * go out as text or as a property list. The edited state follows the undo manager once one is set,
 * and the watched path in QVDocumentList follows m_fileURL.
 */
#include "app/Document/QVDocument.h"

#include "app/Document/QVDocumentList.h"
#include "app/Document/QVDocumentPrinter.h"
#include "app/Editor/QVTextFileContents.h"
#include "app/QVPreferences.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVServices/QVSURLCacheDelegate.h"
#include "platform/plist/PropertyListSerialization.h"

#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QWidget>

namespace {

// Handed to the factory on each makeWindowControllers call, so a change does not reach controllers
// that already exist.
bool s_asynchronousMarkup = true;
// A static inside a function is built on first use, so a factory can be installed at any point of
// start-up. While it is empty, makeWindowControllers does nothing.
QVDocument::WindowControllerFactory& windowControllerFactory()
{
    static QVDocument::WindowControllerFactory factory;
    return factory;
}
// While this is empty, setWebPreviewIsVisible falls back to a plain
// QVWebPreviewControllerInterface.
QVDocument::WebPreviewControllerFactory& webPreviewFactory()
{
    static QVDocument::WebPreviewControllerFactory factory;
    return factory;
}
// When set, it stands in for the file dialog in saveDocumentAs; an empty path from it means the
// user cancelled.
QVDocument::SavePanelRunner& savePanelRunner()
{
    static QVDocument::SavePanelRunner runner;
    return runner;
}

const QString WebPreviewIsVisibleKey = QStringLiteral("webPreviewIsVisible");

// The platform's codes of file errors.
constexpr qint64 FileReadUnknownError = 256;
constexpr qint64 FileReadNoSuchFileError = 260;
constexpr qint64 FileReadNoPermissionError = 257;
constexpr qint64 FileWriteUnknownError = 512;
constexpr qint64 FileWriteUnsupportedSchemeError = 518;
constexpr qint64 FileWriteInapplicableStringEncodingError = 517;

platform::Error fileError(qint64 code, const QString& path, const QString& reason)
{
    return platform::Error(platform::CocoaErrorDomain, code,
                           {{platform::FilePathErrorKey, path}, {platform::LocalizedFailureReasonKey, reason}});
}

// True for the whole family, whatever the byte order. textContentsForSaving relies on this to
// match a declared "UTF-16" with a file that was read as little-endian.
bool isUTF16(platform::StringEncoding e)
{
    return e == platform::UTF16StringEncoding || e == platform::UTF16BigEndianStringEncoding
        || e == platform::UTF16LittleEndianStringEncoding;
}

bool isUTF32(platform::StringEncoding e)
{
    return e == platform::UTF32StringEncoding || e == platform::UTF32BigEndianStringEncoding
        || e == platform::UTF32LittleEndianStringEncoding;
}

}  // namespace

// Holds a read until it has succeeded. The defaults matter: the branch of readURLInto for other
// than file URLs sets just text and encoding, and so leaves an empty mark and the text format.
struct QVDocument::ReadResult {
    QString text;
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    QByteArray byteOrderMark;
    qint32 format = QVDocumentFormatText;
};

QVDocument::QVDocument(QObject* parent) : QObject(parent)
{
    // These settings are copied once, so later changes to the preferences do not alter this
    // document through these members.
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    m_lineWrap = preferences->lineWrap();
    m_wordWrap = preferences->wordWrap();
    m_preferredWebPreviewFrame = QVPreferences::webPreviewFrame();
}

QVDocument::~QVDocument()
{
    // The handler installed in the undo manager captures this, so it has to be taken off before
    // the document is gone.
    setUndoManager(nullptr);
    // Balances the watchPath call made by setFileURL for the current path.
    if (m_fileURL.isFileURL())
        QVDocumentList::sharedDocumentList().stopWatchingPath(m_fileURL.path());
}

// --- Class-wide -------------------------------------------------------------------------------

bool QVDocument::asynchronousMarkup()
{
    return s_asynchronousMarkup;
}
void QVDocument::setAsynchronousMarkup(bool on)
{
    s_asynchronousMarkup = on;
}
void QVDocument::setWindowControllerFactory(WindowControllerFactory factory)
{
    windowControllerFactory() = std::move(factory);
}
void QVDocument::setWebPreviewControllerFactory(WebPreviewControllerFactory factory)
{
    webPreviewFactory() = std::move(factory);
}
void QVDocument::setSavePanelRunner(SavePanelRunner runner)
{
    savePanelRunner() = std::move(runner);
}

// --- Window controllers -----------------------------------------------------------------------

void QVDocument::makeWindowControllers()
{
    // Calling an empty std::function would throw, so a missing factory is treated as "no windows".
    if (!windowControllerFactory())
        return;
    auto controller = windowControllerFactory()(*this, s_asynchronousMarkup);
    if (!controller)
        return;
    // The test is for null, not empty: an empty file was still read and must be handed over.
    // Clearing m_fileContents afterwards leaves the controller as the one holder of the text.
    if (!m_fileContents.isNull()) {
        controller->setFileContents(m_fileContents);
        m_fileContents = QString();
    }
    addWindowController(controller);
}

// Null and already listed controllers are ignored, so the list has no null entries and no
// duplicates.
void QVDocument::addWindowController(const std::shared_ptr<QVWindowController>& controller)
{
    if (controller
        && std::find(m_windowControllers.begin(), m_windowControllers.end(), controller) == m_windowControllers.end())
        m_windowControllers.push_back(controller);
}

void QVDocument::removeWindowController(const QVWindowController* controller)
{
    // Decided before the erase, because the controller can no longer be looked up as the preview
    // once it has left the list. The will and did notifications must enclose the erase so that
    // observers see the old and the new value.
    const bool isWebPreview = controller && controller == webPreviewWindowController().get();
    if (isWebPreview)
        willChangeValueForKey(WebPreviewIsVisibleKey);
    std::erase_if(m_windowControllers, [&](const auto& c) { return c.get() == controller; });
    if (isWebPreview)
        didChangeValueForKey(WebPreviewIsVisibleKey);
}

QString QVDocument::XMLText() const
{
    if (auto primary = primaryWindowController())
        return primary->XMLText();
    // Callers get an empty string rather than a null one when nothing has been loaded, so here
    // they cannot tell "no text" from "empty text".
    return m_fileContents.isNull() ? QString(QLatin1String("")) : m_fileContents;
}

void QVDocument::setXMLText(const QString& text)
{
    if (auto primary = primaryWindowController())
        primary->setXMLText(text);
    else
        m_fileContents = text;
}

std::shared_ptr<QVXML> QVDocument::XML() const
{
    auto primary = primaryWindowController();
    // The parsed form exists only in the window controller; callers must expect null for a
    // document without a primary one.
    return primary ? primary->XML() : nullptr;
}

void QVDocument::setSelectedRanges(const std::vector<platform::Range>& ranges)
{
    if (auto primary = primaryWindowController())
        primary->setSelectedRanges(ranges);
}

void QVDocument::setVisibleRect(const platform::Rect& rect)
{
    if (auto primary = primaryWindowController())
        primary->setVisibleRect(rect);
}

void QVDocument::prepareSavePanel(QFileDialog* panel)
{
    if (auto primary = primaryWindowController())
        primary->prepareSavePanel(panel);
}

void QVDocument::setSearchStringFromFindPasteboard()
{
    if (auto primary = primaryWindowController())
        primary->setSearchStringFromFindPasteboard();
}

// --- Reading ----------------------------------------------------------------------------------

bool QVDocument::initWithContentsOfURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error)
{
    // Type and location are adopted only after the read succeeds, so a failure starts no file
    // watching and emits no name change.
    if (!readFromURLOfTypeError(url, type, error))
        return false;
    m_fileType = type;
    setFileURL(url);
    return true;
}

bool QVDocument::readFromURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error)
{
    // Clears what an earlier call may have left in the caller's error, so that a success is not
    // mistaken for a failure.
    platform::setError(error, platform::Error());
    QVLog(QVLogLevelInformation, "starting, for URL %@ and type %@...", url.displayString(), type);
    ReadResult result;
    // A local error is used because the caller may pass null.
    platform::Error readError;
    if (!readURLInto(url, type, result, &readError)) {
        if (error)
            QVLog(QVLogLevelError, "failed: %@", readError.description());
        else
            QVLog(QVLogLevelError, "failed");
        platform::setError(error, readError);
        return false;
    }
    // Taken now because take() moves the text out of result.
    const qsizetype length = result.text.size();
    take(std::move(result));
    QVLog(QVLogLevelInformation, "successfully loaded %lu characters", quint64(length));
    return true;
}

bool QVDocument::readURLInto(const platform::URL& url, const QString& type, ReadResult& result,
                             platform::Error* error) const
{
    // A file is read as raw bytes and goes through property list detection and text decoding. For
    // other URLs the cache delivers text already decoded, so that branch does neither and the
    // document gets the text format.
    if (url.isFileURL()) {
        QFile file(url.path());
        if (!file.open(QIODevice::ReadOnly)) {
            // Existence is tested first, so a missing file gets its own code; only then does a
            // permission problem count, and whatever is left is "unknown".
            const qint64 code = !file.exists()                  ? FileReadNoSuchFileError
                : file.error() == QFileDevice::PermissionsError ? FileReadNoPermissionError
                                                                : FileReadUnknownError;
            return platform::setError(error, fileError(code, url.path(), file.errorString()));
        }
        const QByteArray data = file.readAll();
        // readAll returns the bytes it got even when reading broke off, so the device's error
        // state has to be checked or a truncated file would load as complete.
        if (file.error() != QFileDevice::NoError)
            return platform::setError(error, fileError(FileReadUnknownError, url.path(), file.errorString()));
        return readDataInto(data, type, result, error);
    }
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    const QString text =
        QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(url, &encoding, false, true, error);
    // Only null is a failure; an empty text is a valid document.
    if (text.isNull())
        return false;
    result.text = text;
    result.encoding = encoding;
    return true;
}

bool QVDocument::readFromDataOfTypeError(const QByteArray& data, const QString& type, platform::Error* error)
{
    ReadResult result;
    if (!readDataInto(data, type, result, error))
        return false;
    take(std::move(result));
    return true;
}

bool QVDocument::readDataInto(const QByteArray& data, const QString& type, ReadResult& result,
                              platform::Error* error) const
{
    // The declared type does two things: it forces the property list attempt whatever the data
    // looks like, and it allows the OpenStep form. Data of another type is tried only if it starts
    // like a property list, and without OpenStep.
    const bool propertyListType = type == PropertyListType;
    if ((propertyListType || platform::plist::startsLikePropertyList(data))
        && propertyListInto(data, propertyListType, result, nullptr))
        return true;
    // Reached also when the property list attempt failed, so a malformed list still opens as text
    // and can be corrected. The list's own error was dropped; what the caller sees is the text
    // error.
    platform::Error textError;
    if (decodeTextInto(data, result, &textError))
        return true;
    QVLog(QVLogLevelError, "couldn't convert data of type \"%@\" to document: %@ %@", type,
          textError.localizedFailureReason(),
          textError.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString());
    return platform::setError(error, textError);
}

bool QVDocument::readFromStringDataError(const QByteArray& data, platform::Error* error)
{
    // Skips property list detection, so even a well-formed list loaded this way gets the text
    // format and is saved as text.
    ReadResult result;
    if (!decodeTextInto(data, result, error))
        return false;
    take(std::move(result));
    return true;
}

bool QVDocument::readFromPropertyListDataError(const QByteArray& data, platform::Error* error, bool allowOpenStep)
{
    // Unlike readDataInto, this has no fallback to text: data that is not a property list is an
    // error and the document stays unchanged.
    ReadResult result;
    if (!propertyListInto(data, allowOpenStep, result, error))
        return false;
    take(std::move(result));
    return true;
}

bool QVDocument::decodeTextInto(const QByteArray& data, ReadResult& result, platform::Error* error) const
{
    auto contents = QVTextFileContents::contentsWithData(data, error);
    if (!contents)
        return false;
    result.text = std::move(contents->text);
    result.encoding = contents->encoding;
    // The mark is kept apart from the text so that textContentsForSaving can write the same one
    // back.
    result.byteOrderMark = contents->byteOrderMark;
    result.format = QVDocumentFormatText;
    return true;
}

bool QVDocument::propertyListInto(const QByteArray& data, bool allowOpenStep, ReadResult& result,
                                  platform::Error* error) const
{
    namespace plist = platform::plist;
    const auto notAPropertyList = [&] {
        return platform::setError(
            error,
            platform::Error(QVErrorDomain, 259,
                            {{platform::LocalizedFailureReasonKey, QStringLiteral("It is not a valid Property List.")},
                             {platform::LocalizedRecoverySuggestionKey,
                              QStringLiteral("This document doesn't conform to either the binary or XML Apple "
                                             "Property List formats.")}}));
    };
    // Receives the form the data was found in, which is what the document remembers for saving.
    plist::Format format = plist::Format::XML;
    const auto value = plist::propertyListWithData(data, &format, nullptr, allowOpenStep);
    if (!value)
        return notAPropertyList();
    // Whatever the source form, the document's text is XML. The encoding and mark that
    // decodeTextInto stores therefore describe this generated XML, not the bytes of the source.
    const QByteArray xml = plist::dataWithPropertyList(*value, plist::Format::XML, nullptr);
    if (xml.isNull() || !decodeTextInto(xml, result, nullptr))
        return notAPropertyList();
    // Must come after decodeTextInto, which sets the format to text. A list that is neither XML
    // nor binary becomes "other", which the writing methods do not treat as a list, so it is saved
    // as the XML text shown.
    result.format = format == plist::Format::XML ? QVDocumentFormatXMLPropertyList
        : format == plist::Format::Binary        ? QVDocumentFormatBinaryPropertyList
                                                 : QVDocumentFormatOtherPropertyList;
    return true;
}

// The single point where a finished read becomes the document's state. Edited state and undo
// history are not touched here; revertToContentsOfURLOfTypeError resets them itself.
void QVDocument::take(ReadResult&& result)
{
    m_encoding = result.encoding;
    m_byteOrderMark = result.byteOrderMark;
    if (m_format != result.format)
        setFormat(result.format);
    if (auto primary = primaryWindowController()) {
        primary->setXMLText(result.text);
        // Drops any text loaded before the window existed, so that no outdated copy stays behind.
        m_fileContents = QString();
    } else {
        m_fileContents = std::move(result.text);
    }
}

// --- Writing ----------------------------------------------------------------------------------

QByteArray QVDocument::dataOfTypeError(const QString& type, platform::Error* error)
{
    (void)type;
    // The type has no influence on the bytes; m_format alone chooses the form.
    return data(error);
}

QByteArray QVDocument::data(platform::Error* error)
{
    platform::Error problem;
    const bool propertyList =
        m_format == QVDocumentFormatXMLPropertyList || m_format == QVDocumentFormatBinaryPropertyList;
    QByteArray bytes = propertyList ? propertyListData(&problem) : stringData(&problem);
    // Null means failure, while empty bytes are the valid result for an empty text.
    if (bytes.isNull()) {
        if (error)
            QVLog(QVLogLevelError, "couldn't convert document to format %d: %@ %@", m_format,
                  problem.localizedFailureReason(),
                  problem.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString());
        platform::setError(error, problem);
    }
    return bytes;
}

bool QVDocument::textContentsForSaving(const QString& text, QVTextFileContents& contents) const
{
    // UTF-8 is the default for text that declares no encoding. A file read in some other encoding
    // whose text declares none is then written as UTF-8 without a mark.
    const platform::StringEncoding declared =
        QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, platform::UTF8StringEncoding);
    QVLog(QVLogLevelInformation, "converting document to NSData, using encoding %@...",
          QVSEncodingUtils::charSetNameForNSStringEncoding(declared));
    // The file's own byte order and mark are kept while the declaration names its encoding
    // (or its family: "UTF-16" for a little-endian file); a new encoding starts without a mark,
    // except UTF-16 and UTF-32 without a byte order, which need one.
    contents.encoding = declared;
    contents.byteOrderMark.clear();
    // Example: a file read as little-endian UTF-16 with the mark FF FE declares "UTF-16", so both
    // are kept. If a UTF-8 file's declaration is edited to "UTF-16", the next branch picks
    // big-endian with FE FF.
    if (declared == m_encoding || (declared == platform::UTF16StringEncoding && isUTF16(m_encoding))
        || (declared == platform::UTF32StringEncoding && isUTF32(m_encoding))) {
        contents.encoding = m_encoding;
        contents.byteOrderMark = m_byteOrderMark;
    } else if (declared == platform::UTF16StringEncoding) {
        contents.encoding = platform::UTF16BigEndianStringEncoding;
        contents.byteOrderMark = QByteArray("\xFE\xFF", 2);
    } else if (declared == platform::UTF32StringEncoding) {
        contents.encoding = platform::UTF32BigEndianStringEncoding;
        // The length is needed because the mark starts with zero bytes; without it the array would
        // end before the first one and be empty.
        contents.byteOrderMark = QByteArray("\x00\x00\xFE\xFF", 4);
    }
    // Catches a file that was read as plain UTF-16 with no mark: it keeps having none, so a
    // definite byte order is chosen here. The next test does the same for UTF-32.
    if (contents.byteOrderMark.isEmpty() && contents.encoding == platform::UTF16StringEncoding)
        contents.encoding = platform::UTF16BigEndianStringEncoding;
    if (contents.byteOrderMark.isEmpty() && contents.encoding == platform::UTF32StringEncoding)
        contents.encoding = platform::UTF32BigEndianStringEncoding;
    // False when the declared encoding is not a usable one. contents has been filled in
    // regardless, so callers must check the result before encoding with it.
    return declared != platform::InvalidStringEncoding;
}

QByteArray QVDocument::stringData(platform::Error* error)
{
    const QString text = XMLText();
    QVTextFileContents contents;
    platform::Error problem;
    QByteArray bytes;
    if (textContentsForSaving(text, contents))
        bytes = contents.dataWithText(text, &problem);
    else
        problem = platform::Error(platform::CocoaErrorDomain, FileWriteInapplicableStringEncodingError);
    // Every failure here is reported as the same "inapplicable encoding" error; details from the
    // conversion are not passed on.
    if (!problem.isNull()) {
        platform::setError(error,
                           platform::Error(platform::CocoaErrorDomain, FileWriteInapplicableStringEncodingError));
        return QByteArray();
    }
    // An empty text is empty bytes, not "no bytes".
    return bytes.isNull() ? QByteArray("") : bytes;
}

QByteArray QVDocument::propertyListData(platform::Error* error)
{
    namespace plist = platform::plist;
    QVLog(QVLogLevelInformation, "converting document to plist...");
    // The text is read as the bytes it would be saved as, so its declaration stays true.
    platform::Error problem;
    QByteArray source = stringData(&problem);
    QByteArray bytes;
    if (!source.isNull()) {
        const auto value = plist::propertyListWithData(source, nullptr, &problem);
        // Frees the source bytes before the second conversion, so that they and the output are not
        // held in memory together.
        source.clear();
        if (value)
            bytes = plist::dataWithPropertyList(
                *value, m_format == QVDocumentFormatBinaryPropertyList ? plist::Format::Binary : plist::Format::XML,
                &problem);
    }
    // Covers three failures: the text could not be encoded, the bytes did not parse as a list, or
    // the list could not be written in the wanted format. problem holds the reason from whichever
    // step failed.
    if (bytes.isNull()) {
        QString reason = problem.localizedFailureReason();
        if (reason.isEmpty())
            reason = problem.localizedDescription();
        platform::setError(
            error,
            platform::Error(
                QVErrorDomain, 512,
                {{platform::LocalizedRecoverySuggestionKey,
                  QStringLiteral(
                      "It does not conform to the Apple Property List DTD and so could not be saved in "
                      "Property List format. The issue that must be corrected is:\n\n%1.\n\nCorrect the "
                      "document and choose Save again, or else choose Save As and select Text as the format.")
                      .arg(reason)}}));
        QVLog(QVLogLevelError, "could not convert document to plist");
        return QByteArray();
    }
    QVLog(QVLogLevelInformation, "successfully converted document to %@ plist",
          QString(m_format == QVDocumentFormatBinaryPropertyList ? "binary" : "XML"));
    return bytes;
}

bool QVDocument::writeToURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error)
{
    // Rejected before anything is opened, since QSaveFile works only on local paths.
    if (!url.isFileURL())
        return platform::setError(error,
                                  fileError(FileWriteUnsupportedSchemeError, url.displayString(),
                                            QStringLiteral("Only files can be written.")));
    const QString path = url.path();
    const bool propertyList =
        m_format == QVDocumentFormatXMLPropertyList || m_format == QVDocumentFormatBinaryPropertyList;
    // A list is converted whole first. Text goes out slice by slice into the new file (never
    // held whole in its encoding); a character the encoding cannot hold drops the new file.
    // Either way the old file keeps its bytes until the new one is complete.
    QByteArray bytes;
    // Converting before the file is opened means that a text which is no valid list fails without
    // creating anything on disk.
    if (propertyList) {
        bytes = dataOfTypeError(type, error);
        if (bytes.isNull())
            return false;
    }
    // Writes to a temporary file that replaces the target only in commit(). Every return before
    // that leaves the target as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return platform::setError(error, fileError(FileWriteUnknownError, path, file.errorString()));
    if (propertyList) {
        if (file.write(bytes) != bytes.size())
            return platform::setError(error, fileError(FileWriteUnknownError, path, file.errorString()));
    } else {
        const QString text = XMLText();
        QVTextFileContents contents;
        // Preset to the encoding error because textContentsForSaving reports nothing but false. A
        // device failure in writeTextToDevice is told apart by the different code it leaves here.
        platform::Error problem(platform::CocoaErrorDomain, FileWriteInapplicableStringEncodingError);
        // The order matters: the first call fills contents with the encoding and mark that the
        // second one writes with.
        if (!textContentsForSaving(text, contents) || !contents.writeTextToDevice(text, file, &problem)) {
            file.cancelWriting();
            if (problem.code == FileWriteInapplicableStringEncodingError) {
                // Rebuilt so that the caller gets the same bare error as from stringData, without
                // details of the conversion.
                problem = platform::Error(platform::CocoaErrorDomain, FileWriteInapplicableStringEncodingError);
                if (error)
                    QVLog(QVLogLevelError, "couldn't convert document to format %d: %@ %@", m_format,
                          problem.localizedFailureReason(),
                          problem.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString());
            } else {
                // Any other code means that the device failed, so the error is given the path and
                // keeps only the reason.
                problem = fileError(FileWriteUnknownError, path, problem.localizedFailureReason());
            }
            return platform::setError(error, problem);
        }
    }
    // The replacement happens here, and write errors that were held back show up here too, so
    // success cannot be reported earlier.
    if (!file.commit())
        return platform::setError(error, fileError(FileWriteUnknownError, path, file.errorString()));
    return true;
}

bool QVDocument::saveToURLOfTypeForSaveOperationError(const platform::URL& url, const QString& type,
                                                      SaveOperationType operation, platform::Error* error)
{
    if (!writeToURLOfTypeError(url, type, error))
        return false;
    // "Save to" writes a copy: the document keeps its type, its location and its edited state.
    if (operation == SaveToOperation)
        return true;
    m_fileType = type;
    // Saving to the same place skips setFileURL, which would stop and restart the watching and
    // announce a name that has not changed.
    if (!(url == m_fileURL))
        setFileURL(url);
    updateChangeCount(ChangeCleared);
    return true;
}

bool QVDocument::saveDocument(platform::Error* error)
{
    // The pointer is kept for the whole save, so the controller that was told "in progress" is
    // also the one told that it ended, whether the save worked or not.
    auto primary = primaryWindowController();
    if (primary)
        primary->setSaveInProgress(true);
    // A document without a location, or with one that is not a file, cannot be written back in
    // place and asks for a path instead.
    const bool saved = m_fileURL.isFileURL()
        ? saveToURLOfTypeForSaveOperationError(m_fileURL, m_fileType, SaveOperation, error)
        : saveDocumentAs(error);
    if (primary)
        primary->setSaveInProgress(false);
    return saved;
}

bool QVDocument::saveDocumentAs(platform::Error* error)
{
    QString path;
    if (savePanelRunner()) {
        path = savePanelRunner()(*this);
    } else {
        auto primary = primaryWindowController();
        QFileDialog panel(primary ? primary->window() : nullptr);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.selectFile(displayName());
        prepareSavePanel(&panel);
        if (panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty())
            path = panel.selectedFiles().constFirst();
    }
    // Cancelling returns false without setting an error, so a caller that clears its error first
    // can tell it from a failed save.
    if (path.isEmpty())
        return false;
    return saveToURLOfTypeForSaveOperationError(platform::URL::fileURLWithPath(path), m_fileType, SaveAsOperation,
                                                error);
}

// Changes only the form the next save produces; the text and the edited state stay as they are.
void QVDocument::setFormat(qint32 format)
{
    QVLog(QVLogLevelInformation, "set format to %d...", format);
    m_format = format;
}

// --- Location and names -----------------------------------------------------------------------

void QVDocument::setFileURL(const platform::URL& url)
{
    // Must precede the assignment, since the old path is read from m_fileURL. Each path watched
    // here is released either here or in the destructor.
    if (m_fileURL.isFileURL())
        QVDocumentList::sharedDocumentList().stopWatchingPath(m_fileURL.path());
    m_fileURL = url;
    if (m_fileURL.isFileURL())
        QVDocumentList::sharedDocumentList().watchPath(m_fileURL.path());
    emit displayNameChanged();
}

void QVDocument::setFileName(const QString& path)
{
    // displayName prefers the temporary name, so it has to go before setFileURL emits
    // displayNameChanged, or listeners would read the old name again.
    m_tempDisplayName = QString();
    setFileURL(platform::URL::fileURLWithPath(path));
    if (auto primary = primaryWindowController())
        primary->updateDocumentHeader();
}

bool QVDocument::revertToContentsOfURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error)
{
    QVSURLCache* cache = QVSURLCache::sharedURLCache();
    // Held for the whole method so that the delegate that gets willRevert also gets didRevert, on
    // success, on failure and when an exception passes through.
    const std::shared_ptr<QVSURLCacheDelegate> controller = cache->delegate();
    if (controller)
        controller->willRevertDocumentWithURL(url);
    bool reverted = false;
    try {
        // Done before the read, which for other than file URLs goes through this same cache and
        // could otherwise return the old contents.
        cache->invalidateCachedObjectForURL(url);
        ReadResult result;
        reverted = readURLInto(url, type, result, error);
        // A failed read changes nothing in the document: text, undo history and edited state
        // remain.
        if (reverted) {
            take(std::move(result));
            // The history led to the text that is gone.
            if (m_undoManager)
                m_undoManager->removeAllActions();
            m_fileType = type;
            // Comes after the history is emptied, so the undo manager's clean point is set on the
            // empty history that matches the text just read.
            updateChangeCount(ChangeCleared);
        }
    } catch (...) {
        if (controller)
            controller->didRevertDocumentWithURL(url);
        throw;
    }
    if (controller)
        controller->didRevertDocumentWithURL(url);
    return reverted;
}

bool QVDocument::revertDocumentToSaved(platform::Error* error)
{
    // Without a location there is nothing to go back to; this returns false and leaves the error
    // untouched.
    if (m_fileURL.isNull())
        return false;
    return revertToContentsOfURLOfTypeError(m_fileURL, m_fileType, error);
}

QString QVDocument::displayName() const
{
    // The test is for null, so a temporary name set to an empty string is still used. Passing a
    // null string to setDisplayName brings back the name from the URL or the untitled number.
    if (!m_tempDisplayName.isNull())
        return m_tempDisplayName;
    if (!m_fileURL.isNull())
        return m_fileURL.lastPathComponent();
    return QVDocumentList::untitledName(m_untitledNumber);
}

void QVDocument::setDisplayName(const QString& name)
{
    m_tempDisplayName = name;
    if (auto primary = primaryWindowController())
        primary->updateDocumentHeader();
    emit displayNameChanged();
}

bool QVDocument::isLocatedByURLWithCache(const platform::URL& url, bool cache) const
{
    (void)cache;
    // The null check keeps a document without a location from matching a null URL. The cache flag
    // has no effect.
    return !m_fileURL.isNull() && m_fileURL == url;
}

// --- Edited state -----------------------------------------------------------------------------

void QVDocument::setUndoManager(platform::UndoManager* undoManager)
{
    // The previous manager must stop calling into this document, or its clean state would go on
    // overwriting the change count.
    if (m_undoManager)
        m_undoManager->setCleanChangedHandler(nullptr);
    m_undoManager = undoManager;
    if (!m_undoManager)
        return;
    // With a manager attached, its clean state sets the count to 0 or 1, replacing whatever
    // updateChangeCount had added up.
    m_undoManager->setCleanChangedHandler([this](bool clean) { setChangeCount(clean ? 0 : 1); });
    // The handler only reports later changes, so the state the manager is in now is taken over by
    // hand.
    setChangeCount(m_undoManager->isClean() ? 0 : 1);
}

void QVDocument::updateChangeCount(ChangeType change)
{
    // Sets the manager's clean point at the current step, so that undoing back to it later counts
    // as unedited. If this already calls the handler, the reset to 0 below repeats the same value
    // and emits nothing more.
    if (change == ChangeCleared && m_undoManager)
        m_undoManager->setClean();
    switch (change) {
    case ChangeDone:
    case ChangeRedone: setChangeCount(m_changeCount + 1); break;
    // The count may go below zero: undoing one step after a save gives -1, and redoing it returns
    // to 0.
    case ChangeUndone: setChangeCount(m_changeCount - 1); break;
    case ChangeCleared: setChangeCount(0); break;
    }
}

void QVDocument::setChangeCount(qint64 count)
{
    // The state is compared before and after, so the signal comes only when the document turns
    // edited or unedited, not with every counted change.
    const bool wasEdited = isDocumentEdited();
    m_changeCount = count;
    if (wasEdited != isDocumentEdited())
        emit documentEditedChanged(isDocumentEdited());
}

// --- Web preview ------------------------------------------------------------------------------

void QVDocument::setWebPreviewIsVisible(bool visible)
{
    // Besides avoiding needless notifications, this ensures that the hiding branch below has a
    // preview to close.
    if (visible == webPreviewIsVisible())
        return;
    if (!visible) {
        // Removing the controller announces the change.
        auto preview = webPreviewWindowController();
        // The local shared pointer keeps the controller alive through its closing and its removal
        // from the list.
        preview->close();
        removeWindowController(preview.get());
        return;
    }
    willChangeValueForKey(WebPreviewIsVisibleKey);
    auto preview =
        webPreviewFactory() ? webPreviewFactory()(*this) : std::make_shared<QVWebPreviewControllerInterface>();
    // A factory may return null; then nothing is shown, yet the notification begun above is still
    // completed below.
    if (preview) {
        addWindowController(preview);
        // A zero frame means that no preferred position is stored, and the preview keeps its own.
        if (!m_preferredWebPreviewFrame.isZero())
            preview->setFrame(m_preferredWebPreviewFrame);
        preview->showWindow();
        preview->loadHTMLBaseURL(XMLText(), m_fileURL);
        auto primary = primaryWindowController();
        // Showing the preview may take the keyboard focus, so it is given back to the document's
        // window, but only if that window is on screen.
        if (primary && primary->window() && primary->window()->isVisible())
            primary->makeKeyWindow();
    }
    didChangeValueForKey(WebPreviewIsVisibleKey);
}

void QVDocument::qvShowHideWebPreview(QObject* sender)
{
    (void)sender;
    setWebPreviewIsVisible(!webPreviewIsVisible());
}

// --- Printing ---------------------------------------------------------------------------------

void QVDocument::printShowingPrintPanel(bool showPanels)
{
    QPrinter printer;
    // Without the panel, the document goes straight to the default printer with its default
    // settings. Cancelling the panel prints nothing.
    if (showPanels) {
        auto primary = primaryWindowController();
        QPrintDialog dialog(&printer, primary ? primary->window() : nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printToPrinter(printer);
}

bool QVDocument::printToPrinter(QPrinter& printer) const
{
    // Both the text and its parsed form are passed; the latter is null when there is no primary
    // window controller.
    QVDocumentPrinter documentPrinter(XMLText(), XML());
    return documentPrinter.printToPrinter(printer);
}
