// The document window's half of the exchange with its markup thread: it starts the thread,
// keeps the document version, makes the markup, validation and schema-derivation requests
// with their debounce timers, wakes the thread, applies only the replies that match the
// current text, shows progress, switches full and automatic markup on and off, and ends the
// thread in a fixed order. The window (QVMarkupExchangeDelegate) supplies the text and
// installs results.
//
// Document version: a 64-bit counter shared with the thread (std::shared_ptr, so the thread
// may read it after the window is gone). It rises on every character edit
// (noteTextChanged), every full-markup request, when automatic markup is switched off, when
// the window's colours change (raiseDocumentVersion) and before the shutdown request; it
// never falls. Validation and derivation requests carry it without raising it. A reply whose
// version differs from it is dropped.
//
// Debounce: d = text length (UTF-16 code units) / 500000 s; 0 when d < 0.1, 0.25 when
// d > 0.25, else d; 1.0 s while the completion pop-up is open. The thread debounces again by
// the same rule.
//
// Replies that arrive while a pop-up, a menu or a modal dialog is open wait until it closes.
// A markup thread that dies is started again once (and reported); a second death is reported
// and the window goes on without markup, never retrying without end.
//
// Threads: everything here runs on the main thread; only the version counter and the queue
// are shared with the thread (both safe for that).
#pragma once

#include "app/Markup/QVMarkupPort.h"
#include "app/Markup/QVMessageQueue.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>

class QVMarkupExchangeDelegate;
class QVMarkupThread;

class QVMarkupExchange : public QObject {
    Q_OBJECT
public:
    // `delegate` is not owned and must outlive the exchange or its shutdown(). With
    // `asynchronousMarkup` the thread starts at once; requests wait for its check-in.
    explicit QVMarkupExchange(QVMarkupExchangeDelegate* delegate, bool asynchronousMarkup = true,
                              QObject* parent = nullptr);
    // Runs shutdown() when it has not run.
    ~QVMarkupExchange() override;

    // --- Document version -------------------------------------------------------------------
    qint64 documentVersion() const { return m_documentVersion->load(); }
    // The counter the thread reads; it lives as long as its last holder.
    std::shared_ptr<std::atomic<qint64>> documentVersionCounter() const { return m_documentVersion; }
    void raiseDocumentVersion() { m_documentVersion->fetch_add(1); }
    // The edit hook's call for a user's character edit: the version rises (work in flight
    // becomes stale) and the full markup is due.
    void noteTextChanged();

    // --- Requests -------------------------------------------------------------------------------
    // Raises the version; while completing reschedules itself, while input-method text is held
    // does nothing, else marks up asynchronously (or synchronously without a thread).
    void markupDocument();
    void markupDocumentAsynchronously();
    // Marks the live text up on the main thread and installs the result at once.
    void markupDocumentSynchronously();
    void validateDocument();
    void deriveDocumentSchema();
    void scheduleDocumentMarkup();
    void scheduleDocumentValidation();
    void scheduleDocumentSchemaDerivation();
    // Validation when the current node tree has a DTD or a schema; otherwise derivation, and
    // the validation errors are cleared.
    void scheduleDocumentValidationOrSchemaDerivation();
    void safelyCancelDocumentMarkupTimer() { safelyCancelTimer(m_markupTimer); }
    void safelyCancelDocumentValidationTimer() { safelyCancelTimer(m_validationTimer); }
    void safelyCancelDocumentSchemaDerivationTimer() { safelyCancelTimer(m_schemaDerivationTimer); }

    // The debounce delay in seconds for a text of `length` UTF-16 code units.
    static double requestDelayForLengthCompleting(qint64 length, bool completing);

    // --- A bulk change's markup --------------------------------------------------------------------
    // As markupDocument, with the request marked immediately: the thread skips its debounce (no
    // typing follows a format or its undo as it follows a keystroke). Any debounced markup
    // still to come is cancelled.
    void markupDocumentAtOnce();
    // The same for a text the caller already holds whole (the formatted text): the request
    // carries it, so the thread does not put the text together again.
    void markupDocumentAtOnceWithText(const QString& text);
    // A tree kept from before a bulk change was installed again for the same text, in place of
    // a full markup (QVDocumentEditHook): the same as an applied markup reply for whoever waits.
    void noteMarkupResultReinstated();

    // --- Progress ---------------------------------------------------------------------------------
    // The thread's progress; a repeat of the shown stage and stages changes nothing.
    void asynchronousActivityDidProgressToStageOf(double stage, double stages);
    // A long operation on the main thread (indenting, replace-all, reloading, formatting).
    void synchronousActivityDidProgressToStageOf(double stage, double stages);
    void setSynchronousActivityLabel(const QString& label);

    // --- Switches ---------------------------------------------------------------------------------
    bool isAsynchronousMarkup() const { return m_asynchronousMarkup; }
    // Results of the thread are applied only while full markup is on (the user's window command).
    bool fullMarkupEnabled() const { return m_fullMarkupEnabled; }
    void setFullMarkupEnabled(bool enabled);
    // The node tree no longer matches the text (the edit hook sets it; an applied markup clears it).
    bool fullMarkupRequired() const { return m_fullMarkupRequired; }
    void setFullMarkupRequired(bool required) { m_fullMarkupRequired = required; }
    // Colours of results are copied into the text while on (the edit hook reads it).
    bool automaticMarkupEnabled() const { return m_automaticMarkupEnabled; }
    // Bulk operations switch it off before their changes and on (with a markup) afterwards.
    void disableAutomaticMarkup();
    void enableAutomaticMarkup(bool markupNow);

    // --- The thread ---------------------------------------------------------------------------------
    // Whether the thread has checked in (requests go out only then).
    bool hasCoordinator() const { return m_remotePort != nullptr; }
    // Ends the exchange, in this order: "starting..."; the window's first teardown step; the
    // three timers cancelled; the window's port closed; the version raised; the shutdown
    // request pushed and the thread woken ("unable to send shutdown message to markup
    // thread!" when it cannot be); ports and queue released; the thread joined (a thread that
    // does not end within a bound is left to end by itself); the window's last teardown
    // step; "done.". Later calls do nothing.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

    // Everything the window's port receives (the check-in, progress, results) arrives here;
    // tests hand it messages directly.
    void handlePortMessage(const QVMarkupPortMessage& message);

    // For tests: the running thread (null before start and after shutdown), the pending timers.
    QVMarkupThread* markupThread() const { return m_thread; }
    const QTimer* markupTimer() const { return m_markupTimer; }
    const QTimer* validationTimer() const { return m_validationTimer; }
    const QTimer* schemaDerivationTimer() const { return m_schemaDerivationTimer; }
    // How many times a dead thread was started again (at most once).
    int markupThreadRestartCount() const { return m_threadRestarts; }

signals:
    void fullMarkupEnabledChanged(bool enabled);
    // The thread checked in (its port is known).
    void coordinatorDidCheckIn();
    // A reply was handled (applied or dropped): its type, and whether it was applied.
    void replyHandled(qint32 messageType, bool applied);
    // A kept tree was installed again for the current text (noteMarkupResultReinstated).
    void markupResultReinstated();

private:
    void launchMarkupThread();
    void handleReply(const std::shared_ptr<QVMessage>& message);
    // Whether a pop-up, menu or modal dialog is open (replies then wait).
    static bool repliesMustWait();
    void deliverHeldReplies();
    // The request's text: a copy of markupText(), or none when the window gives a snapshot.
    QString requestText() const;
    std::shared_ptr<QVMessage> withSnapshot(const std::shared_ptr<QVMessage>& request) const;
    void pushRequest(const std::shared_ptr<QVMessage>& request);
    void sendMarkupMessage();
    bool sendMarkupMessageOnce();
    void markupThreadDidDie();
    // Joins `thread` (bounded) and deletes it, or lets it delete itself when it ends.
    void releaseThread(QVMarkupThread* thread);
    void safelyCancelTimer(QTimer*& timer);
    void scheduleTimer(QTimer*& timer, void (QVMarkupExchange::*callback)());

    QVMarkupExchangeDelegate* m_delegate;  // not owned
    const bool m_asynchronousMarkup;
    std::shared_ptr<std::atomic<qint64>> m_documentVersion = std::make_shared<std::atomic<qint64>>(0);
    bool m_fullMarkupEnabled = true;
    bool m_fullMarkupRequired = true;
    bool m_automaticMarkupEnabled = true;
    QTimer* m_markupTimer = nullptr;  // owned (child); null when none is pending
    QTimer* m_validationTimer = nullptr;
    QTimer* m_schemaDerivationTimer = nullptr;
    QTimer* m_wakeUpRetryTimer = nullptr;
    QTimer* m_heldRepliesTimer = nullptr;
    std::shared_ptr<QVMarkupPort> m_localPort;  // the window's port
    std::shared_ptr<QVMarkupPort> m_remotePort;  // the thread's port; null until the check-in
    std::shared_ptr<QVMessageQueue> m_messageQueue;
    QVMarkupThread* m_thread = nullptr;  // owned; see shutdown() for a thread that does not end
    quint64 m_markupMessageSendCount = 0;
    int m_threadRestarts = 0;
    quint64 m_threadGeneration = 0;  // which thread a finished signal is about
    std::deque<std::shared_ptr<QVMessage>> m_heldReplies;
    double m_shownStage = 0;
    double m_shownStages = 0;
    bool m_shutDown = false;

private:
    // After a kept tree was installed again no markup runs until the next request: progress
    // of one overtaken by it (still on its way from the thread) is not shown.
    bool m_progressOfOvertakenMarkup = false;
};
