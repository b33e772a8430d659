// The document window's side of the web preview: the menu command, and reloads after markup.
// The document owns the preview (QVDocument::setWebPreviewIsVisible); the preview follows the
// window's text changes itself.
#include "app/Document/QVDocument.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

bool QVDocumentWindowController::webPreviewIsVisible() const
{
    return m_document && m_document->webPreviewIsVisible();
}

void QVDocumentWindowController::qvToggleWebPreview()
{
    if (!m_document)
        return;
    m_document->qvShowHideWebPreview(nullptr);
    if (m_window && m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
    }
}

void QVDocumentWindowController::reloadWebPreview()
{
    if (!m_document)
        return;
    if (const auto preview = m_document->webPreviewWindowController())
        preview->scheduleReload();
}
