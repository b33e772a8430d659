// One request of a document window to its markup thread, or one result or progress report
// going back. A message has a type and a set of optional fields; a field that was never set,
// or was set to null, is absent and reads back as its default (the zero rectangle, 0, 0.0,
// NO, or null). Requests are pushed into the window's QVMessageQueue; replies travel to the
// main thread as std::shared_ptr<QVMessage> inside a queued invocation (QVMarkupPort).
//
// Threads: a message is completed by the thread that makes it before it is pushed or sent;
// afterwards only the receiving thread reads it. Messages hold no lock.
#pragma once

#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "platform/Error.h"
#include "platform/Rect.h"
#include "platform/URL.h"
#include "platform/text/TextBuffer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The numbering is fixed: both dispatchers switch on these numbers.
enum QVMessageType : qint32 {
    QVMessageTypeShutdownRequest = 0,  // window -> thread: no fields
    QVMessageTypeProgressNotification = 1,  // thread -> window: stage, stages
    QVMessageTypeMarkupRequest = 2,  // window -> thread: string, URL, version, immediately, frames
    QVMessageTypeMarkupResponse = 3,  // thread -> window: XML
    QVMessageTypeValidationRequest = 4,  // as 2
    QVMessageTypeValidationResponse = 5,  // thread -> window: specification, error, version
    QVMessageTypeSchemaDerivationRequest = 6,  // as 2
    QVMessageTypeSchemaDerivationResponse = 7,  // as 5
    QVMessageTypeMapRequest = 8,  // window -> thread: XMLString, version, immediately, frames
    QVMessageTypeMapResponse = 9,  // thread -> window: map
};

// Each key's text is its own name.
inline const QString QVMessageKeyDocumentFrame = QStringLiteral("QVMessageKeyDocumentFrame");
inline const QString QVMessageKeyDocumentVersion = QStringLiteral("QVMessageKeyDocumentVersion");
inline const QString QVMessageKeyError = QStringLiteral("QVMessageKeyError");
inline const QString QVMessageKeyImmediately = QStringLiteral("QVMessageKeyImmediately");
inline const QString QVMessageKeyMapFrame = QStringLiteral("QVMessageKeyMapFrame");
inline const QString QVMessageKeyMap = QStringLiteral("QVMessageKeyMap");
inline const QString QVMessageKeyStage = QStringLiteral("QVMessageKeyStage");
inline const QString QVMessageKeyStages = QStringLiteral("QVMessageKeyStages");
inline const QString QVMessageKeyString = QStringLiteral("QVMessageKeyString");
inline const QString QVMessageKeyURL = QStringLiteral("QVMessageKeyURL");
inline const QString QVMessageKeyXML = QStringLiteral("QVMessageKeyXML");
inline const QString QVMessageKeyXMLSpecification = QStringLiteral("QVMessageKeyXMLSpecification");
inline const QString QVMessageKeyXMLString = QStringLiteral("QVMessageKeyXMLString");
// A request's text as a snapshot of the window's text buffer, put together on the markup
// thread (string() is then absent).
inline const QString QVMessageKeyStringSnapshot = QStringLiteral("QVMessageKeyStringSnapshot");
// Set (YES) on a validation response whose text turned out not to be well-formed: the
// window's node tree is out of date and a full markup must run to show the parse error.
inline const QString QVMessageKeyFullMarkupRequired = QStringLiteral("QVMessageKeyFullMarkupRequired");

// The document map is switched off: nothing makes one. The type exists so that map requests
// and responses keep their place in the numbering and in both dispatchers.
class QVDocumentMap;
class QVNodeXPathCache;

class QVMessage {
public:
    explicit QVMessage(qint32 messageType) : m_messageType(messageType) {}

    qint32 messageType() const { return m_messageType; }
    void setMessageType(qint32 type) { m_messageType = type; }

    // The keys present, in the order of the key list above.
    QStringList keys() const;
    bool hasKey(const QString& key) const;
    // The dictionary's "null removes the key", for any key (unknown keys change nothing).
    void removeObjectForKey(const QString& key);

    // Setters of a null value (null pointer, null string, null URL, null error) remove the key.
    platform::Rect documentFrame() const { return m_documentFrame.value_or(platform::Rect{}); }
    void setDocumentFrame(const platform::Rect& frame) { m_documentFrame = frame; }
    qint64 documentVersion() const { return m_documentVersion.value_or(0); }
    void setDocumentVersion(qint64 version) { m_documentVersion = version; }
    platform::Error error() const { return m_error.value_or(platform::Error{}); }
    void setError(const platform::Error& error);
    bool immediately() const { return m_immediately.value_or(false); }
    void setImmediately(bool immediately) { m_immediately = immediately; }
    std::shared_ptr<QVDocumentMap> map() const { return m_map; }
    void setMap(const std::shared_ptr<QVDocumentMap>& map) { m_map = map; }
    platform::Rect mapFrame() const { return m_mapFrame.value_or(platform::Rect{}); }
    void setMapFrame(const platform::Rect& frame) { m_mapFrame = frame; }
    double stage() const { return m_stage.value_or(0.0); }
    void setStage(double stage) { m_stage = stage; }
    double stages() const { return m_stages.value_or(0.0); }
    void setStages(double stages) { m_stages = stages; }
    QString string() const { return m_string.value_or(QString()); }
    void setString(const QString& string);
    const std::optional<platform::TextBuffer>& stringSnapshot() const { return m_stringSnapshot; }
    void setStringSnapshot(const std::optional<platform::TextBuffer>& snapshot) { m_stringSnapshot = snapshot; }
    // The request's text: string(), else the snapshot put together (on the calling thread).
    QString requestText() const
    {
        return m_string ? *m_string : m_stringSnapshot ? m_stringSnapshot->toString() : QString();
    }
    platform::URL URL() const { return m_URL.value_or(platform::URL()); }
    void setURL(const platform::URL& url);
    std::shared_ptr<QVXML> XML() const { return m_XML; }
    void setXML(const std::shared_ptr<QVXML>& xml) { m_XML = xml; }
    std::shared_ptr<QVXMLSpecification> XMLSpecification() const { return m_XMLSpecification; }
    void setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification)
    {
        m_XMLSpecification = specification;
    }
    std::shared_ptr<QVMarkedUpText> XMLString() const { return m_XMLString; }
    void setXMLString(const std::shared_ptr<QVMarkedUpText>& string) { m_XMLString = string; }
    bool fullMarkupRequired() const { return m_fullMarkupRequired.value_or(false); }
    void setFullMarkupRequired(bool required) { m_fullMarkupRequired = required; }
    // A markup response's node positions, filled ahead on the markup thread for its tree.
    std::shared_ptr<QVNodeXPathCache> nodePositions() const { return m_nodePositions; }
    void setNodePositions(const std::shared_ptr<QVNodeXPathCache>& positions) { m_nodePositions = positions; }

    // "QVMessage/<address>: type = <type>; userInfo = {<key> = <value>; ...}".
    QString description() const;

    // --- Factories: the fields of the type table; every request sets immediately to NO ---
    static std::shared_ptr<QVMessage> shutdownRequestMessage();
    static std::shared_ptr<QVMessage> progressNotificationMessageWithStageStages(double stage, double stages);
    static std::shared_ptr<QVMessage> markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        const QString& string, const platform::URL& url, qint64 version, const platform::Rect& documentFrame,
        const platform::Rect& mapFrame);
    static std::shared_ptr<QVMessage> validationRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        const QString& string, const platform::URL& url, qint64 version, const platform::Rect& documentFrame,
        const platform::Rect& mapFrame);
    static std::shared_ptr<QVMessage> schemaDerivationRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        const QString& string, const platform::URL& url, qint64 version, const platform::Rect& documentFrame,
        const platform::Rect& mapFrame);
    static std::shared_ptr<QVMessage> markupResponseMessageWithXML(const std::shared_ptr<QVXML>& xml);
    static std::shared_ptr<QVMessage> validationResponseMessageWithXMLSpecificationErrorDocumentVersion(
        const std::shared_ptr<QVXMLSpecification>& specification, const platform::Error& error, qint64 version);
    static std::shared_ptr<QVMessage> schemaDerivationResponseMessageWithXMLSpecificationErrorDocumentVersion(
        const std::shared_ptr<QVXMLSpecification>& specification, const platform::Error& error, qint64 version);
    static std::shared_ptr<QVMessage> mapRequestMessageWithXMLStringDocumentVersionDocumentFrameMapFrame(
        const std::shared_ptr<QVMarkedUpText>& string, qint64 version, const platform::Rect& documentFrame,
        const platform::Rect& mapFrame);
    static std::shared_ptr<QVMessage> mapResponseMessageWithMap(const std::shared_ptr<QVDocumentMap>& map);

private:
    static std::shared_ptr<QVMessage> requestMessage(qint32 type, const QString& string, const platform::URL& url,
                                                     qint64 version, const platform::Rect& documentFrame,
                                                     const platform::Rect& mapFrame);

    qint32 m_messageType;
    std::optional<platform::Rect> m_documentFrame;
    std::optional<qint64> m_documentVersion;
    std::optional<platform::Error> m_error;
    std::optional<bool> m_immediately;
    std::shared_ptr<QVDocumentMap> m_map;
    std::optional<platform::Rect> m_mapFrame;
    std::optional<double> m_stage;
    std::optional<double> m_stages;
    std::optional<QString> m_string;
    std::optional<platform::TextBuffer> m_stringSnapshot;
    std::optional<platform::URL> m_URL;
    std::shared_ptr<QVXML> m_XML;
    std::shared_ptr<QVXMLSpecification> m_XMLSpecification;
    std::shared_ptr<QVMarkedUpText> m_XMLString;
    std::optional<bool> m_fullMarkupRequired;
    std::shared_ptr<QVNodeXPathCache> m_nodePositions;
};
