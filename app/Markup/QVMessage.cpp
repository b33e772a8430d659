/*
 * Builds the messages that the window and the markup thread exchange, and lists, clears and
 * describes their contents. A message is a type plus fields that are each present or absent, and
 * the factories fill in those that suit the type. What counts as present is decided in keys(), on
 * which hasKey() and description() rest, while removeObjectForKey() clears fields by the same
 * names. A new field therefore needs an entry in keys(), in removeObjectForKey() and in
 * description().
 */
#include "app/Markup/QVMessage.h"

#include "platform/Format.h"

namespace {

// The default number format keeps six significant digits: 0.25 gives "0.25", 3 gives "3" and
// 1234567 gives "1.23457e+06".
QString describeOptionalDouble(double value)
{
    return QString::number(value);
}

}  // namespace

// A null error is stored as absence, so a reply without problems has no error key at all and
// hasKey() can tell the two cases apart.
void QVMessage::setError(const platform::Error& error)
{
    if (error.isNull())
        m_error.reset();
    else
        m_error = error;
}

// The test is for null, not for empty: the text of an empty document stays present with length 0,
// while a null string means that the message carries no text.
void QVMessage::setString(const QString& string)
{
    if (string.isNull())
        m_string.reset();
    else
        m_string = string;
}

// An untitled document has a null URL, and its requests then have no URL key.
void QVMessage::setURL(const platform::URL& url)
{
    if (url.isNull())
        m_URL.reset();
    else
        m_URL = url;
}

// The order of the calls below is fixed and is also the order in which description() prints the
// fields. The list is built anew on each call.
QStringList QVMessage::keys() const
{
    QStringList keys;
    const auto add = [&keys](bool present, const QString& key) {
        if (present)
            keys.append(key);
    };
    add(m_documentFrame.has_value(), QVMessageKeyDocumentFrame);
    add(m_documentVersion.has_value(), QVMessageKeyDocumentVersion);
    add(m_error.has_value(), QVMessageKeyError);
    // Presence is tested, not truth: a request made with this flag set to false still lists the
    // key, and description() prints it as 0.
    add(m_immediately.has_value(), QVMessageKeyImmediately);
    add(m_mapFrame.has_value(), QVMessageKeyMapFrame);
    add(m_map != nullptr, QVMessageKeyMap);
    add(m_stage.has_value(), QVMessageKeyStage);
    add(m_stages.has_value(), QVMessageKeyStages);
    add(m_string.has_value(), QVMessageKeyString);
    add(m_URL.has_value(), QVMessageKeyURL);
    add(m_XML != nullptr, QVMessageKeyXML);
    add(m_XMLSpecification != nullptr, QVMessageKeyXMLSpecification);
    add(m_XMLString != nullptr, QVMessageKeyXMLString);
    add(m_fullMarkupRequired.has_value(), QVMessageKeyFullMarkupRequired);
    return keys;
}

bool QVMessage::hasKey(const QString& key) const
{
    return keys().contains(key);
}

// A key that matches no field changes nothing. Clearing a shared object gives up only this
// message's reference; if it was the last one, the object is destroyed here, on the calling
// thread.
void QVMessage::removeObjectForKey(const QString& key)
{
    if (key == QVMessageKeyDocumentFrame)
        m_documentFrame.reset();
    else if (key == QVMessageKeyDocumentVersion)
        m_documentVersion.reset();
    else if (key == QVMessageKeyError)
        m_error.reset();
    else if (key == QVMessageKeyImmediately)
        m_immediately.reset();
    else if (key == QVMessageKeyMapFrame)
        m_mapFrame.reset();
    else if (key == QVMessageKeyMap)
        m_map.reset();
    else if (key == QVMessageKeyStage)
        m_stage.reset();
    else if (key == QVMessageKeyStages)
        m_stages.reset();
    else if (key == QVMessageKeyString)
        m_string.reset();
    else if (key == QVMessageKeyURL)
        m_URL.reset();
    else if (key == QVMessageKeyXML)
        m_XML.reset();
    else if (key == QVMessageKeyXMLSpecification)
        m_XMLSpecification.reset();
    else if (key == QVMessageKeyXMLString)
        m_XMLString.reset();
    else if (key == QVMessageKeyFullMarkupRequired)
        m_fullMarkupRequired.reset();
}

QString QVMessage::description() const
{
    // Values are summarised: a request's text may be the whole of a large document.
    QStringList entries;
    // Walking keys() means that only present fields are read. The last branch serves the two keys
    // left over, the map and the marked-up text; a key added to keys() without its own branch
    // would land there and print the marked-up text's pointer.
    for (const QString& key : keys()) {
        QString value;
        if (key == QVMessageKeyDocumentFrame)
            value = platform::stringFromRect(documentFrame());
        else if (key == QVMessageKeyMapFrame)
            value = platform::stringFromRect(mapFrame());
        else if (key == QVMessageKeyDocumentVersion)
            value = QString::number(documentVersion());
        else if (key == QVMessageKeyError)
            value = error().description();
        else if (key == QVMessageKeyImmediately)
            value = QString::number(immediately() ? 1 : 0);
        else if (key == QVMessageKeyFullMarkupRequired)
            value = QString::number(fullMarkupRequired() ? 1 : 0);
        else if (key == QVMessageKeyStage)
            value = describeOptionalDouble(stage());
        else if (key == QVMessageKeyStages)
            value = describeOptionalDouble(stages());
        else if (key == QVMessageKeyString)
            value = platform::format("<%lu characters>", quint64(string().size()));
        else if (key == QVMessageKeyURL)
            value = URL().absoluteString();
        else if (key == QVMessageKeyXML)
            value = platform::format("<QVXML %p>", static_cast<const void*>(m_XML.get()));
        else if (key == QVMessageKeyXMLSpecification)
            value = platform::format("<%s %p>", m_XMLSpecification->className(),
                                     static_cast<const void*>(m_XMLSpecification.get()));
        else
            value = platform::format("<%p>", key == QVMessageKeyMap ? static_cast<const void*>(m_map.get())
                                                                    : static_cast<const void*>(m_XMLString.get()));
        entries.append(platform::format("%@ = %@;", key, value));
    }
    // Each entry already ends in a semicolon, so a space is enough between them: progress at stage
    // 1 of 4 gives "{ ", the stage key with " = 1;", the stages key with " = 4;", and " }".
    const QString userInfo = entries.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{ ") + entries.join(u' ') + QStringLiteral(" }");
    return platform::format("%@/%p: type = %d; userInfo = %@", QStringLiteral("QVMessage"),
                            static_cast<const void*>(this), m_messageType, userInfo);
}

std::shared_ptr<QVMessage> QVMessage::shutdownRequestMessage()
{
    return std::make_shared<QVMessage>(QVMessageTypeShutdownRequest);
}

// No document version is set, so late progress cannot be told from current progress by its number;
// the exchange keeps a flag for the case where a kept tree has overtaken the markup.
std::shared_ptr<QVMessage> QVMessage::progressNotificationMessageWithStageStages(double stage, double stages)
{
    auto message = std::make_shared<QVMessage>(QVMessageTypeProgressNotification);
    message->setStage(stage);
    message->setStages(stages);
    return message;
}

// The markup, validation and derivation requests differ only in their type. A null string or URL
// passed in leaves its key absent, because the setters store null as absence.
std::shared_ptr<QVMessage> QVMessage::requestMessage(qint32 type, const QString& string, const platform::URL& url,
                                                     qint64 version, const platform::Rect& documentFrame,
                                                     const platform::Rect& mapFrame)
{
    auto message = std::make_shared<QVMessage>(type);
    message->setString(string);
    message->setURL(url);
    message->setDocumentVersion(version);
    // Starts as false for every request; markupDocumentAtOnceWithText() turns it on afterwards,
    // before the request is pushed.
    message->setImmediately(false);
    message->setDocumentFrame(documentFrame);
    message->setMapFrame(mapFrame);
    return message;
}

std::shared_ptr<QVMessage> QVMessage::markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
    const QString& string, const platform::URL& url, qint64 version, const platform::Rect& documentFrame,
    const platform::Rect& mapFrame)
{
    return requestMessage(QVMessageTypeMarkupRequest, string, url, version, documentFrame, mapFrame);
}

std::shared_ptr<QVMessage> QVMessage::validationRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
    const QString& string, const platform::URL& url, qint64 version, const platform::Rect& documentFrame,
    const platform::Rect& mapFrame)
{
    return requestMessage(QVMessageTypeValidationRequest, string, url, version, documentFrame, mapFrame);
}

std::shared_ptr<QVMessage>
QVMessage::schemaDerivationRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
    const QString& string, const platform::URL& url, qint64 version, const platform::Rect& documentFrame,
    const platform::Rect& mapFrame)
{
    return requestMessage(QVMessageTypeSchemaDerivationRequest, string, url, version, documentFrame, mapFrame);
}

// Only the result is set here, with no document version beside it, unlike the validation and
// derivation replies.
std::shared_ptr<QVMessage> QVMessage::markupResponseMessageWithXML(const std::shared_ptr<QVXML>& xml)
{
    auto message = std::make_shared<QVMessage>(QVMessageTypeMarkupResponse);
    message->setXML(xml);
    return message;
}

// Specification and error are independent: a reply may carry either, both or neither, and a null
// one leaves its key absent. The version passed in is what lets the window match the reply to its
// current text.
std::shared_ptr<QVMessage> QVMessage::validationResponseMessageWithXMLSpecificationErrorDocumentVersion(
    const std::shared_ptr<QVXMLSpecification>& specification, const platform::Error& error, qint64 version)
{
    auto message = std::make_shared<QVMessage>(QVMessageTypeValidationResponse);
    message->setXMLSpecification(specification);
    message->setError(error);
    message->setDocumentVersion(version);
    return message;
}

// Made as a validation reply and then given its own type, so both kinds carry the same fields, and
// a field added to the validation reply appears here too.
std::shared_ptr<QVMessage> QVMessage::schemaDerivationResponseMessageWithXMLSpecificationErrorDocumentVersion(
    const std::shared_ptr<QVXMLSpecification>& specification, const platform::Error& error, qint64 version)
{
    auto message = validationResponseMessageWithXMLSpecificationErrorDocumentVersion(specification, error, version);
    message->setMessageType(QVMessageTypeSchemaDerivationResponse);
    return message;
}

// Takes text that is already marked up, kept under a different key from a plain string, and sets
// no URL.
std::shared_ptr<QVMessage> QVMessage::mapRequestMessageWithXMLStringDocumentVersionDocumentFrameMapFrame(
    const std::shared_ptr<QVMarkedUpText>& string, qint64 version, const platform::Rect& documentFrame,
    const platform::Rect& mapFrame)
{
    auto message = std::make_shared<QVMessage>(QVMessageTypeMapRequest);
    message->setXMLString(string);
    message->setDocumentVersion(version);
    message->setImmediately(false);
    message->setDocumentFrame(documentFrame);
    message->setMapFrame(mapFrame);
    return message;
}

std::shared_ptr<QVMessage> QVMessage::mapResponseMessageWithMap(const std::shared_ptr<QVDocumentMap>& map)
{
    auto message = std::make_shared<QVMessage>(QVMessageTypeMapResponse);
    message->setMap(map);
    return message;
}
