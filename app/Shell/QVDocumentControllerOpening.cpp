// Document types, opening, new and generated documents, the open panel, the Open-URL window
// and the live texts the resource cache reads.
#include "app/Shell/QVDocumentController.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSLog.h"
#include "app/Shell/QVShellAlert.h"
#include "app/QVPreferences.h"
#include "app/Shell/QVOpenURLWindow.h"
#include "app/Window/QVCoordinates.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// The extensions each declared document type opens (lower case).
struct DeclaredType {
    // The reference binds to the shared constant instead of copying it, so the string is read when
    // a lookup returns it, not when the table is built.
    const QString& type;
    // Entries need lower case and no leading dot, because the lookup lower-cases the file's suffix
    // and then compares for equality.
    std::initializer_list<const char*> extensions;
};

// No extension appears in two rows, so the order of the rows doesn't affect the result. A
// duplicate would go to the earlier row.
const DeclaredType declaredTypes[] = {
    {QVDocumentTypeXML, {"xml", "xhtml", "xht", "svg", "rdf", "rss", "atom", "plist", "xul"}},
    {QVDocumentTypeDTD, {"dtd", "ent", "mod"}},
    {QVDocumentTypeWSDL, {"wsdl"}},
    {QVDocumentTypeXSD, {"xsd"}},
    {QVDocumentTypeXSL, {"xsl", "xslt"}},
};

// The platform's answer for a file: the declared type of its extension, or an error.
QString declaredTypeOfFile(const platform::URL& url, platform::Error* error)
{
    const QFileInfo file(url.path());
    // Existence is tested before the extension, so a missing "a.xml" gives the no-such-file error
    // and is not reported as XML.
    if (!file.exists()) {
        platform::setError(error,
                           platform::Error(platform::CocoaErrorDomain, 260,
                                           {{platform::LocalizedDescriptionKey,
                                             QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened "
                                                            "because there is no such file.")
                                                 .arg(file.fileName())},
                                            {platform::FilePathErrorKey, url.path()}}));
        return QString();
    }
    // Only the part after the last dot counts: "report.v2.XML" gives "xml" and so the XML type,
    // while "README" gives an empty string, which matches no row.
    const QString extension = file.suffix().toLower();
    for (const DeclaredType& declared : declaredTypes) {
        for (const char* candidate : declared.extensions) {
            if (extension == QLatin1String(candidate))
                return declared.type;
        }
    }
    // The file exists but its extension is in no row. The empty string returned below is the
    // failure signal that callers test for.
    platform::setError(error,
                       platform::Error(platform::CocoaErrorDomain, 256,
                                       {{platform::LocalizedDescriptionKey,
                                         QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened "
                                                        "because it isn\u2019t in a format Quorvel opens.")
                                             .arg(file.fileName())}}));
    return QString();
}

// The window's origin of the Open-URL window: centred horizontally on the screen, its centre
// at two thirds of the screen's height, in bottom-left coordinates.
platform::Rect openURLWindowFrame(const platform::Rect& screen, double width, double height)
{
    // On a 1920 by 1080 screen at the origin, a 500 by 200 window gets x = 960 - 250 = 710 and y =
    // 720 - 100 = 620. As y counts upwards, the window's centre ends up one third of the way down
    // the screen.
    return {screen.x + screen.width / 2 - width / 2, screen.y + 2 * screen.height / 3 - height / 2, width, height};
}

}  // namespace

// ---- Types ------------------------------------------------------------------------------

QString QVDocumentController::typeForContentsOfURLError(const platform::URL& url, platform::Error* error) const
{
    // With true as the last argument, whatever the extension table can't name is taken as XML and
    // the caller's error is not written. A missing file therefore passes this step and fails, if
    // at all, when the document is made.
    return typeForContentsOfURLErrorOpenAnyURL(url, error, true);
}

// Tries the extension table for files first. After that, openAnyURL settles for XML, while the
// strict mode compares the extension and the query with the type names themselves and can fail
// with an empty string.
QString QVDocumentController::typeForContentsOfURLErrorOpenAnyURL(const platform::URL& url, platform::Error* error,
                                                                  bool openAnyURL) const
{
    // The lookup's error is kept here and copied out only when every later attempt has failed too,
    // so a type found on the way leaves no error behind.
    platform::Error platformError;
    if (url.isFileURL()) {
        const QString type = declaredTypeOfFile(url, &platformError);
        if (!type.isEmpty())
            return type;
    }
    if (openAnyURL)
        return QVDocumentTypeXML;
    // Extension and query are upper-cased but the type names are compared as they stand, so a
    // match needs a name in upper case.
    const QString extension = QFileInfo(url.path()).suffix().toUpper();
    const QString query = url.query().toUpper();
    // Without an extension nothing contradicts XML, so a path such as "/feed" is taken as XML
    // before its query is looked at.
    if (extension.isEmpty())
        return QVDocumentTypeXML;
    for (const QString* name :
         {&QVDocumentTypeXML, &QVDocumentTypeDTD, &QVDocumentTypeWSDL, &QVDocumentTypeXSD, &QVDocumentTypeXSL}) {
        // The query counts as well, because a server script can hide the type there: for
        // "service.php?wsdl" the extension is "PHP", but the query "WSDL" ends with a type name of
        // that spelling.
        if (extension == *name || query.endsWith(*name))
            return *name;
    }
    // Only a file URL has a lookup error to hand on. For other URLs the empty result is the sole
    // sign of failure.
    if (error && url.isFileURL())
        *error = platformError;
    return QString();
}

// ---- Opening ----------------------------------------------------------------------------

bool QVDocumentController::confirmLargeFile(const platform::URL& url, platform::Error* error)
{
    // The limit is in bytes, as it is compared with the file size directly. Zero switches the
    // question off.
    const qint64 limit = QVPreferences::sharedPreferences()->maxFileSize();
    if (!url.isFileURL() || limit == 0)
        return true;
    const QFileInfo file(url.path());
    qint64 size = 0;
    // A missing file keeps size 0 and so passes a positive limit without a question. The error is
    // filled in, but the answer is still true and the open attempt goes on.
    if (file.exists())
        size = file.size();
    else
        declaredTypeOfFile(url, error);  // the attribute error; the size counts as 0
    // A file of exactly the limit opens without a question; one byte more asks.
    if (size <= limit)
        return true;
    // The size is divided by 1024 twice and shown with one decimal, so 5767168 bytes read "5.5
    // MB".
    const QString informative =
        QStringLiteral("File \"%1\" is %2 MB in size.\n\nAre you sure you wish to open this file?\n")
            .arg(url.path(), QString::asprintf("%0.1f", double(size) / 1024 / 1024));
    // Only the answer 1, the Open button, lets the file through; any other result counts as a
    // refusal.
    return QVShellAlert::ask(QStringLiteral("Large file"), informative, QStringLiteral("Open"),
                             QStringLiteral("Cancel"))
        == 1;
}

// Picks the untouched document that a newly opened one may take the place of. The current document
// has precedence, then the first match in list order; null means there is nothing to replace.
QVDocumentController::DocumentPointer QVDocumentController::replacementCandidate() const
{
    const DocumentPointer current = m_documents.currentDocument();
    if (current && documentIsCandidateForReplacement(*current))
        return current;
    for (const DocumentPointer& document : m_documents.documents()) {
        if (documentIsCandidateForReplacement(*document))
            return document;
    }
    return nullptr;
}

// Returns the open document for the URL if there is one, otherwise makes, registers and optionally
// shows a new one. On a null result, reportError tells the two cases apart: false means the user
// declined the large file, true means a failure that the caller should report through error.
QVDocumentController::DocumentPointer
QVDocumentController::openDocumentWithContentsOfURLDisplayErrorReportError(const platform::URL& url, bool display,
                                                                           platform::Error* error, bool* reportError)
{
    // Cleared first, so that an error left from an earlier call can't be taken for the outcome of
    // this one.
    if (error)
        *error = platform::Error();
    if (!confirmLargeFile(url, error)) {
        if (reportError)
            *reportError = false;
        return nullptr;
    }
    if (reportError)
        *reportError = true;

    // A URL that is already open gets no second document. Nothing is replaced and documentOpened
    // is not emitted; with display off the document is not brought forward either.
    if (DocumentPointer open = m_documents.documentForURL(url)) {
        if (display)
            showDocument(open);
        return open;
    }
    const QString type = typeForContentsOfURLError(url, error);
    DocumentPointer document = m_factory->makeDocumentWithContentsOfURL(url, type, error);
    if (!document)
        return nullptr;

    // These are starting values for the lookup below. They are applied only if it returns a value;
    // otherwise the new document is left as the factory made it.
    QVPreferences::DocumentState state;
    state.indentSize = -1;
    const QVPreferences* preferences = QVPreferences::sharedPreferences();
    state.lineWrap = preferences->lineWrap();
    state.wordWrap = preferences->wordWrap();
    const bool stateStored = QVPreferences::stateForDocumentURL(url, state).has_value();
    // The settings go in before the document gets its windows. The window part of the same state
    // has to wait until a window exists, further down.
    if (stateStored)
        document->applyDocumentSettings(state);

    // Stays empty if nothing is replaced or if the replaced document has no window; the new window
    // then keeps the frame it was created with.
    std::optional<platform::Rect> replacedFrame;
    // The replacement is looked for only now that the new document exists, so a failed open leaves
    // the untitled document in place.
    if (const DocumentPointer candidate = replacementCandidate()) {
        // The frame has to be read before close(), while the window is still there to ask.
        if (candidate->window())
            replacedFrame = candidate->windowFrame();
        candidate->close();
        m_documents.removeDocument(candidate.get());
    }

    // Registration comes before the windows are made, so the document is listed and its text
    // recorded by the time its window is set up.
    adoptDocument(document);
    QVLog(QVLogLevelInformation, "opened %@ as %@ (%lu documents open)", url.strippedOfCredentials().displayString(),
          type, m_documents.documents().size());
    // The order matters: windows are made first, adoptWindow then needs one to decorate, and the
    // frame of the replaced document is set on it last.
    if (display) {
        document->makeWindowControllers();
        adoptWindow(document);
        if (replacedFrame)
            document->setWindowFrame(*replacedFrame, false);
    }
    // A document that gives its window no title gets its URL in square brackets, without
    // credentials because the title is visible on screen.
    if (document->window() && document->windowTitle().isEmpty())
        document->setWindowTitle(QStringLiteral("[%1]").arg(url.strippedOfCredentials().absoluteString()));
    // Runs after the replaced frame is set, so where the stored state touches the same properties,
    // the stored values stand.
    if (stateStored && document->window())
        document->applyWindowState(state, display);
    // Shown last, so that the window appears with its title, frame and state already in place.
    if (display)
        showDocument(document);
    // Emitted only for documents newly made here, with or without display, and not when an open
    // one was returned.
    emit documentOpened(document.get());
    return document;
}

QVDocumentController::DocumentPointer
QVDocumentController::openDocumentWithContentsOfURLDisplayError(const platform::URL& url, bool display,
                                                                platform::Error* error)
{
    // Without reportError, a declined large file can still be recognised: the result is null and
    // the error is null too.
    return openDocumentWithContentsOfURLDisplayErrorReportError(url, display, error, nullptr);
}

// The creating paths in this class call this once per document, before its windows are made. It
// puts the document in the list and gives the resource cache its first text.
void QVDocumentController::adoptDocument(const DocumentPointer& document)
{
    m_documents.addDocument(document);
    recordText(document.get());
}

// Call this after makeWindowControllers: the decorator runs only if the document already has a
// window, and it is not tried again later.
void QVDocumentController::adoptWindow(const DocumentPointer& document)
{
    m_documents.watchWindow(document.get());
    applyLaunchKeyEquivalents();
    if (m_windowDecorator && document->window())
        m_windowDecorator(document->window());
}

void QVDocumentController::setWindowDecorator(std::function<void(QWidget* window)> decorator)
{
    // Only windows adopted from now on are decorated; those already open are not visited.
    m_windowDecorator = std::move(decorator);
}

void QVDocumentController::showDocument(const DocumentPointer& document)
{
    document->showWindows();
    // Keeps the list ordered with the last shown document in front, which is what a search for the
    // main document falls back on when no document is current.
    m_documents.moveToFront(document.get());
}

bool QVDocumentController::documentIsCandidateForReplacement(const QVShellDocument& document) const
{
    // No file, no edits and no generated content: closing such a document loses nothing. Dropping
    // the last test would let the next opened file push out a generated report.
    return document.fileURL().isNull() && !document.isDocumentEdited() && !document.hasGeneratedContent();
}

// Finds an earlier generated document to reuse. Unlike the test above it doesn't look at the
// generated flag, but asks for a window whose title matches exactly.
bool QVDocumentController::documentIsCandidateForReplacementWithGeneratedContentTitled(const QVShellDocument& document,
                                                                                       const QString& title) const
{
    return document.fileURL().isNull() && !document.isDocumentEdited() && document.window()
        && document.windowTitle() == title;
}

// Asking twice for the same title gives the same document, until it is edited or gets a file.
// Neither the found nor the new document is shown here, so that is left to the caller.
QVDocumentController::DocumentPointer
QVDocumentController::documentForGeneratedContentWithTitleError(const QString& title, platform::Error* error)
{
    for (const DocumentPointer& document : m_documents.documents()) {
        if (documentIsCandidateForReplacementWithGeneratedContentTitled(*document, title))
            return document;
    }
    DocumentPointer document =
        m_factory->makeUntitledDocument(QVDocumentTypeXML, m_documents.nextUntitledDisplayName(), error);
    if (!document)
        return nullptr;
    // Set before the document enters the list, so that at no point can it be picked as a
    // replacement candidate.
    document->setHasGeneratedContent(true);
    adoptDocument(document);
    document->makeWindowControllers();
    adoptWindow(document);
    // Needs the window made above, and the next call with this title finds the document by it.
    document->setWindowTitle(title);
    return document;
}

QVDocumentController::DocumentPointer QVDocumentController::newDocument()
{
    platform::Error error;
    DocumentPointer document =
        m_factory->makeUntitledDocument(QVDocumentTypeXML, m_documents.nextUntitledDisplayName(), &error);
    if (!document) {
        // There is no error parameter to pass the failure on, so the user is told here and the
        // caller only gets null.
        alertWithMessageTitleDetailsError(QStringLiteral("No document could be created."), QString(), &error);
        return nullptr;
    }
    adoptDocument(document);
    document->makeWindowControllers();
    adoptWindow(document);
    // Applied between making and showing the window, so the preview is in its preferred state when
    // the window appears.
    document->setWebPreviewIsVisible(QVPreferences::showWebPreview());
    showDocument(document);
    return document;
}

QVDocumentController::DocumentPointer
QVDocumentController::openUntitledDocumentWithTextTitleError(const QString& text, const QString& title,
                                                             platform::Error* error)
{
    DocumentPointer document =
        m_factory->makeUntitledDocument(QVDocumentTypeXML, m_documents.nextUntitledDisplayName(), error);
    if (!document)
        return nullptr;
    // The text is set before registration, so a refusal leaves nothing in the list to clean up,
    // and adoptDocument records the new text rather than an empty one.
    if (!document->setTextBeforeWindows(text)) {
        platform::setError(error,
                           platform::Error(platform::CocoaErrorDomain, 256,
                                           {{platform::LocalizedDescriptionKey,
                                             QStringLiteral("The document could not take the text.")}}));
        return nullptr;
    }
    adoptDocument(document);
    document->makeWindowControllers();
    adoptWindow(document);
    document->setWindowTitle(title);
    // The text exists nowhere on disk. Marked as edited, the document is also no candidate for
    // replacement when the next file is opened.
    document->markEdited();
    showDocument(document);
    return document;
}

// ---- Panels -----------------------------------------------------------------------------

void QVDocumentController::openDocument()
{
    const std::optional<QList<platform::URL>> urls = selectFiles(QStringLiteral("Open"));
    if (!urls)
        return;
    // Each file is handled by itself: a failure shows its alert and the loop goes on with the next
    // one.
    for (const platform::URL& url : *urls) {
        platform::Error error;
        bool reportError = true;
        // A declined large file is skipped silently, since the user has just made that choice.
        if (openDocumentWithContentsOfURLDisplayErrorReportError(url, true, &error, &reportError) || !reportError)
            continue;
        alertWithMessageTitleDetailsError(
            QStringLiteral("The document \"%1\" could not be opened. %2")
                .arg(NSURLExtensions::lastPathComponentQV(url), error.localizedFailureReason()),
            error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString(), nullptr);
    }
}

void QVDocumentController::setOpenPanelRunner(OpenPanelRunner runner)
{
    m_openPanelRunner = std::move(runner);
}

std::optional<QList<platform::URL>> QVDocumentController::selectFilesAllowMultipleSelection(const QString& title,
                                                                                            bool multiple)
{
    // An installed runner stands in for the whole dialog, so the start folder and the hidden-files
    // box below don't apply to it.
    if (m_openPanelRunner)
        return m_openPanelRunner(title, multiple);
    // Non-native, so that the show-hidden-files box can sit in it.
    QFileDialog panel(nullptr, title);
    panel.setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the path of a chosen link as it is, instead of the path of the file it points to.
    panel.setOption(QFileDialog::DontResolveSymlinks);
    panel.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The panel starts in the folder of the current document if that is a file; otherwise the
    // dialog's own default stands.
    if (const DocumentPointer current = m_documents.currentDocument(); current && current->fileURL().isFileURL())
        panel.setDirectory(QFileInfo(current->fileURL().path()).absolutePath());
    configureAccessoryViewForPanel(&panel);
    // Cancelling gives no value rather than an empty list, which lets openDocument stop at once.
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<platform::URL> urls;
    for (const QString& path : panel.selectedFiles())
        urls.append(platform::URL::fileURLWithPath(path));
    return urls;
}

QCheckBox* QVDocumentController::configureAccessoryViewForPanel(QFileDialog* panel)
{
    auto* showHidden = new QCheckBox(QStringLiteral("Show hidden files"), panel);
    showHidden->setObjectName(QStringLiteral("_openPanelShowHiddenFiles"));
    const auto applyHidden = [panel](bool show) {
        // Only the Hidden flag is added or removed; the other filter flags of the panel stay as
        // they were.
        panel->setFilter(show ? panel->filter() | QDir::Hidden : panel->filter() & ~QDir::Hidden);
    };
    showHidden->setChecked(QVPreferences::showHiddenFiles());
    // Called by hand because the signal is connected only below. Connecting first would make
    // setChecked write the preference back just for opening the panel.
    applyHidden(showHidden->isChecked());
    QObject::connect(showHidden, &QCheckBox::toggled, panel, [applyHidden](bool show) {
        QVPreferences::setShowHiddenFiles(show);
        applyHidden(show);
    });
    // The box goes into a new last row across all columns, below the dialog's own controls.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(showHidden, grid->rowCount(), 0, 1, grid->columnCount());
    return showHidden;
}

void QVDocumentController::qvSetFileEncoding(const QString& senderValue)
{
    QVLog(QVLogLevelInformation, "sender stringValue: %@", senderValue);
}

platform::URL QVDocumentController::selectFile(const QString& title)
{
    const std::optional<QList<platform::URL>> urls = selectFilesAllowMultipleSelection(title, false);
    // Cancelling and an empty selection both come out as a null URL.
    return urls && !urls->isEmpty() ? urls->first() : platform::URL();
}

QVOpenURLWindow* QVDocumentController::openURLWindow()
{
    // Created on first use and then reused, so the signal is connected once and a request opens
    // its URL once.
    if (!m_openURLWindow) {
        m_openURLWindow = new QVOpenURLWindow();
        connect(m_openURLWindow, &QVOpenURLWindow::openRequested, this, [this](const QString& text) {
            m_openURLWindow->hide();
            openURLString(text);
        });
    }
    return m_openURLWindow;
}

void QVDocumentController::qvOpenURL()
{
    QVOpenURLWindow* window = openURLWindow();
    // Has to come before width() and height() are read, or the window would be centred by an
    // outdated size.
    window->adjustSize();
    window->setWindowOpacity(0.9);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const platform::Rect frame = screen
        ? openURLWindowFrame(QVCoordinates::rectFromQt(QRectF(screen->geometry())), window->width(), window->height())
        : platform::Rect{};
    // The frame counts from the bottom left while Qt positions windows by their top-left corner,
    // hence the conversion back.
    window->move(QVCoordinates::qtRectFromRect(frame).topLeft().toPoint());
    window->show();
    window->raise();
    window->activateWindow();
}

bool QVDocumentController::openURLString(const QString& text)
{
    // Empty input is ignored without an alert; text that can't be made into a URL gets one.
    if (text.isEmpty())
        return false;
    const platform::URL url = NSURLExtensions::URLWithStringRequiringPercentEscaping(text);
    if (url.isNull()) {
        QVLogFunction(QVLogLevelInformation, "Unable to instantiate NSURL from provided URL string: %@",
                      platform::URL::stringByStrippingCredentials(text));
        const platform::Error error(
            platform::URLErrorDomain, -1000,
            {{platform::LocalizedDescriptionKey, QStringLiteral("Invalid URL")},
             {platform::LocalizedRecoverySuggestionKey, QStringLiteral("\"%1\" is not a valid URL.").arg(text)}});
        alertWithMessageTitleDetailsError(error.localizedDescription(),
                                          error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString(),
                                          nullptr);
        return false;
    }
    QVLogFunction(QVLogLevelInformation, "opening URL %@...", url.strippedOfCredentials().displayString());
    platform::Error error;
    if (!openDocumentWithContentsOfURLDisplayError(url, true, &error)) {
        QVLogFunction(QVLogLevelInformation, "error is %@", error.description());
        alertWithMessageTitleDetailsError(error.localizedDescription(), QString(), &error);
        return false;
    }
    // Only a URL that really opened is remembered, and as the text entered rather than the escaped
    // form.
    QVariantList recent = QVPreferences::recentURLs();
    // Removing before prepending moves a repeated entry to the front instead of listing it twice:
    // opening b with a, b, c stored gives b, a, c.
    recent.removeAll(text);
    recent.prepend(text);
    QVPreferences::setRecentURLs(recent);
    openURLWindow()->setRecentURLs(recent);
    return true;
}

void QVDocumentController::qvPerformCloseAll()
{
    m_documents.closeAllDocuments();
}

void QVDocumentController::alertWithMessageTitleDetailsError(const QString& title, const QString& details,
                                                             const platform::Error* error)
{
    // The error's own description is added only if there is an error. Callers that have already
    // worked its text into title or details pass null to avoid saying it twice.
    QVShellAlert::critical(title, details, error && !error->isNull() ? error->localizedDescription() : QString());
}

// ---- The resource cache's texts ---------------------------------------------------------

void QVDocumentController::recordText(const QVShellDocument* document)
{
    // The cache is given the text at this moment and doesn't follow later typing, so every change
    // has to lead back here.
    m_snapshots->setTextOfDocument(document, document->fileURL(), document->XMLText());
}

void QVDocumentController::documentTextDidChange(const QVShellDocument* document)
{
    // Typing sends one change per key: the text is copied once per turn of the event loop.
    if (std::find(m_pendingTexts.begin(), m_pendingTexts.end(), document) != m_pendingTexts.end())
        return;
    m_pendingTexts.push_back(document);
    // A zero timer runs once the events now being handled are done, so a burst of changes costs
    // one copy. With this as context, it doesn't fire after the controller is gone.
    QTimer::singleShot(0, this, [this, document] {
        // The entry is removed before the text is read, so a change arriving afterwards schedules
        // a new copy.
        if (std::erase(m_pendingTexts, document) == 0)
            return;  // closed meanwhile
        // The captured pointer may outlive its document, so it is only compared until it is found
        // among the open ones.
        for (const DocumentPointer& open : m_documents.documents()) {
            if (open.get() == document)
                recordText(document);
        }
    });
}

void QVDocumentController::willRevertDocumentWithURL(const platform::URL& url)
{
    m_snapshots->willRevertDocumentWithURL(url);
}

void QVDocumentController::didRevertDocumentWithURL(const platform::URL& url)
{
    m_snapshots->didRevertDocumentWithURL(url);
}

platform::URL QVDocumentController::URLForArgument(const QString& argument, const QString& workingFolder) const
{
    // An argument starting with a dash is an option, not a document; the null URL tells the caller
    // to skip it.
    if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
        return platform::URL();
    // A scheme of two letters or more: a URL ("C:" style names do not occur here).
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(argument).hasMatch())
        return platform::URL::URLWithString(argument);
    // A relative name is resolved against the given folder: "a.xml" with "/work" gives
    // "/work/a.xml". An absolute path is kept. A name such as "x:y.xml" also ends up here, as its
    // one letter before the colon is too short for a scheme.
    return platform::URL::fileURLWithPath(QDir(workingFolder).absoluteFilePath(argument));
}
