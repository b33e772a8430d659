// QVDocumentWindowController: what the text view's clipboard asks of its window: the colours
// of a range to be copied, copied from the markup result at once.
#include "app/Window/QVDocumentWindowController.h"

#include "app/Window/QVDocumentEditHook.h"

bool QVDocumentWindowController::markupRangeRestoreSelection(platform::Range range, bool restore)
{
    return m_editHook && m_editHook->markupRangeRestoreSelection(range, restore);
}
