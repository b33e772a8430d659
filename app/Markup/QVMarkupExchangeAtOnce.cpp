// QVMarkupExchange: the full markup after a bulk change (a format, Indent All, Replace All, the
// undo of one), sent to the thread at once and marked immediately.
#include "app/Markup/QVMarkupExchange.h"

#include "app/Markup/QVMarkupExchangeDelegate.h"
#include "app/Markup/QVMessage.h"

void QVMarkupExchange::markupDocumentAtOnce()
{
    markupDocumentAtOnceWithText(QString());
}

void QVMarkupExchange::markupDocumentAtOnceWithText(const QString& text)
{
    safelyCancelDocumentMarkupTimer();
    // Without a thread, while completing or while input-method text is held: as any markup.
    if (!m_asynchronousMarkup || !m_remotePort || m_delegate->isCompleting() || m_delegate->hasMarkedText()) {
        markupDocument();
        return;
    }
    raiseDocumentVersion();
    m_progressOfOvertakenMarkup = false;
    // A whole text given is shared, not copied; it must be the live text (checked by length,
    // the caller replaced the whole text with it).
    const bool given = !text.isNull() && quint64(text.size()) == quint64(m_delegate->markupTextLength());
    const std::shared_ptr<QVMessage> request = QVMessage::markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        given ? text : requestText(), m_delegate->documentFileURL(), documentVersion(), m_delegate->textViewFrame(),
        m_delegate->documentMapFrame());
    request->setImmediately(true);
    pushRequest(withSnapshot(request));
}

void QVMarkupExchange::noteMarkupResultReinstated()
{
    m_progressOfOvertakenMarkup = true;
    asynchronousActivityDidProgressToStageOf(0, 0);
    m_fullMarkupRequired = false;
    emit markupResultReinstated();
}
