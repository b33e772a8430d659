// Services of the document controller: going to an error in whatever document it names,
// temporary messages, New from Template, and the quorvel: URL scheme with its panels.
#include "app/Shell/QVDocumentController.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLError.h"
#include "app/Shell/QVDebugRangesWindow.h"
#include "app/Shell/QVInformationPanel.h"
#include "app/Shell/QVShellAlert.h"
#include "app/Shell/QVTemplates.h"
#include "app/Window/QVMessagesTableModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Errors shown through the platform: the description, with the recovery suggestion.
void presentError(const platform::Error& error)
{
    QVShellAlert::inform(error.localizedDescription(),
                         error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString());
}

platform::URL URLOfError(const platform::Error& error)
{
    const QVariant value = error.userInfo.value(QVValidationErrorKeyURL);
    // The exact type is checked because canConvert alone would also accept types that merely
    // convert. A URL stored as text is parsed below instead.
    if (value.canConvert<platform::URL>() && value.userType() == qMetaTypeId<platform::URL>())
        return value.value<platform::URL>();
    const QString text = value.toString();
    // An error without a URL entry gives a null URL, which gotoError takes to mean the main
    // document.
    return text.isEmpty() ? platform::URL() : platform::URL::URLWithString(text);
}

// A quorvel: URL taken apart as written: scheme and host compare exactly, so no
// normalisation (a URL parser lowers both).
struct ControlURL {
    // Empty if the text has no "//" after the scheme. It is kept as written, without percent
    // decoding.
    QString host;
    QString path;
};

std::optional<ControlURL> controlURL(const QString& text)
{
    static const QString prefix = QStringLiteral("quorvel:");
    if (!text.startsWith(prefix, Qt::CaseSensitive))
        return std::nullopt;
    QString rest = text.mid(prefix.size());
    // Query and fragment are cut off before decoding, so an escaped "%3F" in the path survives as
    // a question mark instead of ending it.
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        rest.truncate(end);
    ControlURL url;
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        url.host = slash < 0 ? rest : rest.left(slash);
        url.path = slash < 0 ? QString() : rest.mid(slash);
    } else {
        url.path = rest;
    }
    url.path = QUrl::fromPercentEncoding(url.path.toUtf8());
    return url;
}

}  // namespace

// The document of the main document window: the active one, else the front one (a link
// clicked in another application leaves no window of ours active).
static QVDocumentController::DocumentPointer mainDocument(const QVShellDocumentList& documents)
{
    if (QVDocumentController::DocumentPointer current = documents.currentDocument())
        return current;
    // The front of the list is the document shown last, as showDocument moves it there.
    return documents.isEmpty() ? nullptr : documents.documents().front();
}

// ---- Errors and messages ----------------------------------------------------------------

void QVDocumentController::gotoError(const platform::Error& error)
{
    DocumentPointer document;
    platform::Error openError;
    // An error that names a file opens it or brings it forward, and one without a URL refers to
    // the main document. Only then are line and message applied.
    const platform::URL url = URLOfError(error);
    if (!url.isNull()) {
        document = openDocumentWithContentsOfURLDisplayError(url, true, &openError);
        // An untitled document, or one whose file moved, is named by its window title.
        if (!document && url.isFileURL()) {
            const DocumentPointer main = mainDocument(m_documents);
            // The last path section is taken while still encoded and decoded afterwards, so an
            // escaped slash can't split the name. "/tmp/My%20Doc.xml" gives "My Doc.xml", to be
            // compared with the window title.
            const QString name =
                QUrl::fromPercentEncoding(url.percentEncodedPath().section(QLatin1Char('/'), -1).toUtf8());
            if (main && main->window() && main->windowTitle() == name) {
                document = main;
                openError = platform::Error();
            }
        }
    } else {
        document = mainDocument(m_documents);
    }
    // With no document at all and no open error there is nothing to report, for instance when no
    // window is open or the user declined a large file.
    if (!document) {
        if (!openError.isNull())
            presentError(openError);
        return;
    }
    // A missing line or column entry converts to 0 and is passed on as such.
    const qint64 line = error.userInfo.value(QVValidationErrorKeyLine).toLongLong();
    const qint64 column = error.userInfo.value(QVValidationErrorKeyColumn).toLongLong();
    document->gotoLineColumn(line, column);
    const QString message = error.userInfo.value(platform::LocalizedDescriptionKey).toString();
    if (!message.isEmpty())
        document->displayTemporaryMessage(message);
}

void QVDocumentController::qvGotoError(const QVariant& sender)
{
    // A sender of any other type is ignored without a message.
    if (sender.userType() == qMetaTypeId<platform::Error>())
        gotoError(sender.value<platform::Error>());
}

void QVDocumentController::qvGotoErrorFromTable(const QAbstractItemView* table)
{
    // A missing table or one with a different model ends here, as only a QVMessagesTableModel can
    // turn a row into its error.
    const auto* model = table ? qobject_cast<const QVMessagesTableModel*>(table->model()) : nullptr;
    if (!model || !table->selectionModel())
        return;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    // Of several selected rows only the first is followed. The range check keeps a selection that
    // is ahead of the model from asking for a row that doesn't exist.
    if (rows.isEmpty() || rows.front().row() >= model->rowCount())
        return;
    const platform::Error entry = model->entryAtRow(rows.front().row());
    if (!entry.isNull())
        gotoError(entry);
}

void QVDocumentController::displayTemporaryMessageInAllDocumentWindows(const QString& text)
{
    for (const DocumentPointer& document : m_documents.documents())
        document->displayTemporaryMessage(text);
}

void QVDocumentController::displayTemporaryMessageInCurrentDocumentWindow(const QString& text)
{
    if (const DocumentPointer document = mainDocument(m_documents))
        document->displayTemporaryMessage(text);
}

// ---- New from Template ------------------------------------------------------------------

void QVDocumentController::setNewFromTemplateMenu(QMenu* menu, QAction* lastBuiltIn)
{
    m_newFromTemplateMenu = menu;
    m_lastNewFromTemplateBuiltIn = lastBuiltIn;
    // The menu is rebuilt each time it is about to open, so it shows the templates as they are
    // then. Each call of this method adds a connection, so call it once per menu.
    connect(menu, &QMenu::aboutToShow, this, &QVDocumentController::buildNewFromTemplateMenu);
}

// Returns the menu set from outside, or makes its own on first use with Blank Document as the last
// built-in item.
QMenu* QVDocumentController::newFromTemplateMenu()
{
    if (!m_newFromTemplateMenu) {
        auto* menu = new QMenu(QStringLiteral("New from Template"));
        menu->setObjectName(QStringLiteral("newFromTemplate"));
        QAction* blank = menu->addAction(QStringLiteral("Blank Document"), this, [this] { newDocument(); });
        setNewFromTemplateMenu(menu, blank);
        // The menu is created without a parent, so it is tied to the controller's lifetime by
        // hand.
        connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    }
    return m_newFromTemplateMenu;
}

void QVDocumentController::buildNewFromTemplateMenu()
{
    if (!m_newFromTemplateMenu)
        return;
    QVTemplates::buildNewFromTemplateMenu(m_newFromTemplateMenu, m_lastNewFromTemplateBuiltIn,
                                          [this](QAction* item) { newDocumentFromTemplate(item); });
}

void QVDocumentController::newDocumentFromTemplate(QAction* item)
{
    platform::Error error;
    const QString name = QVTemplates::relativeNameOfTemplateItem(item, m_newFromTemplateMenu);
    const QString text = QVTemplates::textForTemplate(name, &error);
    // Empty text counts as failure, so a template file without content opens no document. Checking
    // before any document is made or reused leaves the open windows as they are.
    if (text.isEmpty()) {
        QVLog(QVLogLevelInformation, "Unable to determine text for template from sender %@: %@", name,
              error.description());
        presentError(error);
        return;
    }
    // An untouched document is filled in place here, whereas opening a file closes it and takes
    // over its frame.
    DocumentPointer document = replacementCandidate();
    if (document) {
        showDocument(document);
    } else {
        document = m_factory->makeUntitledDocument(QVDocumentTypeXML, m_documents.nextUntitledDisplayName(), &error);
        if (!document) {
            if (error.isNull()) {
                QVLog(QVLogLevelInformation, "unable to create new document, but no error was returned!");
            } else {
                QVLog(QVLogLevelInformation, "unable to create new document: %@", error.description());
                presentError(error);
            }
            return;
        }
        adoptDocument(document);
        document->makeWindowControllers();
        adoptWindow(document);
        showDocument(document);
    }
    // The item's data, if set, takes precedence over its visible text: an item "Schema" without
    // data gives the title "Untitled Schema".
    const QString title = item->data().isValid() ? item->data().toString() : item->text();
    document->takeTemplateText(text, QStringLiteral("Untitled %1").arg(title));
    // For a new document, adoptDocument recorded the text before the template went in, so the
    // cache needs it again.
    recordText(document.get());
}

// ---- The quorvel: scheme ----------------------------------------------------------------

bool QVDocumentController::getURL(const QString& text)
{
    // A control URL counts as handled in every case, even with an unknown host or no document to
    // act on, so it is never tried as a file to open.
    if (const std::optional<ControlURL> control = controlURL(text)) {
        if (control->host == QLatin1String("acknowledgements")) {
            showAcknowledgementsPanel();
        } else if (control->host == QLatin1String("license-agreement")) {
            showLicenseAgreementPanel();
        } else if (control->host == QLatin1String("element") || control->host == QLatin1String("attribute")) {
            if (const DocumentPointer document = mainDocument(m_documents))
                document->gotoSpecificationForNodeAtXPath(control->path);
        } else {
            QVLog(QVLogLevelInformation, "unhandled URL: %@",
                  platform::URL::URLWithString(text).strippedOfCredentials().absoluteString());
            QVShellAlert::ask(QStringLiteral("Unhandled Quorvel Control Message"),
                              QStringLiteral("Encountered unhandled \"%1\" message").arg(control->host), QString(),
                              QString());
        }
        return true;
    }
    const platform::URL url = platform::URL::URLWithString(text);
    platform::Error error;
    if (openDocumentWithContentsOfURLDisplayError(url, true, &error)) {
        // Cleared only after a successful open, so a URL that fails doesn't suppress the untitled
        // document.
        m_shouldOpenUntitledFile = false;
        return true;
    }
    // The result can be null without an error, as when the user declines a large file; then false
    // is returned with no alert.
    if (!error.isNull()) {
        QVLog(QVLogLevelInformation, "unhandled URL %@: %@", url.strippedOfCredentials().absoluteString(),
              error.description());
        presentError(error);
    }
    return false;
}

void QVDocumentController::registerURLSchemeHandler()
{
    // Qt calls the handler by this name at run time, so renaming the method without the string
    // compiles but breaks the links. The method also has to stay invokable through the
    // meta-object.
    QDesktopServices::setUrlHandler(QStringLiteral("quorvel"), this, "openURLFromDesktopServices");
}

void QVDocumentController::openURLFromDesktopServices(const QUrl& url)
{
    // Fully encoded, so that the escapes reach controlURL intact and are decoded exactly once
    // there.
    getURL(url.toString(QUrl::FullyEncoded));
}

void QVDocumentController::showAcknowledgementsPanel()
{
    QVInformationPanel::showInformationPanelWithTitleContentsOfResource(QStringLiteral("Acknowledgements"),
                                                                        QStringLiteral("Acknowledgements"));
}

void QVDocumentController::showLicenseAgreementPanel()
{
    QVInformationPanel::showInformationPanelWithTitleContentsOfResource(QStringLiteral("License Agreement"),
                                                                        QStringLiteral("LicenseAgreement"));
}

// ---- Range debugging --------------------------------------------------------------------

QVDebugRangesWindow* QVDocumentController::qvDebugRanges()
{
    // The window is built once and kept. Its callback reads the document list when a choice is
    // made, so documents opened later are included.
    if (!m_debugRangesWindow) {
        m_debugRangesWindow = new QVDebugRangesWindow([this](const QVDebugRangesWindow::Choice& choice) {
            // The position in this array is the number passed to dumpRangesForDebugging, so the
            // rows can't be reordered without changing that method too.
            const struct {
                bool on;
                const char* header;
            } kinds[] = {{choice.rangeAdjustments, "%@ range adjustments..."},
                         {choice.elementRanges, "%@ elements.."},
                         {choice.undoStack, "%@ undo manager..."}};
            // Output is grouped by kind first and by document second, each dump under a header
            // with the window title.
            for (int kind = 0; kind < 3; ++kind) {
                if (!kinds[kind].on)
                    continue;
                for (const DocumentPointer& document : m_documents.documents()) {
                    QVLog(QVLogLevelInformation, kinds[kind].header, document->windowTitle());
                    document->dumpRangesForDebugging(kind, choice.elementDescriptions);
                }
            }
        });
        // The controller's end also ends the window, whose callback captures the controller.
        connect(this, &QObject::destroyed, m_debugRangesWindow.data(), &QObject::deleteLater);
    }
    m_debugRangesWindow->showAndActivate();
    return m_debugRangesWindow;
}
