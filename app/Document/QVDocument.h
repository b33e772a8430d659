// The document of one open file or untitled text: reads a file, a web resource or bytes into
// text, writes the text back (in the encoding its XML declaration names, else UTF-8; or as an
// XML or binary property list), reverts, names itself, prints with a line-number column, keeps
// the per-document settings the window applies and the web preview's visible state.
//
// The text goes in and out through QVTextFileContents: reading keeps the encoding that decoded
// the bytes and their byte-order mark, so writing unchanged text in that encoding gives the
// same bytes. Line ends are never converted.
//
// Property lists: bytes are read as one only for the property-list type or when they start
// like one ("bplist", or XML whose root is <plist>); OpenStep text only for that type. Such a
// document shows its list as XML property-list text and is written back in its own form
// (formats 1 and 2); an OpenStep list (255) is written as that XML text.
//
// Writing to a file replaces it atomically: the bytes go to a temporary file beside it, which
// then takes its name; a failed conversion or write leaves the old file as it was.
//
// Seams (joined by the application at start-up, see the two interfaces):
//   - setWindowControllerFactory: makeWindowControllers makes the document window with it;
//   - setWebPreviewControllerFactory: the web preview made when it is shown.
//
// Edited state: with an undo manager attached (the text view's, setUndoManager), the document
// is edited exactly while the undo history is away from its clean point, and a save or revert
// makes the present point the clean one. `updateChangeCount` also follows the platform's
// rules on its own (done or redone adds one, undone takes one, cleared is zero).
//
// Threads: the main thread only.
#pragma once

#include "app/Document/QVDocumentWindowControllerInterface.h"
#include "app/Document/QVWebPreviewControllerInterface.h"
#include "platform/Error.h"
#include "platform/PropertyObservable.h"
#include "platform/Rect.h"
#include "platform/StringEncoding.h"
#include "platform/UndoManager.h"
#include "platform/URL.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QVTextFileContents;

// Save formats, shared with the save panel's format menu.
enum QVDocumentFormat : qint32 {
    QVDocumentFormatText = 0,
    QVDocumentFormatXMLPropertyList = 1,
    QVDocumentFormatBinaryPropertyList = 2,
    QVDocumentFormatOtherPropertyList = 255,
};

class QVDocument : public QObject, public platform::PropertyObservable {
    Q_OBJECT

public:
    // Document type names: the five the controller tests by extension, and property lists.
    static inline const QString XMLType = QStringLiteral("XML");
    static inline const QString DTDType = QStringLiteral("DTD");
    static inline const QString WSDLType = QStringLiteral("WSDL");
    static inline const QString XSDType = QStringLiteral("XSD");
    static inline const QString XSLType = QStringLiteral("XSL");
    static inline const QString PropertyListType = QStringLiteral("PLIST");

    // How NSDocument-style change counts move.
    enum ChangeType { ChangeDone, ChangeUndone, ChangeRedone, ChangeCleared };
    enum SaveOperationType { SaveOperation, SaveAsOperation, SaveToOperation };

    using WindowControllerFactory = std::function<std::shared_ptr<QVDocumentWindowControllerInterface>(
        QVDocument& document, bool asynchronousMarkup)>;
    using WebPreviewControllerFactory =
        std::function<std::shared_ptr<QVWebPreviewControllerInterface>(QVDocument& document)>;
    // Asks where to save (the save panel); answers the chosen path, empty when cancelled.
    using SavePanelRunner = std::function<QString(QVDocument& document)>;

    explicit QVDocument(QObject* parent = nullptr);
    ~QVDocument() override;

    // --- Class-wide -----------------------------------------------------------------------
    // Whether new windows mark up on their background thread (YES; nothing changes it).
    static bool asynchronousMarkup();
    static void setAsynchronousMarkup(bool on);
    static void setWindowControllerFactory(WindowControllerFactory factory);
    static void setWebPreviewControllerFactory(WebPreviewControllerFactory factory);
    static void setSavePanelRunner(SavePanelRunner runner);

    // --- Window controllers ---------------------------------------------------------------
    // Makes the document window (through the factory; nothing without one) and hands it the
    // loaded text, which the document then no longer holds.
    void makeWindowControllers();
    const std::vector<std::shared_ptr<QVWindowController>>& windowControllers() const { return m_windowControllers; }
    void addWindowController(const std::shared_ptr<QVWindowController>& controller);
    void removeWindowController(const QVWindowController* controller);
    // The first controller of class T, or null.
    template <class T>
    std::shared_ptr<T> windowControllerWithClass() const
    {
        for (const auto& controller : m_windowControllers)
            if (auto match = std::dynamic_pointer_cast<T>(controller))
                return match;
        return nullptr;
    }
    std::shared_ptr<QVDocumentWindowControllerInterface> primaryWindowController() const
    {
        return windowControllerWithClass<QVDocumentWindowControllerInterface>();
    }
    std::shared_ptr<QVWebPreviewControllerInterface> webPreviewWindowController() const
    {
        return windowControllerWithClass<QVWebPreviewControllerInterface>();
    }

    // Forwarded to the primary window controller; without one, answered from the held text.
    QString XMLText() const;
    void setXMLText(const QString& text);
    std::shared_ptr<QVXML> XML() const;
    void setSelectedRanges(const std::vector<platform::Range>& ranges);
    void setVisibleRect(const platform::Rect& rect);
    void prepareSavePanel(QFileDialog* panel);
    void setSearchStringFromFindPasteboard();

    // --- Reading --------------------------------------------------------------------------
    // Opening: reads `url`, then takes it as the document's URL and `type` as its type.
    bool initWithContentsOfURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error);
    // A file URL is read from disk; any other URL through the shared resource cache (blocking,
    // no catalog). On failure nothing of the document changes.
    bool readFromURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error);
    // As a property list first (see the banner), else as text.
    bool readFromDataOfTypeError(const QByteArray& data, const QString& type, platform::Error* error);
    bool readFromStringDataError(const QByteArray& data, platform::Error* error);
    // `allowOpenStep`: old-style text is tried too (the property-list type only).
    bool readFromPropertyListDataError(const QByteArray& data, platform::Error* error, bool allowOpenStep = true);
    // The text read and not yet handed to a window (null when none).
    QString fileContents() const { return m_fileContents; }
    void setFileContents(const QString& text) { m_fileContents = text; }

    // --- Writing --------------------------------------------------------------------------
    QByteArray dataOfTypeError(const QString& type, platform::Error* error);
    QByteArray data(platform::Error* error);
    // The text in the encoding its XML declaration names (UTF-8 without one). Null with error
    // 517 of the Cocoa domain when a character has no form in that encoding (or the name no
    // encoding).
    QByteArray stringData(platform::Error* error);
    // The text as a property list, binary for format 2, else XML. Null with error 512 when the
    // text is no property list.
    QByteArray propertyListData(platform::Error* error);
    // Writes data() to the file of `url` atomically (text in slices, never held whole in its
    // encoding); false with the error, the file as it was.
    bool writeToURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error);
    // Writes, then for a save or save-as takes the URL and type and clears the change count.
    bool saveToURLOfTypeForSaveOperationError(const platform::URL& url, const QString& type,
                                              SaveOperationType operation, platform::Error* error);
    // Save: to the file URL, through save-as otherwise (a document read from the web is saved
    // under a new local name). The window's save-in-progress mark is set around it.
    bool saveDocument(platform::Error* error = nullptr);
    // Asks for a path with the save panel runner; false when cancelled or failed.
    bool saveDocumentAs(platform::Error* error = nullptr);

    qint32 format() const { return m_format; }
    void setFormat(qint32 format);
    platform::StringEncoding fileEncoding() const { return m_encoding; }
    void setFileEncoding(platform::StringEncoding encoding) { m_encoding = encoding; }
    // Line ends are never converted.
    void setLineEndings(int) {}

    // --- Location and names ---------------------------------------------------------------
    platform::URL fileURL() const { return m_fileURL; }
    // Watches the file of a file URL (the shared watcher of QVDocumentList), not the old one.
    void setFileURL(const platform::URL& url);
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }
    // Clears the display name set with setDisplayName, then takes the file's path.
    void setFileName(const QString& path);
    // Reads the URL again in place of the text; the document controller hears of it before and
    // after (also when the read fails) and the cache forgets the URL. On failure the text stays.
    bool revertToContentsOfURLOfTypeError(const platform::URL& url, const QString& type, platform::Error* error);
    bool revertDocumentToSaved(platform::Error* error);
    // The name set with setDisplayName; else the file's name; else the untitled name.
    QString displayName() const;
    void setDisplayName(const QString& name);
    // 1 for "Untitled", n for "Untitled n"; 0 for a document with a file.
    int untitledNumber() const { return m_untitledNumber; }
    void setUntitledNumber(int number) { m_untitledNumber = number; }
    bool isLocatedByURLWithCache(const platform::URL& url, bool cache) const;

    // --- Edited state ---------------------------------------------------------------------
    // Not owned; the window sets it when its text view is made and null before the view goes.
    void setUndoManager(platform::UndoManager* undoManager);
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void updateChangeCount(ChangeType change);
    qint64 changeCount() const { return m_changeCount; }
    bool isDocumentEdited() const { return m_changeCount != 0; }

    // --- Web preview ----------------------------------------------------------------------
    bool webPreviewIsVisible() const { return webPreviewWindowController() != nullptr; }
    void setWebPreviewIsVisible(bool visible);
    void qvShowHideWebPreview(QObject* sender);
    platform::Rect preferredWebPreviewFrame() const { return m_preferredWebPreviewFrame; }
    void setPreferredWebPreviewFrame(const platform::Rect& frame) { m_preferredWebPreviewFrame = frame; }

    // --- Settings the window applies ------------------------------------------------------
    qint64 indentSize() const { return m_indentSize; }
    void setIndentSize(qint64 size) { m_indentSize = size; }
    bool hasIndentSettings() const { return m_indentSize > 0; }
    bool useSoftTabs() const { return m_useSoftTabs; }
    void setUseSoftTabs(bool on) { m_useSoftTabs = on; }
    bool lineWrap() const { return m_lineWrap; }
    void setLineWrap(bool on) { m_lineWrap = on; }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    bool hasGeneratedContent() const { return m_hasGeneratedContent; }
    void setHasGeneratedContent(bool on) { m_hasGeneratedContent = on; }

    // --- Printing -------------------------------------------------------------------------
    // With panels: the print dialog first (cancelled: nothing printed).
    void printShowingPrintPanel(bool showPanels);
    // The text with its line-number column on `printer`; false when nothing could be printed.
    bool printToPrinter(QPrinter& printer) const;

signals:
    void documentEditedChanged(bool edited);
    void displayNameChanged();
    // The watched file changed on disk (the window decides what to do).
    void fileChangedOnDisk();

private:
    struct ReadResult;
    bool readDataInto(const QByteArray& data, const QString& type, ReadResult& result, platform::Error* error) const;
    // The encoding and mark the text is saved in (see stringData); false when its declaration
    // names no encoding. Logs the conversion.
    bool textContentsForSaving(const QString& text, QVTextFileContents& contents) const;
    bool decodeTextInto(const QByteArray& data, ReadResult& result, platform::Error* error) const;
    bool propertyListInto(const QByteArray& data, bool allowOpenStep, ReadResult& result, platform::Error* error) const;
    bool readURLInto(const platform::URL& url, const QString& type, ReadResult& result, platform::Error* error) const;
    void take(ReadResult&& result);
    void setChangeCount(qint64 count);

    QString m_tempDisplayName;
    QString m_fileContents;  // null once handed to the window
    platform::StringEncoding m_encoding = platform::UTF8StringEncoding;
    QByteArray m_byteOrderMark;  // of the last read; written back in the same family
    qint32 m_format = QVDocumentFormatText;
    qint64 m_indentSize = -1;
    bool m_useSoftTabs = false;
    bool m_lineWrap = true;
    bool m_wordWrap = false;
    bool m_hasGeneratedContent = false;
    platform::Rect m_preferredWebPreviewFrame;

    platform::URL m_fileURL;
    QString m_fileType = XMLType;
    int m_untitledNumber = 0;
    qint64 m_changeCount = 0;
    platform::UndoManager* m_undoManager = nullptr;  // not owned
    std::vector<std::shared_ptr<QVWindowController>> m_windowControllers;
};
