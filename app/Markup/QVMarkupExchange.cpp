/*
 * Runs the window's side of background markup: text goes out as requests on a queue shared with a
 * markup thread, and results come back through a port to be handed to the delegate. A schedule
 * method arms a one-shot timer, whose callback builds a request, queues it and wakes the thread;
 * replies may be held back while a dialog is open before they are handled. The document version
 * ties the two directions together, since a result is installed only while its version is still
 * the current one. No request can leave before the thread has checked in, because the check-in
 * supplies the port for wake-ups. A thread that dies is replaced once, and shutdown makes running
 * work stale before it asks the thread to end.
 */
#include "app/Markup/QVMarkupExchange.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "app/Markup/QVMarkupExchangeDelegate.h"
#include "app/Markup/QVMarkupReport.h"
#include "app/Markup/QVMarkupThread.h"
#include "app/Window/QVNodeXPathCache.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace {

// Failed wake-ups are tried again after 0.25 × n² s, at most this many times: a send fails
// only once the thread's port is closed, that is while the thread ends.
constexpr quint64 MaxWakeUpRetries = 4;
// How often replies held back by an open pop-up or modal dialog look again.
constexpr int HeldReplyPollMilliseconds = 50;
// How long shutdown() waits for the thread; a thread busy longer (a derivation does not
// look at the version) ends by itself once its work returns.
constexpr int ShutdownJoinMilliseconds = 2000;

const char* const WindowSourceFile = "QVDocumentWindowController";

}  // namespace

QVMarkupExchange::QVMarkupExchange(QVMarkupExchangeDelegate* delegate, bool asynchronousMarkup, QObject* parent)
    : QObject(parent), m_delegate(delegate), m_asynchronousMarkup(asynchronousMarkup)
{
    if (m_asynchronousMarkup)
        launchMarkupThread();
}

// The delegate must outlive this object unless shutdown() ran earlier, because shutdown() calls
// the delegate at its start and at its end.
QVMarkupExchange::~QVMarkupExchange()
{
    shutdown();
}

void QVMarkupExchange::noteTextChanged()
{
    // Raising the version makes results still being computed for the old text stale. The flag
    // below stays set until a markup of the current text is installed or a synchronous one runs.
    raiseDocumentVersion();
    m_fullMarkupRequired = true;
}

// --- The thread ----------------------------------------------------------------------------------

void QVMarkupExchange::launchMarkupThread()
{
    // Null until the new thread checks in; meanwhile requests are refused and, in asynchronous
    // mode, scheduleTimer() arms nothing.
    m_remotePort.reset();
    m_localPort = QVMarkupPort::port();
    // Opened before the thread starts, so that the check-in cannot arrive at a port that is still
    // closed.
    m_localPort->open(this, [this](const QVMarkupPortMessage& message) { handlePortMessage(message); });
    // A restart begins with an empty queue. Requests left for a dead thread are not carried over,
    // since the check-in asks for a markup of the current text anyway.
    m_messageQueue = std::make_shared<QVMessageQueue>();
    m_markupMessageSendCount = 0;
    m_thread = new QVMarkupThread(m_localPort, m_documentVersion, m_messageQueue);
    // A generation, not the pointer: a restarted thread may be made at the dead one's address.
    connect(m_thread, &QThread::finished, this, [this, generation = ++m_threadGeneration] {
        // The first thread gets generation 1 and its replacement 2, so a late signal from the
        // first finds 2 in the member and is ignored.
        if (generation == m_threadGeneration && !m_shutDown)
            markupThreadDidDie();
    });
    m_thread->start();
}

void QVMarkupExchange::releaseThread(QVMarkupThread* thread)
{
    // Disconnected first, so that the end awaited here is not taken for an unexpected death.
    thread->disconnect(this);
    // Blocks the calling thread until the markup thread ends or the time limit passes.
    if (thread->wait(QDeadlineTimer(ShutdownJoinMilliseconds))) {
        delete thread;
        return;
    }
    QVLog(QVLogLevelInformation, "markup thread %p still busy; it ends when its work returns",
          static_cast<void*>(thread));
    // Nobody waits for the thread any more, so it has to delete itself when it finishes.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The thread may have ended between the timed-out wait and the connect. Its signal would then
    // have been missed and nothing else would free the object.
    if (thread->isFinished())
        delete thread;
}

// Reached from the thread's finished signal and from sendMarkupMessage() when wake-ups keep
// failing. Clearing m_thread makes a second call for the same death return at once.
void QVMarkupExchange::markupThreadDidDie()
{
    if (m_shutDown || !m_thread)
        return;
    m_remotePort.reset();
    // A retry still pending would try to wake a thread that is gone and could count as another
    // death.
    if (m_wakeUpRetryTimer)
        m_wakeUpRetryTimer->stop();
    releaseThread(m_thread);
    m_thread = nullptr;
    if (m_threadRestarts == 0) {
        ++m_threadRestarts;
        QVMarkupReportInternalError(WindowSourceFile, __LINE__, "QVDocumentWindowController::markupThreadDidDie",
                                    QStringLiteral("the markup thread ended unexpectedly and was started again"));
        // Its check-in requests a full markup.
        launchMarkupThread();
        return;
    }
    QVMarkupReportInternalError(WindowSourceFile, __LINE__, "QVDocumentWindowController::markupThreadDidDie",
                                QStringLiteral("the markup thread ended unexpectedly again; the document is no "
                                               "longer marked up while it is edited"));
    m_localPort->close();
    // Stage 0 of 0 takes down progress the dead thread had shown, as no reply will come to clear
    // it.
    asynchronousActivityDidProgressToStageOf(0, 0);
}

void QVMarkupExchange::handlePortMessage(const QVMarkupPortMessage& message)
{
    if (!message.message) {
        // A repeated check-in, or one without a port to answer to, is ignored.
        if (m_remotePort || !message.sendPort)
            return;
        // The check-in: the thread's port is known, and the document's first markup starts.
        m_remotePort = message.sendPort;
        emit coordinatorDidCheckIn();
        markupDocument();
        return;
    }
    // A reply waits, in order, while a pop-up, menu or modal dialog is open, so that nothing
    // changes under it (a nested event loop would deliver it at once).
    if (!m_heldReplies.empty() || repliesMustWait()) {
        // Once one reply is held, later ones queue behind it even if the dialog has closed
        // meanwhile. Otherwise a validation response could overtake the markup response it belongs
        // to.
        m_heldReplies.push_back(message.message);
        if (!m_heldRepliesTimer) {
            m_heldRepliesTimer = new QTimer(this);
            m_heldRepliesTimer->setInterval(HeldReplyPollMilliseconds);
            connect(m_heldRepliesTimer, &QTimer::timeout, this, &QVMarkupExchange::deliverHeldReplies);
        }
        // Starting a running timer begins its interval again, so each newly held reply puts off
        // the next look by the full 50 ms.
        m_heldRepliesTimer->start();
        return;
    }
    handleReply(message.message);
}

bool QVMarkupExchange::repliesMustWait()
{
    // Without a widget application there are no pop-ups or modal widgets to ask about, so replies
    // are handled at once.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr;
}

void QVMarkupExchange::deliverHeldReplies()
{
    if (repliesMustWait())
        return;
    m_heldRepliesTimer->stop();
    while (!m_heldReplies.empty() && !m_shutDown) {
        // The reply is kept by a pointer of its own and leaves the queue before it is handled, so
        // an event loop nested in the handler cannot find it at the front again.
        const std::shared_ptr<QVMessage> reply = m_heldReplies.front();
        m_heldReplies.pop_front();
        handleReply(reply);
    }
}

// Installs a reply's content if it is still wanted and reports the outcome through replyHandled,
// which is also emitted for dropped replies, with `applied` false.
void QVMarkupExchange::handleReply(const std::shared_ptr<QVMessage>& message)
{
    const qint32 type = message->messageType();
    const bool current = m_fullMarkupEnabled;
    bool applied = false;
    switch (type) {
    case QVMessageTypeProgressNotification:
        // Progress of a markup that has been overtaken is not shown;
        // markupDocumentAsynchronously() clears the flag for the next one.
        if (m_progressOfOvertakenMarkup)
            break;
        asynchronousActivityDidProgressToStageOf(message->stage(), message->stages());
        applied = true;
        break;
    case QVMessageTypeMarkupResponse: {
        std::shared_ptr<QVXML> xml = message->XML();
        // The message gives up its references, so that it cannot keep a large tree alive after the
        // result has been installed or passed on for closing.
        message->setXML(nullptr);
        std::shared_ptr<QVNodeXPathCache> positions = message->nodePositions();
        message->setNodePositions(nullptr);
        // A markup requested at version 7 is dropped if an edit has raised the version to 8 by the
        // time it arrives.
        if (current && xml && xml->version() == documentVersion()) {
            m_delegate->installMarkupResultWithNodePositions(xml, std::move(positions));
            asynchronousActivityDidProgressToStageOf(0, 0);
            m_fullMarkupRequired = false;
            applied = true;
            break;
        }
        if (!m_fullMarkupEnabled) {
            // The dropped result's progress was shown: the spinner must not stay up for it.
            asynchronousActivityDidProgressToStageOf(0, 0);
        }
        // A whole document's tree and its positions: freed off this thread, which must stay responsive.
        QVDocumentCloser::closeMarkup(std::move(xml));
        QVDocumentCloser::closeObject(std::move(positions));
        break;
    }
    case QVMessageTypeValidationResponse:
        if (current && message->documentVersion() == documentVersion()) {
            applied = true;
            if (message->fullMarkupRequired()) {
                // The text does not parse although the edit seemed harmless: mark it up whole.
                asynchronousActivityDidProgressToStageOf(0, 0);
                // This raises the version, so other replies still on their way for the old one
                // will be dropped.
                markupDocument();
                break;
            }
            // A reply without a specification leaves the window's present one in place.
            if (message->XMLSpecification())
                m_delegate->setXMLSpecification(message->XMLSpecification());
            m_delegate->setDocumentValidationErrors(message->error());
            asynchronousActivityDidProgressToStageOf(0, 0);
        }
        break;
    case QVMessageTypeSchemaDerivationResponse:
        if (current && message->documentVersion() == documentVersion()) {
            applied = true;
            const std::shared_ptr<QVXMLSpecification> specification = message->XMLSpecification();
            // A derived W3C schema is tied to the window's own document before the delegate
            // receives it.
            if (auto schema = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(specification))
                schema->setSourceDocument(m_delegate->XMLDocument().get());
            if (specification)
                m_delegate->setXMLSpecification(specification);
        }
        break;
    case QVMessageTypeMapResponse:
        // The document map is switched off: there is nowhere to show one.
        applied = true;
        break;
    default: QVLog(QVLogLevelError, "unknown message type (%u)!", quint32(type)); break;
    }
    emit replyHandled(type, applied);
}

// --- Requests ------------------------------------------------------------------------------------

double QVMarkupExchange::requestDelayForLengthCompleting(qint64 length, bool completing)
{
    if (completing)
        return 1.0;
    // 40,000 units give 0.08 s, which is below 0.1 and becomes 0; 100,000 give 0.2 s; 200,000 give
    // 0.4 s, capped at 0.25.
    const double d = double(length) / 500000.0;
    if (d > 0.25)
        return 0.25;
    return d < 0.1 ? 0.0 : d;
}

void QVMarkupExchange::markupDocument()
{
    // Raised before the early returns, so earlier results go stale even when this markup is put
    // off.
    raiseDocumentVersion();
    if (m_delegate->isCompleting()) {
        // During completion the delay is one second, and the timer calls this method again until
        // completion is over.
        scheduleDocumentMarkup();
        return;
    }
    // Unlike completion, marked text arms no timer here; the markup has to be requested again.
    if (m_delegate->hasMarkedText())
        return;
    if (m_asynchronousMarkup)
        markupDocumentAsynchronously();
    else
        markupDocumentSynchronously();
}

namespace {

QString documentTextCopy(const QString& text)
{
    // Implicit sharing makes the copy: the live text detaches when it is next edited.
    const QString copy = text;
    if (copy.size() != text.size())
        QVMarkupReportInternalError(WindowSourceFile, __LINE__, "QVDocumentWindowController::documentTextCopy",
                                    QStringLiteral("Unable to copy document text - probable out of memory condition"));
    return copy;
}

}  // namespace

void QVMarkupExchange::markupDocumentAsynchronously()
{
    m_progressOfOvertakenMarkup = false;
    if (!m_remotePort) {
        QVLog(QVLogLevelError,
              "unable to send markup message to markup/validation coordinator: "
              "_markupCoordinatorRemotePort not yet available");
        return;
    }
    pushRequest(withSnapshot(QVMessage::markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        requestText(), m_delegate->documentFileURL(), documentVersion(), m_delegate->textViewFrame(),
        m_delegate->documentMapFrame())));
}

void QVMarkupExchange::markupDocumentSynchronously()
{
    // This markup reads the text as it is now: a markup scheduled for it would repeat it.
    safelyCancelDocumentMarkupTimer();
    m_fullMarkupRequired = false;
    auto xml = std::make_shared<QVXML>();
    xml->markupURLSupplementalDTDVersionVersionCheck(m_delegate->markupText(), m_delegate->documentFileURL(), nullptr,
                                                     documentVersion(), nullptr);
    m_delegate->installMarkupResult(xml);
    m_delegate->reloadWebPreview();
    // Comes after the install, so that the delegate's answer about a DTD or schema can reflect the
    // new markup.
    scheduleDocumentValidationOrSchemaDerivation();
}

void QVMarkupExchange::validateDocument()
{
    if (m_delegate->isCompleting()) {
        scheduleDocumentValidation();
        return;
    }
    if (!m_remotePort) {
        QVLog(QVLogLevelError,
              "unable to send validation message to markup/validation coordinator: "
              "_markupCoordinatorRemotePort not yet available");
        return;
    }
    // The version is not raised here: validation concerns the present text, and raising it would
    // discard a markup of that same text.
    pushRequest(withSnapshot(QVMessage::validationRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        requestText(), m_delegate->documentFileURL(), documentVersion(), {}, {})));
}

void QVMarkupExchange::deriveDocumentSchema()
{
    if (m_delegate->isCompleting()) {
        scheduleDocumentSchemaDerivation();
        return;
    }
    if (!m_remotePort) {
        QVLog(QVLogLevelError,
              "unable to send schema derivation message to markup/validation coordinator: "
              "_markupCoordinatorRemotePort not yet available");
        return;
    }
    if (m_delegate->hasDocumentParseErrors())
        return;
    pushRequest(withSnapshot(QVMessage::schemaDerivationRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        requestText(), m_delegate->documentFileURL(), documentVersion(), {}, {})));
}

QString QVMarkupExchange::requestText() const
{
    // With a snapshot the thread puts the text together: the string stays absent.
    if (m_delegate->markupTextSnapshot())
        return QString();
    return documentTextCopy(m_delegate->markupText());
}

std::shared_ptr<QVMessage> QVMarkupExchange::withSnapshot(const std::shared_ptr<QVMessage>& request) const
{
    // Tests for null rather than empty, because a text that is present but empty needs no
    // snapshot.
    if (request->string().isNull())
        request->setStringSnapshot(m_delegate->markupTextSnapshot());
    return request;
}

void QVMarkupExchange::pushRequest(const std::shared_ptr<QVMessage>& request)
{
    // Queued before the wake-up, so the thread finds it on waking. If the wake-up fails the
    // request stays queued, and one later success covers everything waiting.
    m_messageQueue->pushMessage(request);
    sendMarkupMessage();
}

void QVMarkupExchange::scheduleDocumentMarkup()
{
    scheduleTimer(m_markupTimer, &QVMarkupExchange::markupDocument);
}

void QVMarkupExchange::scheduleDocumentValidation()
{
    scheduleTimer(m_validationTimer, &QVMarkupExchange::validateDocument);
}

void QVMarkupExchange::scheduleDocumentSchemaDerivation()
{
    scheduleTimer(m_schemaDerivationTimer, &QVMarkupExchange::deriveDocumentSchema);
}

void QVMarkupExchange::scheduleDocumentValidationOrSchemaDerivation()
{
    if (m_delegate->documentHasDTDOrSchema()) {
        scheduleDocumentValidation();
        return;
    }
    scheduleDocumentSchemaDerivation();
    // An empty error removes messages left from a time when the document had a DTD or schema.
    m_delegate->setDocumentValidationErrors(platform::Error{});
}

void QVMarkupExchange::scheduleTimer(QTimer*& timer, void (QVMarkupExchange::*callback)())
{
    // Nothing is lost before the check-in, which starts a markup itself.
    if (m_shutDown || (m_asynchronousMarkup && !m_remotePort))
        return;
    // Replacing the pending timer is what merges a burst of calls into one request.
    safelyCancelTimer(timer);
    const double delay = requestDelayForLengthCompleting(m_delegate->markupTextLength(), m_delegate->isCompleting());
    timer = new QTimer(this);
    timer->setSingleShot(true);
    // The debounce is part of what a user waits for: no early or late coarse firing.
    timer->setTimerType(Qt::PreciseTimer);
    // Adding 0.5 rounds to the nearest millisecond: 0.1238 s becomes 124.3 and is cut to 124.
    timer->setInterval(int(delay * 1000.0 + 0.5));
    // Points at the member itself, so `timer` must refer to a field that lives as long as this
    // object, not to a local variable.
    QTimer** field = &timer;
    connect(timer, &QTimer::timeout, this, [this, field, callback] {
        // The field forgets the timer first: the callback may schedule the same kind again.
        (*field)->deleteLater();
        *field = nullptr;
        (this->*callback)();
    });
    timer->start();
}

void QVMarkupExchange::safelyCancelTimer(QTimer*& timer)
{
    if (!timer)
        return;
    // Deletion waits for the event loop. A timer left running could still fire, and its handler
    // would then use a field that is null or already holds a newer timer.
    timer->stop();
    // Deleted later: the timer may be the one whose signal is being handled.
    timer->deleteLater();
    timer = nullptr;
}

// --- Wake-ups ------------------------------------------------------------------------------------

bool QVMarkupExchange::sendMarkupMessageOnce()
{
    // The wake-up carries no request, only the port for answers; a missing remote port counts as a
    // failed send.
    return m_remotePort && m_remotePort->send({1, m_localPort, nullptr});
}

void QVMarkupExchange::sendMarkupMessage()
{
    if (sendMarkupMessageOnce()) {
        m_markupMessageSendCount = 0;
        return;
    }
    ++m_markupMessageSendCount;
    // A thread known to have ended is not retried.
    if (!m_thread || m_thread->isFinished() || m_markupMessageSendCount > MaxWakeUpRetries) {
        markupThreadDidDie();
        return;
    }
    if (!m_wakeUpRetryTimer) {
        m_wakeUpRetryTimer = new QTimer(this);
        m_wakeUpRetryTimer->setSingleShot(true);
        connect(m_wakeUpRetryTimer, &QTimer::timeout, this, &QVMarkupExchange::sendMarkupMessage);
    }
    // Failures 1 to 4 wait 250, 1000, 2250 and 4000 ms; the fifth in a row treats the thread as
    // dead.
    const double count = double(m_markupMessageSendCount);
    m_wakeUpRetryTimer->start(int(0.25 * count * count * 1000.0));
}

// --- Progress ------------------------------------------------------------------------------------

void QVMarkupExchange::asynchronousActivityDidProgressToStageOf(double stage, double stages)
{
    // Repeated values are not passed on, so callers may clear the progress with 0 of 0 as often as
    // they like.
    if (stage == m_shownStage && stages == m_shownStages)
        return;
    m_shownStage = stage;
    m_shownStages = stages;
    m_delegate->displayAsynchronousActivity(stage, stages);
}

void QVMarkupExchange::synchronousActivityDidProgressToStageOf(double stage, double stages)
{
    m_delegate->displaySynchronousActivity(stage, stages);
}

void QVMarkupExchange::setSynchronousActivityLabel(const QString& label)
{
    m_delegate->displaySynchronousActivityLabel(label);
}

// --- Switches ------------------------------------------------------------------------------------

void QVMarkupExchange::setFullMarkupEnabled(bool enabled)
{
    if (enabled == m_fullMarkupEnabled)
        return;
    // While this is off, handleReply() drops markup, validation and derivation results. Switching
    // it on starts no markup here.
    m_fullMarkupEnabled = enabled;
    emit fullMarkupEnabledChanged(enabled);
}

void QVMarkupExchange::disableAutomaticMarkup()
{
    m_automaticMarkupEnabled = false;
    m_delegate->emptyMarkedUpRangesCache();
    // Makes markups already under way stale, so that their results are not installed after the
    // switch.
    raiseDocumentVersion();
}

void QVMarkupExchange::enableAutomaticMarkup(bool markupNow)
{
    if (!m_automaticMarkupEnabled) {
        m_delegate->emptyMarkedUpRangesCache();
        m_automaticMarkupEnabled = true;
    }
    if (markupNow) {
        // Runs on the calling thread even in asynchronous mode, so the result is installed when
        // this returns.
        markupDocumentSynchronously();
        m_fullMarkupRequired = false;
    }
}

// --- Teardown ------------------------------------------------------------------------------------

void QVMarkupExchange::shutdown()
{
    if (m_shutDown)
        return;
    QVLog(QVLogLevelInformation, "starting...");
    // Set before anything is torn down, because the thread's finished handler, scheduleTimer() and
    // deliverHeldReplies() check it and must not start new work.
    m_shutDown = true;
    m_delegate->markupExchangeWillShutDown();
    safelyCancelDocumentMarkupTimer();
    safelyCancelDocumentValidationTimer();
    safelyCancelDocumentSchemaDerivationTimer();
    delete m_wakeUpRetryTimer;
    m_wakeUpRetryTimer = nullptr;
    delete m_heldRepliesTimer;
    m_heldRepliesTimer = nullptr;
    m_heldReplies.clear();
    if (m_localPort)
        m_localPort->close();
    // Work in flight is stale from here on: the thread sends no further result.
    raiseDocumentVersion();
    // Without asynchronous markup there is no queue and no thread to tell.
    if (m_messageQueue) {
        m_messageQueue->pushMessage(QVMessage::shutdownRequestMessage());
        if (!sendMarkupMessageOnce()) {
            QVLog(QVLogLevelError, "unable to send shutdown message to markup thread!");
            // Not checked in yet (or gone): its loop is ended from outside.
            if (m_thread)
                m_thread->quit();
        }
    }
    m_localPort.reset();
    m_remotePort.reset();
    m_messageQueue.reset();
    if (m_thread) {
        // May block for up to the join limit; a thread still busy then goes on alone and deletes
        // itself.
        releaseThread(m_thread);
        m_thread = nullptr;
    }
    // The delegate must not take this as proof that the thread has ended, only that this object
    // has let go of it.
    m_delegate->markupExchangeDidShutDown();
    QVLogFunction(QVLogLevelInformation, "done.");
}
