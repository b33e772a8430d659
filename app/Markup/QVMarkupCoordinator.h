// The object that lives on a document window's markup thread. A wake-up makes it empty the
// shared queue; each request (re-)arms its kind's one-shot timer (debounce: the newest text of
// a burst is the one processed); a timer firing marks the text up, derives a schema from it or
// validates it, and sends the results to the window's port.
//
// Replies of one markup, in order: the markup response (3); then, when the text parsed
// without error, for a document without DTD or schema the schema-derivation response (7),
// and the validation response (5). A validation request whose text does not parse answers
// with a validation response that asks for a full markup, so the window never shows such a
// text as valid.
//
// Staleness: the window's document version is read (without a lock) before and after each
// step; once it differs from the request's version the work stops and nothing more is sent.
// Markup also stops midway (the markup object checks the counter itself), and so does a DTD
// validation (through the thread's platform::libxml::ValidationStop).
//
// Schema check: a schema text is read as the UTF-8 of its decoded text, whatever its XML
// declaration says; problems become "Schema Validation Warning" (level 1), "Schema
// Validation Error" (levels 2, 3) or "Schema Error" lines of the error record.
//
// Threads: made, used and destroyed on the markup thread. The queue and the version counter
// are shared with the main thread; a node tree handed over in a reply is never read here again.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "app/Markup/QVMarkupPort.h"
#include "app/Markup/QVMessageQueue.h"

#include "QVXML/Markup/QVXML.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QVXMLDocument;
class QVXMLSpecification;

class QVMarkupCoordinator : public QObject, public QVXMLDelegate {
    Q_OBJECT
public:
    explicit QVMarkupCoordinator(std::shared_ptr<QVMessageQueue> messageQueue);
    // Cancels the timers and closes the thread's port (the window's sends fail from then on).
    ~QVMarkupCoordinator() override;

    // --- Set-up --------------------------------------------------------------------------------
    // Null: no result is ever stale.
    void setVersionCheck(std::shared_ptr<std::atomic<qint64>> versionCheck)
    {
        m_versionCheck = std::move(versionCheck);
    }
    const std::shared_ptr<std::atomic<qint64>>& versionCheck() const { return m_versionCheck; }
    // Keeps the window's port, opens the thread's own and sends the check-in (identifier 0,
    // the thread's port as its sender); "unable to send checkin message!" when it cannot, and
    // then the thread ends (shouldExit), since no window can reach it.
    void checkinWithRemotePort(const std::shared_ptr<QVMarkupPort>& remotePort);
    const std::shared_ptr<QVMarkupPort>& remotePort() const { return m_remotePort; }
    const std::shared_ptr<QVMarkupPort>& localPort() const { return m_localPort; }
    bool shouldExit() const { return m_shouldExit; }
    void setShouldExit(bool exit) { m_shouldExit = exit; }

    // --- Messages ---------------------------------------------------------------------------------
    // A wake-up: pops the queue until it is empty, newest first, and handles each message;
    // after a shutdown request the thread's loop ends.
    void handlePortMessage();
    // 0 shutdown, 2 markup, 4 validation, 6 derivation, 8 map; "unknown message type (%u)!".
    void handleMessage(const std::shared_ptr<QVMessage>& message);

    // --- Work (timer callbacks call these) --------------------------------------------------------
    // Marks `text` up; with `sendMarkupReply` sends the markup response. Null when stale at
    // entry; a result that went stale while it ran is answered without a reply.
    std::shared_ptr<QVXML> processEditForStringURLDocumentVersionXMLStringSendMarkupReply(
        const QString& text, const platform::URL& url, qint64 version, std::shared_ptr<QVMarkedUpText>* XMLString,
        bool sendMarkupReply);
    // Derives a specification from `text` and sends the derivation response; null when stale
    // or when nothing could be derived.
    std::shared_ptr<QVXMLSpecification> deriveSchemaForStringDocumentVersion(const QString& text, qint64 version);
    // Validates a parsed document this thread still owns and sends the validation response.
    void validateDocumentDocumentVersion(const QVXMLRef<QVXMLDocument>& document, qint64 version);
    // Whether `text` (taken from `url`) is a well-formed, correct W3C XML Schema; problems are
    // added to the record in `error`.
    static bool validateSchemaWithXMLURLError(const QString& text, const platform::URL& url, platform::Error* error);
    void sendValidationReplyWithSpecificationValidationErrorDocumentVersion(
        const std::shared_ptr<QVXMLSpecification>& specification, const platform::Error& error, qint64 version);

    // The markup object's progress: a progress notification, dropped silently when it cannot go.
    void XMLDidProgressToStageOf(QVXML* xml, double stage, double stages) override;

    // The debounce delay in seconds for a text of `length` UTF-16 code units.
    static double debounceDelayForLength(qint64 length);
    // For tests: called on the markup thread whenever a kind's timer is armed (request type,
    // delay in milliseconds). Set it before the thread starts.
    static void setTimerArmedHookForTesting(std::function<void(qint32 type, int milliseconds)> hook);

private:
    // What a validation needs of a document, taken while this thread owns the document, so
    // that the validation may run after the document was handed to the window.
    struct ValidationSubject {
        bool isSchema = false;
        bool autoGeneratesSpecification = false;
        std::shared_ptr<QVXMLSpecification> specification;  // the document's own grammar, or null
        QString text;
        platform::URL url;
    };
    // Data of a pending request, kept with its timer.
    struct PendingRequest {
        QTimer* timer = nullptr;  // owned (child); null when none is pending
        QString text;
        platform::URL url;
        qint64 version = 0;
        platform::Rect documentFrame;
        platform::Rect mapFrame;
    };

    bool isStale(qint64 version) const;
    void armTimerForRequest(PendingRequest& pending, const std::shared_ptr<QVMessage>& request,
                            void (QVMarkupCoordinator::*callback)());
    void handleMapRequestMessage(const std::shared_ptr<QVMessage>& request);
    void mapXMLStringDocumentVersionDocumentFrameMapFrame(const std::shared_ptr<QVMarkedUpText>& string, qint64 version,
                                                          const platform::Rect& documentFrame,
                                                          const platform::Rect& mapFrame);
    void processEdit();
    void validate();
    void deriveSchema();
    ValidationSubject validationSubjectForDocument(QVXMLDocument& document) const;
    void validateSubjectDocumentVersion(const ValidationSubject& subject, qint64 version);
    // The reply rule: sends `response`; on failure drops it once the version is stale, and
    // tries again a bounded number of times otherwise. `kind`: "markup", "verification" or
    // "schema derivation" (for the log lines).
    void sendReply(const std::shared_ptr<QVMessage>& response, qint64 version, const char* kind);

    std::shared_ptr<QVMessageQueue> m_messageQueue;
    std::shared_ptr<std::atomic<qint64>> m_versionCheck;
    std::shared_ptr<QVMarkupPort> m_remotePort;
    std::shared_ptr<QVMarkupPort> m_localPort;
    PendingRequest m_markup;
    PendingRequest m_validation;
    PendingRequest m_schemaDerivation;
    bool m_shouldExit = false;
};
