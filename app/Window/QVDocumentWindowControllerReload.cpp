// QVDocumentWindowController: what the window does when something outside its text changes.
// A resource the document uses arrives, fails or is dropped from the cache: the document is
// marked up again (a failed download is also listed in the messages). The document's own
// file changes on disk: the window reloads it, asking first when the text has unsaved changes.
//
// Our own writes are told apart from other programs' by the file itself: the window remembers
// the file as it last saw it (read or saved: its inode, size and modification time) and ignores
// a notification that finds the file so. The watcher reports later than the save returns,
// so the save-in-progress flag alone would not cover it. An atomic save or rewrite replaces
// the file's inode, which ends the watch: every notification watches the path again.
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "app/Document/QVDocument.h"
#include "app/Document/QVDocumentList.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "platform/MainThread.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString standardisedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The file as it stands: empty when it is missing.
QString fileStamp(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

platform::URL notificationURL(const platform::Notification& notification)
{
    return notification.userInfo.value(QVSURLCacheNotificationURL).value<platform::URL>();
}

}  // namespace

QVDocument* QVDocumentWindowController::document() const
{
    return m_document.data();
}

void QVDocumentWindowController::setDocument(QVDocument* document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (!document)
        return;
    m_documentURL = document->fileURL();
    if (m_documentURL.isFileURL())
        m_knownFileStamp = fileStamp(m_documentURL.path());
    connect(document, &QVDocument::fileChangedOnDisk, this, [this] {
        if (m_document && m_document->fileURL().isFileURL())
            pathWasModified(m_document->fileURL().path());
    });
}

void QVDocumentWindowController::observeResourcesAndFile()
{
    m_observers.observe(QVSURLCacheNotificationURLDownloaded, nullptr,
                        [this](const platform::Notification& n) { URLDidDownload(notificationURL(n)); });
    m_observers.observe(QVSURLCacheNotificationURLCouldNotBeDownloaded, nullptr,
                        [this](const platform::Notification& n) { URLCouldNotBeDownloaded(notificationURL(n)); });
    m_observers.observe(QVSURLCacheNotificationURLInvalidated, nullptr,
                        [this](const platform::Notification& n) { URLDidInvalidate(notificationURL(n)); });
}

// --- Resources ------------------------------------------------------------------------------

bool QVDocumentWindowController::URLIsRelevant(const platform::URL& url) const
{
    if (!m_xml || !m_xml->document())
        return true;
    const std::shared_ptr<QVXMLSpecification> specification = m_xml->document()->XMLSpecificationIfAvailable();
    return !specification || specification->URLIsRelevant(url);
}

void QVDocumentWindowController::URLDidDownload(const platform::URL& url)
{
    if (!URLIsRelevant(url) || !documentHasDTDOrSchema())
        return;
    displayTemporaryMessage(QStringLiteral("Retrieved %1").arg(url.absoluteString()));
    if (m_markup)
        m_markup->scheduleDocumentMarkup();
    emit didChangeValueForKey(QStringLiteral("documentationForSelectedNode"));
}

void QVDocumentWindowController::URLCouldNotBeDownloaded(const platform::URL& url)
{
    if (!URLIsRelevant(url) || !documentHasDTDOrSchema())
        return;
    platform::Error cached;
    QVSURLCache::sharedURLCache()->cachedObjectForURL(url, &cached);
    if (!cached.isNull() && !m_errors.isNull()) {
        platform::Error record = m_errors;
        QVXMLError::addErrorToXMLError(cached, &record);
        setErrors(record);
    }
    displayTemporaryMessage(QStringLiteral("Could not retrieve %1").arg(url.absoluteString()));
}

void QVDocumentWindowController::URLDidInvalidate(const platform::URL& url)
{
    const platform::URL own = m_document ? m_document->fileURL() : m_documentURL;
    // The document's own file is followed by its watcher.
    const bool isOwn = url.isFileURL() && own.isFileURL() ? standardisedPath(url.path()) == standardisedPath(own.path())
                                                          : url.absoluteString() == own.absoluteString();
    if (isOwn || !URLIsRelevant(url))
        return;
    if (m_markup)
        m_markup->scheduleDocumentMarkup();
    emit didChangeValueForKey(QStringLiteral("documentationForSelectedNode"));
}

// --- The document's file --------------------------------------------------------------------

void QVDocumentWindowController::setSaveInProgress(bool inProgress)
{
    m_saveInProgress = inProgress;
    if (inProgress || !m_document || !m_document->fileURL().isFileURL())
        return;
    // The file as our save left it; the save's rename ended the watch of the old file.
    m_knownFileStamp = fileStamp(m_document->fileURL().path());
    watchDocumentFileAgain();
}

void QVDocumentWindowController::watchDocumentFileAgain()
{
    if (!m_document || !m_document->fileURL().isFileURL())
        return;
    // The watcher may still hold the path on the replaced file: start afresh on the new one.
    const QString path = m_document->fileURL().path();
    QVDocumentList::sharedDocumentList().stopWatchingPath(path);
    QVDocumentList::sharedDocumentList().watchPath(path);
    // A write that landed before the new watch began would go unreported: look once more
    // when the watch is in place (the requests run in order on the main thread).
    QPointer<QVDocumentWindowController> self = this;
    platform::performOnMainThreadLater([self, path] {
        if (self && !self->m_saveInProgress && !self->m_updatingDocument && fileStamp(path) != self->m_knownFileStamp)
            self->pathWasModified(path);
    });
}

void QVDocumentWindowController::pathWasModified(const QString& path)
{
    if (m_saveInProgress || !m_document || !m_document->fileURL().isFileURL())
        return;
    if (standardisedPath(path) != standardisedPath(m_document->fileURL().path()))
        return;
    watchDocumentFileAgain();
    if (m_updatingDocument)
        return;
    const QString stamp = fileStamp(path);
    if (stamp == m_knownFileStamp)
        return;  // our own save, or a change already taken
    m_knownFileStamp = stamp;
    qvReload();
}

void QVDocumentWindowController::qvReload()
{
    if (!m_document || m_updatingDocument)
        return;
    m_updatingDocument = true;
    if (m_document->fileURL().isFileURL() && (isDocumentEdited() || m_document->isDocumentEdited())) {
        const QString name = m_document->displayName();
        auto* alert = QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
            QStringLiteral("Reload?"), QStringLiteral("Keep Quorvel Version"), QStringLiteral("Reload From Disk"),
            QString(),
            QStringLiteral("The version of %1 open in Quorvel has unsaved changes.\n\nAre you sure you want to discard "
                           "these changes and reload from the version of %1 on disk?\n")
                .arg(name),
            window());
        alert->setAlertStyle(QVAlert::WarningStyle);
        QPointer<QVDocumentWindowController> self = this;
        alert->beginSheetModalForWindowCompletionHandler(window(), [self, alert](int code) {
            alert->deleteLater();
            if (!self)
                return;
            if (code == 0)
                self->reloadDocument();
            else
                self->m_updatingDocument = false;
        });
        return;
    }
    reloadDocument();
}

void QVDocumentWindowController::reloadDocument()
{
    if (!m_document) {
        m_updatingDocument = false;
        return;
    }
    setSynchronousActivityLabel(QStringLiteral("Reloading..."));
    synchronousActivityDidProgressToStageOf(-1, -1);
    const std::vector<platform::Range> selection = m_text->selectedRanges();
    const platform::URL url = m_document->fileURL();
    platform::Error error;
    if (m_document->revertToContentsOfURLOfTypeError(url, m_document->fileType(), &error)) {
        // The revert hands the text to the window itself; a document without the window's
        // join holds it instead.
        if (const QString contents = m_document->fileContents(); !contents.isNull()) {
            setXMLText(contents);
            m_document->setFileContents(QString());
        }
        setDocumentEdited(false);
        const quint64 length = m_text->textStorage().length();
        if (std::all_of(selection.begin(), selection.end(),
                        [length](const platform::Range& r) { return !r.isNotFound() && r.end() <= length; }))
            m_text->setSelectedRanges(selection);
        if (m_markup)
            m_markup->markupDocument();
    } else {
        QVLog(QVLogLevelInformation, "error reverting to version of document %@ at URL %@: %@",
              m_document->displayName(), url.absoluteString(), error.localizedDescription());
        if (error.isNull())
            error = QVXMLError::NSErrorWithDescription(
                QStringLiteral("The file \u201c%1\u201d could not be read.").arg(m_document->displayName()));
        auto* alert = QVAlert::alertSheetForWindowMessageTitleDetailsError(window(), error.localizedDescription(),
                                                                           QString(), nullptr);
        (void)alert;
    }
    m_updatingDocument = false;
    synchronousActivityDidProgressToStageOf(0, 0);
}
