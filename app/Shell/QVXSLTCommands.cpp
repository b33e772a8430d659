/*
 * Runs XSLT over a batch of files or open documents, with the current document as the fixed
 * stylesheet or the fixed XML. A menu item's action name reaches `performAction`, which picks a
 * command; the command finds its inputs and calls one of four entry points, and these turn the
 * inputs into items for `runBatch`. An item carries its own read function, so `transformItem` need
 * not know where the text comes from. Results open in new documents, and items are recorded as
 * recent for repetition in one step. A batch runs within one call, behind a progress panel.
 */
#include "app/Shell/QVXSLTCommands.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Transform/QVXSLTransformer.h"
#include "app/Shell/QVTransformMenuToolbarItem.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString CouldNotTransformFile = QStringLiteral("Could Not Transform File");
const QString CouldNotTransformDocument = QStringLiteral("Could Not Transform Document");

platform::Error xsltCommandError(const QString& description)
{
    return platform::errorWithDescription(platform::CocoaErrorDomain, 256, description);
}

}  // namespace

QVXSLTCommands::QVXSLTCommands(QVDocumentController* controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
    // A closed document can no longer be a target, so its recent items go at once.
    if (controller) {
        connect(controller, &QVDocumentController::documentClosed, this,
                [this](const QVShellDocument* document) { removeDocument(document); });
    }
}

QVXSLTCommands::~QVXSLTCommands()
{
    closePanel();
}

void QVXSLTCommands::installWindowTransformPopUps()
{
    // The handler is stored in a static value that can outlive this object, so it holds a guarded
    // pointer and does nothing once the object is gone.
    QVTransformMenuToolbarItem::install(m_controller, [self = QPointer(this)](const QString& action, QAction* sender) {
        if (self)
            self->performAction(action, sender);
    });
    // The window is looked up at each call; a null document, or a window without the button, gives
    // null.
    setWindowMenuControllerLookup([](const QVShellDocument* document) {
        return document ? QVTransformMenuToolbarItem::controllerOfWindow(document->window()) : nullptr;
    });
}

QVTransformMenuController* QVXSLTCommands::installApplicationTransformMenu(QMenu* menu)
{
    m_menuController = new QVTransformMenuController(
        menu, true, 0, m_controller, [this](const QString& action, QAction* sender) { performAction(action, sender); },
        this);
    m_menuController->setPersistsRecentItems(true);
    m_menuController->restoreRecentTransformationsMenuItems();
    // Greyed while the menu is open without a current document; enabled again when it closes,
    // so that the key equivalents keep working whatever was current when it last opened.
    const auto enableItems = [this, menu](bool validate) {
        // Separators and the two submenu entries have no object name and keep their state.
        for (QAction* item : menu->actions())
            if (!item->objectName().isEmpty())
                item->setEnabled(!validate || validateAction(item->objectName()));
    };
    connect(menu, &QMenu::aboutToShow, this, [enableItems] { enableItems(true); });
    connect(menu, &QMenu::aboutToHide, this, [enableItems] { enableItems(false); });
    return m_menuController;
}

// ---- Commands ---------------------------------------------------------------------------

void QVXSLTCommands::performAction(const QString& action, QAction* sender)
{
    // The names are compared as strings, and an unknown one is ignored.
    if (action == QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument)
        qvTransformAnXMLFileUsingCurrentDocument(sender);
    else if (action == QVTransformMenuController::TransformCurrentDocumentUsingAnXSLFile)
        qvTransformCurrentDocumentUsingAnXSLFile(sender);
    else if (action == QVTransformMenuController::TransformAnXMLDocumentUsingCurrentDocument)
        qvTransformAnXMLDocumentUsingCurrentDocument(sender);
    else if (action == QVTransformMenuController::TransformCurrentDocumentUsingAnXSLDocument)
        qvTransformCurrentDocumentUsingAnXSLDocument(sender);
}

bool QVXSLTCommands::validateAction(const QString& action) const
{
    // All four commands need a current document, and this prefix covers them together. Any other
    // name is allowed unless it is empty.
    if (action.startsWith(QLatin1String("qvTransform")))
        return m_controller && m_controller->documentList().currentDocument();
    return !action.isEmpty();
}

void QVXSLTCommands::qvTransformAnXMLFileUsingCurrentDocument(QAction* sender)
{
    const DocumentPointer current = m_controller ? m_controller->documentList().currentDocument() : nullptr;
    if (!current)
        return;
    const QVTransformTarget target = QVTransformTarget::of(sender);
    // A recent item brings its file along, so both the picker and the check of the current
    // document are skipped; the stylesheet then goes to the transformer untested.
    if (target.isURL()) {
        transformXMLFilesUsingXSLDocument({target.url}, current);
        return;
    }
    // Checked before the picker opens, so that nobody chooses files for a stylesheet that cannot
    // be used.
    if (!currentDocumentIsValid(current, CurrentRole::Stylesheet))
        return;
    const auto files = m_controller->selectFiles(QStringLiteral("Select XML Files..."));
    if (files && !files->isEmpty())
        transformXMLFilesUsingXSLDocument(*files, current);
}

void QVXSLTCommands::qvTransformCurrentDocumentUsingAnXSLFile(QAction* sender)
{
    const DocumentPointer current = m_controller ? m_controller->documentList().currentDocument() : nullptr;
    if (!current)
        return;
    const QVTransformTarget target = QVTransformTarget::of(sender);
    // The check can be skipped here as well, because `runBatch` tests the current document itself
    // when it is the XML side.
    if (target.isURL()) {
        transformXMLDocumentUsingXSLFiles(current, {target.url});
        return;
    }
    if (!currentDocumentIsValid(current, CurrentRole::Document))
        return;
    const auto files = m_controller->selectFiles(QStringLiteral("Select XSL Templates..."));
    if (files && !files->isEmpty())
        transformXMLDocumentUsingXSLFiles(current, *files);
}

void QVXSLTCommands::qvTransformAnXMLDocumentUsingCurrentDocument(QAction* sender)
{
    const DocumentPointer current = m_controller ? m_controller->documentList().currentDocument() : nullptr;
    if (!current)
        return;
    if (!currentDocumentIsValid(current, CurrentRole::Stylesheet))
        return;
    // The item holds its document weakly. If that has been destroyed since, the lock gives null
    // and the command ends without an alert.
    if (const DocumentPointer document = QVTransformTarget::of(sender).document.lock())
        transformXMLDocumentsUsingXSLDocument({document}, current);
}

void QVXSLTCommands::qvTransformCurrentDocumentUsingAnXSLDocument(QAction* sender)
{
    const DocumentPointer current = m_controller ? m_controller->documentList().currentDocument() : nullptr;
    if (!current)
        return;
    if (!currentDocumentIsValid(current, CurrentRole::Document))
        return;
    // The submenu does not leave out the current document, so it can be chosen as its own
    // stylesheet.
    if (const DocumentPointer document = QVTransformTarget::of(sender).document.lock())
        transformXMLDocumentUsingXSLDocuments(current, {document});
}

// The current document must parse before it takes part in a batch; the alert names its role.
bool QVXSLTCommands::currentDocumentIsValid(const DocumentPointer& current, CurrentRole role)
{
    platform::Error error;
    // The test only asks whether the text parses as XML. It is the same for both roles, so
    // well-formed XML that is no stylesheet passes here and is judged by the transformer.
    if (textIsValid(current->XMLText(), &error))
        return true;
    if (role == CurrentRole::Stylesheet)
        m_controller->alertWithMessageTitleDetailsError(
            QStringLiteral("Invalid Template"), QStringLiteral("The current document is not a valid XSL template."),
            &error);
    else
        m_controller->alertWithMessageTitleDetailsError(
            QStringLiteral("Invalid Document"), QStringLiteral("The current document is not a valid XML document."),
            &error);
    return false;
}

bool QVXSLTCommands::textIsValid(const QString& text, platform::Error* error)
{
    platform::Error parseError;
    const auto document = QVXMLDocument::documentWithXMLStringOptionsError(text, QVXMLDocument::OptionXInclude,
                                                                           &parseError);
    // A document that comes back together with an error counts as invalid too.
    if (document && parseError.isNull())
        return true;
    platform::setError(error, parseError);
    return false;
}

// ---- Batches ----------------------------------------------------------------------------

QString QVXSLTCommands::nameOfDocument(const QVShellDocument& document)
{
    return document.windowTitle();
}

QString QVXSLTCommands::baseOfDocument(const QVShellDocument& document)
{
    const platform::URL url = document.fileURL();
    // A document without a URL has no location to offer, so its window title takes that place.
    return url.isNull() ? nameOfDocument(document) : url.absoluteString();
}

// Nothing is read while the list is built. Each `read` runs at its item's turn, so a file that
// cannot be opened costs only that item. The closures outlive this loop, so they copy the URL and
// name and hold the controller through a guarded pointer.
QList<QVXSLTCommands::Item> QVXSLTCommands::fileItems(const QList<platform::URL>& files, bool stylesheets) const
{
    QList<Item> items;
    for (const platform::URL& url : files) {
        Item item;
        item.name = url.lastPathComponent();
        item.represented = QVTransformTarget::fromURL(url);
        // The full path goes into the recent title because recent items replace each other by
        // title: /a/page.xml and /b/page.xml would otherwise share one entry.
        item.recentDetail = url.isFileURL() ? url.path() : url.displayString();
        item.base = url.absoluteString();
        const QString name = item.name;
        QPointer<QVDocumentController> controller = m_controller;
        if (stylesheets) {
            // Stylesheets are read from disk, so unsaved edits in an open document of the same
            // file are not seen.
            item.read = [url, name, controller](QString* text) {
                QFile file(url.path());
                if (!url.isFileURL() || !file.open(QIODevice::ReadOnly)) {
                    const platform::Error error = xsltCommandError(file.errorString());
                    if (controller)
                        controller->alertWithMessageTitleDetailsError(
                            QStringLiteral("Could Not Open File"), QStringLiteral("%1 could not be opened.").arg(name),
                            &error);
                    return false;
                }
                platform::Error error;
                *text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, &error);
                // Null marks failure here; a string that is empty but not null passes and goes to
                // the transformer.
                if (text->isNull()) {
                    if (controller)
                        controller->alertWithMessageTitleDetailsError(
                            QStringLiteral("Could Not Parse File"), QStringLiteral("%1 could not be parsed.").arg(name),
                            &error);
                    return false;
                }
                return true;
            };
        } else {
            // Through the resource cache, which answers an open document's live text.
            item.read = [url, name, controller](QString* text) {
                platform::Error error;
                // Without a cache `text` keeps the null string it came with, so the test below
                // reports it with the error made here.
                if (QVSURLCache* cache = QVSURLCache::sharedURLCache())
                    *text = cache->contentsOfURLEncodingUseCatalogBlockError(url, nullptr, false, true, &error);
                else
                    error = xsltCommandError(QStringLiteral("No resource cache."));
                if (text->isNull()) {
                    if (controller)
                        controller->alertWithMessageTitleDetailsError(
                            QStringLiteral("Could Not Open File"), QStringLiteral("%1 could not be opened.").arg(name),
                            &error);
                    return false;
                }
                return true;
            };
        }
        items.append(item);
    }
    return items;
}

QList<QVXSLTCommands::Item> QVXSLTCommands::documentItems(const Documents& documents) const
{
    QList<Item> items;
    for (const DocumentPointer& document : documents) {
        // Null pointers are dropped, so the list can come out empty; `runBatch` tests for that.
        if (!document)
            continue;
        Item item;
        item.name = nameOfDocument(*document);
        item.represented = QVTransformTarget::fromDocument(document);
        item.recentDetail = item.name;
        item.base = baseOfDocument(*document);
        std::weak_ptr<QVShellDocument> weak = document;
        // The text is fetched at the item's turn, not copied now. If the document is gone by then,
        // no transformation is run and no alert is shown.
        item.read = [weak](QString* text) {
            const DocumentPointer live = weak.lock();
            if (live)
                *text = live->XMLText();
            return bool(live);
        };
        items.append(item);
    }
    return items;
}

QVXSLTCommands::DocumentPointer QVXSLTCommands::transformXMLFilesUsingXSLDocument(const QList<platform::URL>& files,
                                                                                const DocumentPointer& xsl)
{
    if (files.isEmpty() || !xsl)
        return nullptr;
    // The stylesheet is fixed and the files are the XML, so false selects reading through the
    // cache.
    return runBatch(Kind::XMLFiles, fileItems(files, false), xsl);
}

QVXSLTCommands::DocumentPointer QVXSLTCommands::transformXMLDocumentUsingXSLFiles(const DocumentPointer& xml,
                                                                                const QList<platform::URL>& files)
{
    if (files.isEmpty() || !xml)
        return nullptr;
    return runBatch(Kind::XSLFiles, fileItems(files, true), xml);
}

QVXSLTCommands::DocumentPointer QVXSLTCommands::transformXMLDocumentsUsingXSLDocument(const Documents& documents,
                                                                                    const DocumentPointer& xsl)
{
    if (documents.empty() || !xsl)
        return nullptr;
    return runBatch(Kind::XMLDocuments, documentItems(documents), xsl);
}

QVXSLTCommands::DocumentPointer QVXSLTCommands::transformXMLDocumentUsingXSLDocuments(const DocumentPointer& xml,
                                                                                    const Documents& stylesheets)
{
    if (stylesheets.empty() || !xml)
        return nullptr;
    return runBatch(Kind::XSLDocuments, documentItems(stylesheets), xml);
}

// Runs the items in order and answers the results document of the last one that gave results, or
// null. One item's failure does not stop the rest.
QVXSLTCommands::DocumentPointer QVXSLTCommands::runBatch(Kind kind, const QList<Item>& items,
                                                         const DocumentPointer& fixed)
{
    if (items.isEmpty() || !fixed || !m_controller)
        return nullptr;
    const bool fixedIsXML = kind == Kind::XSLFiles || kind == Kind::XSLDocuments;
    // Read once, so all items work with the same text of the fixed document.
    const QString fixedText = fixed->XMLText();
    // Only a fixed XML document is tested, since recent file items and direct calls arrive without
    // the test. It happens before the panel is shown, so a refusal leaves nothing to close.
    if (fixedIsXML) {
        platform::Error error;
        if (!textIsValid(fixedText, &error)) {
            m_controller->alertWithMessageTitleDetailsError(
                QStringLiteral("Invalid Document"), QStringLiteral("The document provided is not a valid XML document."),
                &error);
            return nullptr;
        }
    }
    const QString fixedName = nameOfDocument(*fixed);
    const qsizetype count = items.size();

    showPanel(int(count));
    DocumentPointer last;
    for (qsizetype i = 0; i < count; ++i) {
        const Item& item = items[i];
        const qsizetype number = i + 1;
        QString counter;
        switch (kind) {
        case Kind::XMLFiles:
            counter = QStringLiteral("Transforming file %1 of %2, using current document...").arg(number).arg(count);
            break;
        case Kind::XSLFiles:
            counter = QStringLiteral("Transforming current document, using file %1 of %2...").arg(number).arg(count);
            break;
        case Kind::XMLDocuments:
            counter =
                QStringLiteral("Transforming document %1 of %2, using current document...").arg(number).arg(count);
            break;
        case Kind::XSLDocuments:
            counter =
                QStringLiteral("Transforming current document, using document %1 of %2...").arg(number).arg(count);
            break;
        }
        if (m_panel) {
            m_counter->setText(counter);
            m_name->setText(item.name);
            // The bar shows finished items: with four items it reads 0 during the first and 3
            // during the last.
            m_progress->setValue(int(number - 1));
            // The batch does not return to the event loop between items, so the panel is painted
            // at once by hand.
            m_panel->repaint();
        }
        if (m_progressObserver)
            m_progressObserver(counter, item.name);
        // An exception ends only its own item; the loop goes on, and the panel is still closed at
        // the end.
        try {
            bool gaveResults = false;
            DocumentPointer results =
                transformItem(kind, item, fixedText, fixedName, baseOfDocument(*fixed), fixed, &gaveResults);
            // `gaveResults` tells "no output" from "output but no document". If the first item
            // opens a document and the second cannot be read, the first is kept; if the second
            // gives output but its document cannot be created, `last` becomes null.
            if (gaveResults)
                last = results;
        } catch (...) {
            QVLog(6, "caught uncaught exception %@!", QStringLiteral("(item %1)").arg(item.name));
            if (QVErrorRecoveryAttempter* attempter = QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter())
                attempter->applicationException(std::current_exception());
        }
    }
    closePanel();
    return last;
}

// Reads one item, transforms it, shows what came out and records the step. The recent item is
// added even when reading or transforming fails, so it can be chosen again from the menu.
QVXSLTCommands::DocumentPointer QVXSLTCommands::transformItem(Kind kind, const Item& item, const QString& fixedText,
                                                              const QString& fixedName, const QString& fixedBase,
                                                              const DocumentPointer& fixed, bool* gaveResults)
{
    const bool fixedIsXML = kind == Kind::XSLFiles || kind == Kind::XSLDocuments;
    const bool files = kind == Kind::XMLFiles || kind == Kind::XSLFiles;
    // The fixed document takes one role and the item the other: for XSL files the item is the
    // stylesheet, for XML files it is the input.
    const QString XMLName = fixedIsXML ? fixedName : item.name;
    const QString XSLName = fixedIsXML ? item.name : fixedName;
    DocumentPointer resultsDocument;

    QString itemText;
    if (item.read(&itemText)) {
        const QString& XMLText = fixedIsXML ? fixedText : itemText;
        const QString& XSLText = fixedIsXML ? itemText : fixedText;
        QString results;
        platform::Error error;
        // The engine gets locations, so that relative imports resolve; people get names.
        const QString XMLBase = fixedIsXML ? fixedBase : item.base;
        const QString XSLBase = fixedIsXML ? item.base : fixedBase;
        const bool success =
            transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(XMLText, XMLBase, XSLText, XSLBase, &results, &error);
        // The test is on output, not on success: a failed run that still left text opens a
        // document as well, and the alert follows.
        if (!results.isNull()) {
            *gaveResults = true;
            // Both names go in by one `arg` call, so a name that contains "%2" is not filled in a
            // second time. page.xml and site.xsl give "[page.xml transformed using site.xsl]".
            const QString title = QStringLiteral("[%1 transformed using %2]").arg(XMLName, XSLName);
            platform::Error documentError;
            resultsDocument = m_controller->documentForGeneratedContentWithTitleError(title, &documentError);
            if (!resultsDocument) {
                m_controller->alertWithMessageTitleDetailsError(
                    QStringLiteral("Could Not Create New Document"),
                    QStringLiteral("Quorvel was unable to create a new document with the result of the "
                                   "transformation of %1 using %2.")
                        .arg(XMLName, XSLName),
                    &documentError);
            } else {
                // The text is set before the windows are shown, so they open with the results in
                // place.
                resultsDocument->setXMLText(results);
                resultsDocument->showWindows();
            }
        }
        QString message;
        // Success gives a temporary message only; failure also raises an alert, which comes first.
        if (success) {
            message = QStringLiteral("Successfully transformed %1 using %2.").arg(XMLName, XSLName);
        } else {
            message = QStringLiteral("Transformation of %1 using %2 did not complete successfully.").arg(XMLName, XSLName);
            m_controller->alertWithMessageTitleDetailsError(files ? CouldNotTransformFile : CouldNotTransformDocument,
                                                            message, &error);
        }
        displayTemporaryMessageInAllDocumentWindows(message);
    }

    QString title;
    QString action;
    // The title shows the full path for a local file and the window title for a document, as in
    // "Current Document, using /a/site.xsl as Template". The action is the command that runs the
    // item again, with the item's target as its input.
    switch (kind) {
    case Kind::XMLFiles:
        title = QStringLiteral("%1, using Current Document as Template").arg(item.recentDetail);
        action = QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument;
        break;
    case Kind::XSLFiles:
        title = QStringLiteral("Current Document, using %1 as Template").arg(item.recentDetail);
        action = QVTransformMenuController::TransformCurrentDocumentUsingAnXSLFile;
        break;
    case Kind::XMLDocuments:
        title = QStringLiteral("%1, using Current Document as Template").arg(item.recentDetail);
        action = QVTransformMenuController::TransformAnXMLDocumentUsingCurrentDocument;
        break;
    case Kind::XSLDocuments:
        title = QStringLiteral("Current Document, using %1 as Template").arg(item.recentDetail);
        action = QVTransformMenuController::TransformCurrentDocumentUsingAnXSLDocument;
        break;
    }
    addTransformationMenuItemWithTitleActionRepresentedObject(title, action, item.represented);
    // The window's own menu is found through the fixed document, which is the current one when a
    // command started the batch.
    if (m_windowMenu) {
        if (QVTransformMenuController* windowMenu = m_windowMenu(fixed.get()))
            windowMenu->addRecentTransformationMenuItemWithTitleActionRepresentedObject(title, action,
                                                                                       item.represented);
    }
    return resultsDocument;
}

// The names given here are the base locations from `transformItem`; the engine and the log see
// those, not the display names.
bool QVXSLTCommands::transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(const QString& XMLText,
                                                                           const QString& XMLName,
                                                                           const QString& XSLText,
                                                                           const QString& XSLName, QString* results,
                                                                           platform::Error* error)
{
    const std::shared_ptr<QVXSLTransformer> transformer = QVXSLTransformer::defaultTransformer();
    QVLog(6, "transforming XML \"%@\" using XSL \"%@\" with transformer of type \"%@\" named \"%@\"...", XMLName,
          XSLName, transformer ? transformer->transformerTypeDisplayName() : QString(),
          transformer ? transformer->displayName() : QString());
    // `results` is left untouched on this path, so the caller opens no document and only reports
    // the error.
    if (!transformer) {
        platform::setError(error, xsltCommandError(QStringLiteral("No XSLT transformer is configured.")));
        QVLog(6, "transformation failed.");
        return false;
    }
    const bool success =
        transformer->transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(XMLText, XMLName, XSLText, XSLName,
                                                                            results, error);
    if (success)
        QVLog(6, "transformation successfully completed.");
    else if (error)
        QVLog(6, "transformation failed: %@", error->localizedDescription());
    else
        QVLog(6, "transformation failed.");
    return success;
}

// ---- Recent items, messages, panel -------------------------------------------------------

void QVXSLTCommands::addTransformationMenuItemWithTitleActionRepresentedObject(const QString& title,
                                                                              const QString& action,
                                                                              const QVariant& object)
{
    if (m_menuController)
        m_menuController->addRecentTransformationMenuItemWithTitleActionRepresentedObject(title, action, object);
}

// The pointer is only compared with stored identities, not followed, so it need not lead to a live
// document.
void QVXSLTCommands::removeDocument(const QVShellDocument* document)
{
    if (m_menuController)
        m_menuController->removeRecentTransformationMenuItemsWithRepresentedObject(document);
    if (!m_windowMenu || !m_controller)
        return;
    for (const DocumentPointer& other : m_controller->documentList().documents()) {
        // The document's own window is left out; the others may list it among their recent items.
        if (other.get() == document)
            continue;
        if (QVTransformMenuController* windowMenu = m_windowMenu(other.get()))
            windowMenu->removeRecentTransformationMenuItemsWithRepresentedObject(document);
    }
}

void QVXSLTCommands::displayTemporaryMessageInAllDocumentWindows(const QString& message)
{
    if (m_controller)
        m_controller->displayTemporaryMessageInAllDocumentWindows(message);
}

void QVXSLTCommands::showPanel(int count)
{
    // A panel left from before is closed first, so there is at most one.
    closePanel();
    // It has no parent to delete it, which leaves that to `closePanel`.
    m_panel = new QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    m_panel->setObjectName(QStringLiteral("transformingPanel"));
    m_panel->setWindowTitle(QStringLiteral("Transforming"));
    auto* layout = new QVBoxLayout(m_panel);
    m_counter = new QLabel(m_panel);
    m_name = new QLabel(m_panel);
    m_progress = new QProgressBar(m_panel);
    m_progress->setRange(0, count);
    m_progress->setValue(0);
    layout->addWidget(m_counter);
    layout->addWidget(m_name);
    layout->addWidget(m_progress);
    m_panel->resize(420, m_panel->sizeHint().height());

    // Centred across the screen, its centre two thirds of the way up.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = screen ? screen->availableGeometry() : QRect();
    const QSize size = m_panel->size();
    // Screen y grows downwards, so a third of the height puts the centre there. On a 1200 by 900
    // area at the origin, a panel of 420 by 90 goes to x 600 - 210 = 390 and y 300 - 45 = 255.
    m_panel->move(frame.x() + frame.width() / 2 - size.width() / 2,
                  frame.y() + frame.height() / 3 - size.height() / 2);
    m_panel->setWindowOpacity(0.85);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void QVXSLTCommands::closePanel()
{
    // Also called with no panel open, by `showPanel` and the destructor, so the test is needed.
    if (m_panel) {
        m_panel->close();
        delete m_panel.data();
    }
    // The bar and labels were children of the panel and are gone with it, so their pointers must
    // not stay set.
    m_progress = nullptr;
    m_counter = nullptr;
    m_name = nullptr;
}
