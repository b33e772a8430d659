/*
 * Gets a document by URL or makes an untitled one, and answers with its window controller. Both
 * entry points first look for an installed opener, which replaces the whole default path, its
 * error reporting included. Without one they go through the shared document controller, and
 * controllerOf turns the resulting document into its window controller. Installed openers are
 * process-wide state: one stays in force for later calls until it is replaced.
 */
#include "app/Window/QVWindowDocumentOpener.h"

#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Window/QVDocumentWindowController.h"

namespace {

// Returned by reference so that setURLOpener can assign to the same object that openURL reads.
QVWindowDocumentOpener::URLOpener& installedURLOpener()
{
    static QVWindowDocumentOpener::URLOpener opener;
    return opener;
}

QVWindowDocumentOpener::UntitledOpener& installedUntitledOpener()
{
    static QVWindowDocumentOpener::UntitledOpener opener;
    return opener;
}

// A null document or one that is not a QVEditorDocument gives null, so callers need no check of
// their own.
QVDocumentWindowController* controllerOf(const std::shared_ptr<QVShellDocument>& document)
{
    const auto editor = std::dynamic_pointer_cast<QVEditorDocument>(document);
    return editor ? editor->windowController() : nullptr;
}

platform::Error noController()
{
    return platform::Error(platform::CocoaErrorDomain, 256,
                           {{platform::LocalizedDescriptionKey, QStringLiteral("No document controller is running.")}});
}

}  // namespace

QVDocumentWindowController* QVWindowDocumentOpener::openURL(const platform::URL& url, bool* opened,
                                                            platform::Error* error)
{
    // Cleared before the paths part, so a return without a controller still leaves a defined
    // answer.
    if (opened)
        *opened = false;
    if (installedURLOpener())
        return installedURLOpener()(url, opened, error);
    QVDocumentController* controller = QVDocumentController::sharedDocumentController();
    if (!controller) {
        platform::setError(error, noController());
        return nullptr;
    }
    // Must be asked before the open call, because a document that call adds to the list would then
    // look as if it had been open already. A URL already open gives wasOpen true and so `opened`
    // false, although a document comes back.
    const bool wasOpen = controller->documentList().documentForURL(url) != nullptr;
    const auto document = controller->openDocumentWithContentsOfURLDisplayError(url, true, error);
    if (opened)
        *opened = document && !wasOpen;
    return controllerOf(document);
}

QVDocumentWindowController* QVWindowDocumentOpener::openUntitled(const QString& title, platform::Error* error)
{
    if (installedUntitledOpener())
        return installedUntitledOpener()(title, error);
    QVDocumentController* controller = QVDocumentController::sharedDocumentController();
    if (!controller) {
        platform::setError(error, noController());
        return nullptr;
    }
    const auto document = controller->newDocument();
    // newDocument takes no error argument, so the reason for a failure is made here.
    if (!document) {
        platform::setError(
            error,
            platform::Error(platform::CocoaErrorDomain, 256,
                            {{platform::LocalizedDescriptionKey, QStringLiteral("No document could be created.")}}));
        return nullptr;
    }
    document->setWindowTitle(title);
    return controllerOf(document);
}

void QVWindowDocumentOpener::setURLOpener(URLOpener opener)
{
    // An empty function tests false in openURL, which then takes the default path again.
    installedURLOpener() = std::move(opener);
}

void QVWindowDocumentOpener::setUntitledOpener(UntitledOpener opener)
{
    installedUntitledOpener() = std::move(opener);
}
