// QVDocumentWindowController: the clipboard of the window: the colours of a text range to be
// copied, copied from the markup result at once, and the copy key of the outline and the
// messages table (their selected rows).
#include "app/Window/QVDocumentWindowController.h"

#include "app/Window/QVDocumentEditHook.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVTableClipboard.h"
#include "app/Window/QVTableView.h"

bool QVDocumentWindowController::markupRangeRestoreSelection(platform::Range range, bool restore)
{
    return m_editHook && m_editHook->markupRangeRestoreSelection(range, restore);
}

void QVDocumentWindowController::installTableCopyKeys()
{
    QVTableClipboard::installCopyKey(m_outline);
    QVTableClipboard::installCopyKey(m_messagesTable);
}
