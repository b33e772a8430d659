// QVMarkupExchange: the full markup after a bulk change (a format, Indent All, Replace All, the
// undo of one), sent to the thread at once and marked immediately.
#include "app/Markup/QVMarkupExchange.h"

#include "app/Markup/QVMarkupExchangeDelegate.h"
#include "app/Markup/QVMessage.h"

void QVMarkupExchange::markupDocumentAtOnce()
{
    safelyCancelDocumentMarkupTimer();
    // Without a thread, while completing or while input-method text is held: as any markup.
    if (!m_asynchronousMarkup || !m_remotePort || m_delegate->isCompleting() || m_delegate->hasMarkedText()) {
        markupDocument();
        return;
    }
    raiseDocumentVersion();
    const std::shared_ptr<QVMessage> request = QVMessage::markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        requestText(), m_delegate->documentFileURL(), documentVersion(), m_delegate->textViewFrame(),
        m_delegate->documentMapFrame());
    request->setImmediately(true);
    pushRequest(withSnapshot(request));
}
