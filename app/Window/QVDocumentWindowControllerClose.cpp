// QVDocumentWindowController: how the user left the window, remembered when it closes. A
// document with a location (other than the application's own "quorvel" pages) gets its entry
// in the per-document state; an untitled window that was never edited leaves its layout as the
// defaults of the next new window; an untitled window closed with unsaved typing leaves nothing.
#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVCoordinates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QScrollBar>

// Reads the layout from the live window and text view, so it has to run while both still exist;
// without either one nothing is stored. Each close writes to one place at most: the document's own
// entry or the defaults, never both.
void QVDocumentWindowController::saveStateOnClose()
{
    if (!m_window || !m_text)
        return;
    // The document's URL wins even when it is null; m_documentURL counts only when there is no
    // document.
    const platform::URL url = m_document ? m_document->fileURL() : m_documentURL;
    // Either the window's flag or the document's is enough to count as edited. The result matters
    // only for an untitled window, further down.
    const bool edited = isDocumentEdited() || (m_document && m_document->isDocumentEdited());
    const platform::Rect frame = QVCoordinates::frameOfWindow(m_window.get());
    // A hidden tree has no current width worth keeping, so the width remembered from when it was
    // visible is stored instead. The messages' height follows the same rule.
    const double treeWidthWhenVisible = treeIsVisible() ? treeWidth() : m_treeWidthWhenVisible;
    const double messagesHeightWhenVisible = messagesAreVisible() ? messagesHeight() : m_messagesHeightWhenVisible;
    const bool webPreviewIsVisible = m_document && m_document->webPreviewIsVisible();
    // Without a document the preview counts as hidden and its frame is a default rectangle.
    const platform::Rect webPreviewFrame = m_document ? m_document->preferredWebPreviewFrame() : platform::Rect{};
    QVPreferences* preferences = QVPreferences::sharedPreferences();

    if (!url.isNull()) {
        // Upper-casing makes the scheme test ignore case. This return comes before any write, so
        // such a page changes neither an entry nor the defaults.
        if (url.scheme().toUpper() == QLatin1String("QUORVEL"))
            return;
        QVPreferences::DocumentState state;
        state.frame = frame;
        state.treeIsVisible = treeIsVisible();
        state.treeWidth = treeWidthWhenVisible;
        state.mapIsVisible = mapIsVisible();
        state.mapWidth = mapWidth();
        state.messagesAreVisible = messagesAreVisible();
        state.messagesHeight = messagesHeightWhenVisible;
        state.webPreviewIsVisible = webPreviewIsVisible;
        state.webPreviewFrame = webPreviewFrame;
        state.selectedRanges = m_text->selectedRanges();
        // The scrolled-to part of the text, in the text's own coordinates.
        const QSize viewport = m_text->viewport()->size();
        state.visibleRect = {double(m_text->horizontalScrollBar()->value()),
                             double(m_text->verticalScrollBar()->value()) * m_text->fontMetrics().lineSpacing(),
                             double(viewport.width()), double(viewport.height())};
        state.indentSize = qint64(m_text->indentSize());
        state.useSoftTabs = m_text->usesSoftTabs();
        state.lineWrap = m_text->lineWrap();
        state.wordWrap = m_text->wordWrap();
        state.cursorReferenceType = cursorReferenceType();
        state.searchFilterMask = searchFilterMask();
        state.searchUsesRegex = searchUsesRegex();
        QVPreferences::setStateForDocumentURL(url, state);
        // Returning here keeps the settings of a document with a location out of the defaults,
        // whether or not it was edited.
        return;
    }
    // From here on the window is untitled, and only an unedited one may set the defaults.
    if (edited)
        return;
    preferences->setIndentSize(qint64(m_text->indentSize()));
    preferences->setUseSoftTabs(m_text->usesSoftTabs());
    preferences->setLineWrap(m_text->lineWrap());
    preferences->setWordWrap(m_text->wordWrap());
    QVPreferences::setShowDocumentTree(treeIsVisible());
    QVPreferences::setDocumentTreeWidth(treeWidthWhenVisible);
    QVPreferences::setShowDocumentMap(mapIsVisible());
    // A hidden map stores -1.0 here, whereas the per-document entry above takes mapWidth() in both
    // cases. The tree and the messages keep their remembered size when hidden.
    QVPreferences::setDocumentMapWidth(mapIsVisible() ? mapWidth() : -1.0);
    QVPreferences::setShowDocumentMessages(messagesAreVisible());
    QVPreferences::setDocumentMessagesHeight(messagesHeightWhenVisible);
    QVPreferences::setDocumentFrame(frame);
    QVPreferences::setDocumentCursorReferenceType(cursorReferenceType());
    QVPreferences::setShowWebPreview(webPreviewIsVisible);
    QVPreferences::setWebPreviewFrame(webPreviewFrame);
    preferences->setSearchFilterMask(searchFilterMask());
    preferences->setSearchUsesRegex(searchUsesRegex());
}
