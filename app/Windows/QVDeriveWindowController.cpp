/*
 * Collects source documents as URL strings in a list model and derives schemas from them. derive()
 * first reads each source through the shared cache, then runs the converter over all of them, and
 * finally turns each resulting schema into text for the installed opener. A failure is shown as an
 * alert and keeps the window open, so the list can be corrected and tried again. The opener is
 * shared by all instances and has to be installed before derive() can open anything.
 */
#include "app/Windows/QVDeriveWindowController.h"

#include "Converter/Entry/TRSchemaConverter.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "app/Window/QVAlert.h"
#include "platform/xml/XMLTypes.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// Returns a reference so that the setter can replace the opener in place. It starts as an empty
// function, which derive() tests for before calling.
QVDeriveWindowController::UntitledDocumentOpener& installedOpener()
{
    static auto* opener = new QVDeriveWindowController::UntitledDocumentOpener;  // outlives exit
    return *opener;
}

const QString CouldNotCreate = QStringLiteral("Could Not Create New Document");

}  // namespace

QVDeriveWindowController::QVDeriveWindowController()
{
    window()->setObjectName(QStringLiteral("deriveWindow"));
    window()->setWindowTitle(QStringLiteral("Derive XML Schema"));

    // Made without a parent, since the window takes it over only in showDeriveView(); until then
    // the destructor has to delete it.
    m_deriveView = new QWidget;
    m_deriveView->setObjectName(QStringLiteral("deriveView"));
    m_deriveView->resize(480, 320);
    m_sourceDocuments = new QStringListModel(this);
    m_sourceList = new QListView(m_deriveView);
    m_sourceList->setObjectName(QStringLiteral("sourceDocumentList"));
    m_sourceList->setModel(m_sourceDocuments);
    // Lets the user select several rows, which removeSelectedSourceDocuments() then takes out
    // together.
    m_sourceList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_sourceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_addSourceDocumentButton = new QPushButton(QStringLiteral("+"), m_deriveView);
    m_addSourceDocumentButton->setObjectName(QStringLiteral("addSourceDocumentButton"));
    m_removeSourceDocumentButton = new QPushButton(QStringLiteral("-"), m_deriveView);
    m_removeSourceDocumentButton->setObjectName(QStringLiteral("removeSourceDocumentButton"));
    m_deriveButton = new QPushButton(QStringLiteral("Derive"), m_deriveView);
    m_deriveButton->setObjectName(QStringLiteral("deriveButton"));
    connect(m_addSourceDocumentButton, &QPushButton::clicked, this, &QVDeriveWindowController::addSourceDocuments);
    connect(m_removeSourceDocumentButton, &QPushButton::clicked, this,
            &QVDeriveWindowController::removeSelectedSourceDocuments);
    connect(m_deriveButton, &QPushButton::clicked, this, &QVDeriveWindowController::derive);
    // The default button of a plain window: a Return that no control takes derives.
    window()->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addSourceDocumentButton);
    buttons->addWidget(m_removeSourceDocumentButton);
    buttons->addStretch();
    buttons->addWidget(m_deriveButton);
    auto* layout = new QVBoxLayout(m_deriveView);
    layout->addWidget(m_sourceList);
    layout->addLayout(buttons);
}

QVDeriveWindowController::~QVDeriveWindowController()
{
    if (!m_deriveView->parent())  // never shown
        delete m_deriveView;
}

// The view is put in place before the window is first shown. Later calls only return the instance,
// so a caller who wants a closed window back must call showWindow().
QVDeriveWindowController* QVDeriveWindowController::sharedDeriveWindowController()
{
    static QVDeriveWindowController* shared = nullptr;
    if (!shared) {
        shared = new QVDeriveWindowController;  // lives as long as the application
        shared->showDeriveView();
        shared->showWindow();
    }
    return shared;
}

// A key press gets to the window only when the focused control has not taken it. Return and the
// keypad's Enter then click the button; while it is disabled, the key goes on to the base class.
bool QVDeriveWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_deriveButton->isEnabled()) {
            m_deriveButton->click();
            return true;
        }
    }
    return QVAnimatedWindowController::eventFilter(watched, event);
}

void QVDeriveWindowController::setUntitledDocumentOpener(UntitledDocumentOpener opener)
{
    installedOpener() = std::move(opener);
}

void QVDeriveWindowController::showWindow()
{
    // Tested before the base class shows the window, as it would be visible afterwards. A window
    // already open keeps its list.
    if (!window()->isVisible())
        m_sourceDocuments->setStringList({});
    QVAnimatedWindowController::showWindow();
}

void QVDeriveWindowController::showDeriveView()
{
    // The window starts at the view's size, centred; swaps then keep the centre.
    window()->resize(m_deriveView->size());
    // The position is the screen's centre less the window's own centre. For a centre of (960, 540)
    // and a 480 by 320 window, whose centre is (239, 159), the corner goes to (721, 381). Without
    // a screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window()->move(screen->availableGeometry().center() - window()->rect().center());
    setContentViewAnimateFixTopLeftCorner(m_deriveView, true, false);
    m_deriveView->resize(window()->size());
    m_deriveButton->setDefault(true);  // Return derives
    m_deriveButton->setFocus();
}

// Parses the strings afresh on each call, in list order, so the model stays the single record of
// the sources.
std::vector<platform::URL> QVDeriveWindowController::sourceURLs() const
{
    std::vector<platform::URL> urls;
    for (const QString& text : m_sourceDocuments->stringList())
        urls.push_back(platform::URL::URLWithString(text));
    return urls;
}

// Null URLs are dropped and duplicates kept. The list is built first and set once, which resets
// the model and with it the selection in the view.
void QVDeriveWindowController::appendSourceURLs(const std::vector<platform::URL>& urls)
{
    QStringList list = m_sourceDocuments->stringList();
    for (const platform::URL& url : urls)
        if (!url.isNull())
            list << url.absoluteString();
    m_sourceDocuments->setStringList(list);
}

void QVDeriveWindowController::addSourceDocuments()
{
    QFileDialog panel(window(), QStringLiteral("Select Source Documents..."));
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling leaves the list as it is.
    if (panel.exec() != QDialog::Accepted)
        return;
    std::vector<platform::URL> urls;
    for (const QString& path : panel.selectedFiles())
        urls.push_back(platform::URL::fileURLWithPath(path));
    appendSourceURLs(urls);
}

void QVDeriveWindowController::removeSelectedSourceDocuments()
{
    QModelIndexList rows = m_sourceList->selectionModel()->selectedRows();
    // Rows go from the bottom up, because each removal shifts the rows below it. With rows 1 and 3
    // selected, removing 1 first would move the old row 3 to 2, and the second removal would hit
    // the wrong row.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
    for (const QModelIndex& row : rows)
        m_sourceDocuments->removeRow(row.row());
}

// A single schema is titled "[Derived Schema - Untitled]" whatever its file name. With several,
// the name tells the windows apart, and a name that decodes to null is used undecoded.
QString QVDeriveWindowController::titleForSchemaFilename(const QString& fileName, qsizetype schemaCount)
{
    if (schemaCount == 1)
        return QStringLiteral("[Derived Schema - Untitled]");
    const QString decoded = platform::URL::percentDecode(fileName);
    return QStringLiteral("[Derived Schema - %1]").arg(decoded.isNull() ? fileName : decoded);
}

// The error may be null, for failures that come without a reason of their own.
void QVDeriveWindowController::alert(const QString& details, const platform::Error* error)
{
    QVAlert* alert = QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        CouldNotCreate, QString(), QString(), QString(), QVAlert::informativeTextForDetailsError(details, error),
        window());
    alert->runModal();
    alert->deleteLater();
}

void QVDeriveWindowController::derive()
{
    const std::vector<platform::URL> urls = sourceURLs();
    // The converter passes over a source it cannot read and would answer an empty schema as
    // if all went well: a missing or unreadable source (or none at all) is reported here.
    if (urls.empty()) {
        alert(QStringLiteral("Quorvel was unable to derive a schema for the selected documents."), nullptr);
        return;
    }
    // This pass only checks that each source can be read; the contents are not kept here. The
    // first failure ends the derivation, so the alert carries that source's error.
    for (const platform::URL& url : urls) {
        platform::Error error;
        if (QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(url, nullptr, true, true, &error)
                .isNull()) {
            alert(QStringLiteral("Quorvel was unable to derive a schema for the selected documents."), &error);
            return;
        }
    }
    const TRErrorReporterPtr reporter = TRErrorReporter::errorReporter();
    // Stays without a value when the converter throws, which the test after the try block relies
    // on.
    std::optional<TRDerivedSchemas> schemas;
    try {
        schemas = TRSchemaConverter::deriveW3CXMLSchemaForXMLAtURLsWithXSDFilenameErrorReporter(
            urls, QStringLiteral("Untitled.xsd"), reporter);
    } catch (const std::exception& exception) {
        // The writer's own failures (a character it cannot write) are a failed derivation too.
        QVLogFunction(QVLogLevelInformation, "error creating schema: %s", exception.what());
        schemas.reset();
    }
    // Both are needed: the converter may report an error and still return schemas, or throw
    // without reporting anything.
    if (reporter->hadError() || !schemas) {
        QVLogFunction(QVLogLevelInformation, "error creating schema");
        alert(QStringLiteral("Quorvel was unable to derive a schema for the selected documents."), nullptr);
        return;
    }
    bool allOpened = true;
    // Each schema is handled on its own: a failure is reported and the loop goes on, so the others
    // still open.
    for (auto it = schemas->cbegin(); it != schemas->cend(); ++it) {
        platform::Error error;
        // Gets the whole set along with the file name, not just the one schema.
        const auto document = QVXMLSpecification::documentForSchemaWithFilenameInSchemasError(it.key(), *schemas, &error);
        const QString text = document ? document->XMLStringWithOptions(platform::XMLNodeOptions::PreserveAll
                                                                      | platform::XMLNodeOptions::PrettyPrint)
                                      : QString();
        // Also covers a document that could not be made, for which the text was left empty above.
        if (text.isEmpty()) {
            alert(QStringLiteral("Quorvel was unable to derive a schema for the selected documents."), &error);
            allOpened = false;
            continue;
        }
        const UntitledDocumentOpener& opener = installedOpener();
        // An opener that was never installed counts as a failure; the test comes first because
        // calling an empty std::function throws.
        if (!opener || !opener(text, titleForSchemaFilename(it.key(), schemas->size()), &error)) {
            alert(QStringLiteral("Quorvel was unable to create a new document with the derived schema."), &error);
            allOpened = false;
        }
    }
    // After a failure the window stays visible, and showWindow() empties the list only for a
    // hidden window, so the sources are kept.
    if (allOpened)
        window()->close();
}
