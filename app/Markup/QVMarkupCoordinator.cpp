#include "app/Markup/QVMarkupCoordinator.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "app/Markup/QVMarkupReport.h"
#include "app/Window/QVNodeXPathCache.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/SchemaParser.h"
#include "platform/libxml/ValidationStop.h"

#include <QThread>

#include <climits>
#include <mutex>

namespace {

const QString XMLSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// A send to an open port never fails, so a failing one is closed for good: a few attempts
// are enough to rule out a passing cause, and a reply never loops without end.
constexpr int MaxReplyAttempts = 3;

std::mutex timerArmedHookLock;
std::function<void(qint32, int)>& timerArmedHook()
{
    static std::function<void(qint32, int)> hook;
    return hook;
}

void schema_parser_structured_error(void* context, xmlErrorPtr error)
{
    if (!error)
        return;
    const char* kind = "Schema Error";
    if (error->level == XML_ERR_WARNING)
        kind = "Schema Validation Warning";
    else if (error->level == XML_ERR_ERROR || error->level == XML_ERR_FATAL)
        kind = "Schema Validation Error";
    QVXMLError::XMLErrorWithKindFileLineColMessageError(kind, error->file, error->line, error->int2, error->message,
                                                        static_cast<platform::Error*>(context));
}

}  // namespace

QVMarkupCoordinator::QVMarkupCoordinator(std::shared_ptr<QVMessageQueue> messageQueue)
    : m_messageQueue(std::move(messageQueue))
{}

QVMarkupCoordinator::~QVMarkupCoordinator()
{
    if (m_localPort)
        m_localPort->close();
    for (PendingRequest* pending : {&m_markup, &m_validation, &m_schemaDerivation})
        delete pending->timer;
}

void QVMarkupCoordinator::checkinWithRemotePort(const std::shared_ptr<QVMarkupPort>& remotePort)
{
    m_remotePort = remotePort;
    if (m_localPort)
        m_localPort->close();
    m_localPort = QVMarkupPort::port();
    m_localPort->open(this, [this](const QVMarkupPortMessage&) { handlePortMessage(); });
    if (!m_remotePort || !m_remotePort->send({0, m_localPort, nullptr})) {
        QVLog(QVLogLevelError, "unable to send checkin message!");
        // The window's port is closed for good (the window went first): nobody will ever
        // wake this thread, so it ends at once instead of waiting until the process does.
        m_shouldExit = true;
    }
}

// --- Messages ------------------------------------------------------------------------------------

void QVMarkupCoordinator::handlePortMessage()
{
    try {
        while (std::shared_ptr<QVMessage> message = m_messageQueue->popMessage())
            handleMessage(message);
    } catch (...) {
        QVReportCaughtException();
    }
    if (m_shouldExit) {
        // Pending work is stale (the window raised the version first) and must never start.
        for (PendingRequest* pending : {&m_markup, &m_validation, &m_schemaDerivation}) {
            delete pending->timer;
            pending->timer = nullptr;
        }
        QThread::currentThread()->quit();
    }
}

void QVMarkupCoordinator::handleMessage(const std::shared_ptr<QVMessage>& message)
{
    try {
        switch (message->messageType()) {
        case QVMessageTypeShutdownRequest: setShouldExit(true); break;
        case QVMessageTypeMarkupRequest:
            armTimerForRequest(m_markup, message, &QVMarkupCoordinator::processEdit);
            break;
        case QVMessageTypeValidationRequest:
            armTimerForRequest(m_validation, message, &QVMarkupCoordinator::validate);
            break;
        case QVMessageTypeSchemaDerivationRequest:
            armTimerForRequest(m_schemaDerivation, message, &QVMarkupCoordinator::deriveSchema);
            break;
        case QVMessageTypeMapRequest: handleMapRequestMessage(message); break;
        default: QVLog(QVLogLevelError, "unknown message type (%u)!", quint32(message->messageType())); break;
        }
    } catch (...) {
        QVReportCaughtException();
    }
}

double QVMarkupCoordinator::debounceDelayForLength(qint64 length)
{
    const double d = double(length) / 500000.0;
    if (d > 0.25)
        return 0.25;
    return d < 0.1 ? 0.0 : d;
}

void QVMarkupCoordinator::setTimerArmedHookForTesting(std::function<void(qint32, int)> hook)
{
    std::lock_guard<std::mutex> lock(timerArmedHookLock);
    timerArmedHook() = std::move(hook);
}

void QVMarkupCoordinator::armTimerForRequest(PendingRequest& pending, const std::shared_ptr<QVMessage>& request,
                                             void (QVMarkupCoordinator::*callback)())
{
    delete pending.timer;
    pending.timer = nullptr;
    // An untitled document has no URL (no base for relative references): that is no fault.
    // A snapshot of the window's buffer is put together here, off the main thread.
    const QString text = request->requestText();
    if (text.isNull()) {
        QVMarkupReportInternalError("QVMarkupCoordinator", __LINE__, "QVMarkupCoordinator::armTimerForRequest",
                                    QStringLiteral("string is nil!"));
        return;
    }
    pending.text = text;
    pending.url = request->URL();
    pending.version = request->documentVersion();
    pending.documentFrame = request->documentFrame();
    pending.mapFrame = request->mapFrame();
    // A request marked immediately (a bulk change's markup) is not debounced.
    const int milliseconds =
        request->immediately() ? 0 : int(debounceDelayForLength(pending.text.size()) * 1000.0 + 0.5);
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    // The debounce is part of what a user waits for: no early or late coarse firing.
    pending.timer->setTimerType(Qt::PreciseTimer);
    pending.timer->setInterval(milliseconds);
    connect(pending.timer, &QTimer::timeout, this, [this, callback] {
        try {
            (this->*callback)();
        } catch (...) {
            QVReportCaughtException();
        }
    });
    pending.timer->start();
    std::function<void(qint32, int)> hook;
    {
        std::lock_guard<std::mutex> lock(timerArmedHookLock);
        hook = timerArmedHook();
    }
    if (hook)
        hook(request->messageType(), milliseconds);
}

void QVMarkupCoordinator::handleMapRequestMessage(const std::shared_ptr<QVMessage>& request)
{
    if (!request->documentFrame().isZero() && !request->mapFrame().isZero())
        mapXMLStringDocumentVersionDocumentFrameMapFrame(request->XMLString(), request->documentVersion(),
                                                         request->documentFrame(), request->mapFrame());
}

void QVMarkupCoordinator::mapXMLStringDocumentVersionDocumentFrameMapFrame(const std::shared_ptr<QVMarkedUpText>&,
                                                                           qint64, const platform::Rect&,
                                                                           const platform::Rect&)
{
    // The document map is switched off.
}

bool QVMarkupCoordinator::isStale(qint64 version) const
{
    return m_versionCheck && m_versionCheck->load() != version;
}

// --- Work ----------------------------------------------------------------------------------------

namespace {

// Takes a fired request's data, leaving no pending request of its kind.
template <typename Pending>
Pending takePending(Pending& pending)
{
    Pending taken = std::move(pending);
    if (taken.timer)
        taken.timer->deleteLater();
    pending = Pending{};
    taken.timer = nullptr;
    return taken;
}

}  // namespace

void QVMarkupCoordinator::processEdit()
{
    const PendingRequest request = takePending(m_markup);
    const bool wantsCopy = !request.documentFrame.isZero() && !request.mapFrame.isZero();
    std::shared_ptr<QVMarkedUpText> copy;
    std::shared_ptr<QVXML> xml = processEditForStringURLDocumentVersionXMLStringSendMarkupReply(
        request.text, request.url, request.version, wantsCopy ? &copy : nullptr, false);
    if (!xml || isStale(request.version))
        return;
    // The node tree goes to the window with the reply and is never read here afterwards, so
    // what the validation needs of it is taken first.
    const bool parsed = xml->documentParseError().isNull() && xml->document();
    ValidationSubject subject;
    if (parsed)
        subject = validationSubjectForDocument(*xml->document());
    // The window selects the caret's node as soon as the tree is installed: the rows and
    // XPath steps of long sibling lists are found here rather than on the main thread.
    std::shared_ptr<QVNodeXPathCache> positions;
    if (xml->document()) {
        positions = std::make_shared<QVNodeXPathCache>();
        positions->fillLongListsNearTop(xml->document().get());
        if (!positions->isFilled())
            positions.reset();
    }
    if (isStale(request.version))
        return;
    // The window may copy and mark up the result again later, after this coordinator is gone.
    xml->setDelegate(nullptr);
    const auto response = QVMessage::markupResponseMessageWithXML(xml);
    response->setNodePositions(positions);
    positions.reset();
    sendReply(response, request.version, "markup");
    xml.reset();
    if (parsed) {
        std::shared_ptr<QVXMLSpecification> derived;
        if (subject.autoGeneratesSpecification)
            derived = deriveSchemaForStringDocumentVersion(request.text, request.version);
        // A schema document without a grammar of its own is answered with its derived one.
        if (subject.isSchema && !subject.specification)
            subject.specification = derived;
        validateSubjectDocumentVersion(subject, request.version);
    }
    if (copy)
        mapXMLStringDocumentVersionDocumentFrameMapFrame(copy, request.version, request.documentFrame,
                                                         request.mapFrame);
}

std::shared_ptr<QVXML> QVMarkupCoordinator::processEditForStringURLDocumentVersionXMLStringSendMarkupReply(
    const QString& text, const platform::URL& url, qint64 version, std::shared_ptr<QVMarkedUpText>* XMLString,
    bool sendMarkupReply)
{
    if (isStale(version))
        return nullptr;
    auto xml = std::make_shared<QVXML>(this);
    xml->markupURLSupplementalDTDVersionVersionCheck(text, url, nullptr, version, m_versionCheck.get());
    if (isStale(version))
        return xml;
    if (XMLString && xml->attributedString())
        *XMLString = std::make_shared<QVMarkedUpText>(*xml->attributedString());
    if (sendMarkupReply) {
        xml->setDelegate(nullptr);
        sendReply(QVMessage::markupResponseMessageWithXML(xml), version, "markup");
    }
    return xml;
}

std::shared_ptr<QVXMLSpecification> QVMarkupCoordinator::deriveSchemaForStringDocumentVersion(const QString& text,
                                                                                              qint64 version)
{
    if (isStale(version))
        return nullptr;
    std::shared_ptr<QVXMLSpecification> specification =
        QVXMLSpecification::XMLSpecificationDerivedForXMLStringSourceDocument(text, nullptr);
    if (isStale(version))
        return nullptr;
    sendReply(
        QVMessage::schemaDerivationResponseMessageWithXMLSpecificationErrorDocumentVersion(specification, {}, version),
        version, "schema derivation");
    return specification;
}

void QVMarkupCoordinator::deriveSchema()
{
    const PendingRequest request = takePending(m_schemaDerivation);
    if (isStale(request.version))
        return;
    std::shared_ptr<QVXMLSpecificationW3XMLSchema> specification =
        QVXMLSpecification::XMLSpecificationDerivedForXMLStringSourceDocument(request.text, nullptr);
    if (isStale(request.version))
        return;
    // Asked before the specification is handed over: the window may use it at once.
    const bool isSchemaDocument = specification
        && specification->definitionForGlobalElementWithLocalNameURI(QStringLiteral("schema"),
                                                                     std::optional<QString>(XMLSchemaNamespace))
            != nullptr;
    sendReply(QVMessage::schemaDerivationResponseMessageWithXMLSpecificationErrorDocumentVersion(specification, {},
                                                                                                 request.version),
              request.version, "schema derivation");
    if (!isSchemaDocument)
        return;
    platform::Error error;
    validateSchemaWithXMLURLError(request.text, request.url, &error);
    if (isStale(request.version))
        return;
    sendValidationReplyWithSpecificationValidationErrorDocumentVersion(specification, error, request.version);
}

void QVMarkupCoordinator::validate()
{
    const PendingRequest request = takePending(m_validation);
    auto xml = std::make_unique<QVXML>(this);
    xml->parseURLSupplementalDTDVersionVersionCheck(request.text, request.url, nullptr, request.version,
                                                    m_versionCheck.get());
    if (isStale(request.version))
        return;
    if (xml->documentParseError().isNull() && xml->document()) {
        validateDocumentDocumentVersion(xml->document(), request.version);
        return;
    }
    // The edit that led here was taken for one that keeps the text well-formed: the window's
    // node tree is out of date, and only a full markup shows the parse error.
    auto response = QVMessage::validationResponseMessageWithXMLSpecificationErrorDocumentVersion(
        nullptr, xml->documentParseError(), request.version);
    response->setFullMarkupRequired(true);
    sendReply(response, request.version, "verification");
}

QVMarkupCoordinator::ValidationSubject QVMarkupCoordinator::validationSubjectForDocument(QVXMLDocument& document) const
{
    ValidationSubject subject;
    subject.isSchema = document.isSchema();
    subject.autoGeneratesSpecification = document.autoGeneratesSpecification();
    if (!subject.autoGeneratesSpecification)
        subject.specification = document.XMLSpecification();
    subject.text = document.originalXMLStringFallingBackToGeneratedXMLString(true);
    subject.url = document.originalURL();
    return subject;
}

void QVMarkupCoordinator::validateDocumentDocumentVersion(const QVXMLRef<QVXMLDocument>& document, qint64 version)
{
    if (!document || isStale(version))
        return;
    validateSubjectDocumentVersion(validationSubjectForDocument(*document), version);
}

void QVMarkupCoordinator::validateSubjectDocumentVersion(const ValidationSubject& subject, qint64 version)
{
    if (isStale(version))
        return;
    if (!subject.isSchema && subject.autoGeneratesSpecification) {
        // Nothing to validate against.
        sendValidationReplyWithSpecificationValidationErrorDocumentVersion(nullptr, {}, version);
        return;
    }
    platform::Error error;
    // A newer edit ends a validation that walks in steps (a DTD's) early: its answer would be
    // dropped anyway, and the newest request is not kept waiting behind it.
    const platform::libxml::ValidationStop stop([this, version] { return isStale(version); });
    const std::shared_ptr<QVXMLSpecification>& specification = subject.specification;
    if (specification && !specification->isDerivedFromSourceDocument()) {
        // The grammars validate a document's text and URL only: a stand-in holding them keeps
        // this thread off the node tree the window now owns.
        auto standIn = QVXMLMakeNode<QVXMLDocument>();
        standIn->setOriginalXMLString(subject.text);
        standIn->setOriginalURL(subject.url);
        specification->isValidDocumentError(*standIn, &error);
    }
    if (isStale(version))
        return;
    if (subject.isSchema)
        validateSchemaWithXMLURLError(subject.text, subject.url, &error);
    if (isStale(version))
        return;
    sendValidationReplyWithSpecificationValidationErrorDocumentVersion(specification, error, version);
}

bool QVMarkupCoordinator::validateSchemaWithXMLURLError(const QString& text, const platform::URL& url,
                                                        platform::Error* error)
{
    // The text arrives decoded: its UTF-8 is read as UTF-8, whatever its declaration names.
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return false;
    platform::libxml::Library::ensureInitialized();
    platform::libxml::SchemaParser parser(bytes.constData(), int(bytes.size()), url.absoluteString(),
                                          schema_parser_structured_error, error);
    if (!parser.context())
        return false;
    return parser.parse() != nullptr;
}

void QVMarkupCoordinator::sendValidationReplyWithSpecificationValidationErrorDocumentVersion(
    const std::shared_ptr<QVXMLSpecification>& specification, const platform::Error& error, qint64 version)
{
    sendReply(
        QVMessage::validationResponseMessageWithXMLSpecificationErrorDocumentVersion(specification, error, version),
        version, "verification");
}

void QVMarkupCoordinator::sendReply(const std::shared_ptr<QVMessage>& response, qint64 version, const char* kind)
{
    for (int attempt = 1; attempt <= MaxReplyAttempts; ++attempt) {
        if (m_remotePort && m_remotePort->send({1, m_localPort, response}))
            return;
        if (!isStale(version))
            QVLog(QVLogLevelError,
                  "Unable to send %s reply - cause unknown, but does not appear to be due to document being modified!",
                  kind);
        if (isStale(version))
            return;
        QVLog(QVLogLevelError, "unable to send %s reply!", kind);
    }
}

void QVMarkupCoordinator::XMLDidProgressToStageOf(QVXML*, double stage, double stages)
{
    if (m_remotePort)
        m_remotePort->send({1, m_localPort, QVMessage::progressNotificationMessageWithStageStages(stage, stages)});
}
