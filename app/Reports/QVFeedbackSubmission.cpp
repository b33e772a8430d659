/*
 * Reads three fields out of a ticket document, encodes them with a salted hash as a form body and
 * posts that to the configured service. sendRequest creates an object that owns its network
 * manager and disposes of itself, either at once when the address is unusable or after the reply
 * has finished. The delegate hears of a bad address before sendRequest returns, but of an HTTP or
 * network outcome only later, from finished(). Callers must be ready for both timings.
 */
#include "app/Reports/QVFeedbackSubmission.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"
#include "app/Reports/QVFeedbackSubmissionDelegate.h"
#include "platform/Format.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrl>
#include <atomic>
#include <libxml/parser.h>
#include <libxml/xpath.h>

namespace {

constexpr int DefaultTimeout = 15000;
// In milliseconds, and shared by all submissions; a request takes the value in force when it is
// posted.
std::atomic<int> g_timeout{DefaultTimeout};

platform::Error noServiceError(const QString& address)
{
    const QString description = address.isEmpty()
        ? QStringLiteral("No feedback service address is set.")
        : platform::format("The feedback service address \"%@\" is not an https address.", address);
    return platform::errorWithDescription(
        QVErrorDomain, -1, description,
        QStringLiteral("Set an https address for the feedback service in the settings; the report has been kept."));
}

// The service's "/reports" under the configured address, or an invalid URL.
QUrl reportsURL(const QString& address)
{
    QUrl url(address.trimmed(), QUrl::StrictMode);
    // QUrl keeps the scheme in lower case, so an address typed with "HTTPS" passes too. The empty
    // URL returned otherwise is what send() tests for.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QUrl();
    // Trailing slashes are dropped so that the joined path has just one: "/api//" gives
    // "/api/reports", and a bare host gives "/reports".
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/reports"));
    return url;
}

}  // namespace

void QVFeedbackSubmission::setTimeoutForTesting(int milliseconds)
{
    g_timeout = milliseconds > 0 ? milliseconds : DefaultTimeout;
}

int QVFeedbackSubmission::timeout()
{
    return g_timeout;
}

QString QVFeedbackSubmission::MD5(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // The hash covers the text as a C string would hold it, so anything from a NUL onwards does
    // not count.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Also null when the document does not parse. Only the first matching node counts, with the text
// of its descendants joined. A value of "a+b=c" is returned as "a%2Bb%3Dc".
QString QVFeedbackSubmission::escapedStringValueForXPath(const QString& xpath, const QByteArray& ticketDocument)
{
    // No network access while parsing, and libxml prints no errors or warnings of its own; a
    // failure shows only as a null document.
    xmlDocPtr document = xmlReadMemory(ticketDocument.constData(), int(ticketDocument.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return QString();
    QString value;
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    xmlXPathObjectPtr result = context
        ? xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.toUtf8().constData()), context)
        : nullptr;
    if (result && result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr > 0) {
        xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
        value = QString::fromUtf8(reinterpret_cast<const char*>(text));
        xmlFree(text);
        // Everything outside the unreserved set, so a form decoder gives back exactly the text.
        value = QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // Reached whether or not a node was found; the libxml free functions for the object and the
    // context accept null.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    xmlFreeDoc(document);
    return value;
}

// The values are already percent-encoded when they are joined, so an '&' or '=' typed by the user
// cannot split a field.
QByteArray QVFeedbackSubmission::formBody(const QByteArray& ticketDocument, quint32 securityData, const QString& salt)
{
    const QString reportType = escapedStringValueForXPath(QStringLiteral("/ticket/subject"), ticketDocument);
    const QString report = escapedStringValueForXPath(QStringLiteral("/ticket/description"), ticketDocument);
    QString email = escapedStringValueForXPath(QStringLiteral("/ticket/submitted-by/email"), ticketDocument);
    if (email.isNull())
        email = QStringLiteral("");
    const QString data = QString::number(securityData);
    // The hash is taken over the decimal digits followed directly by the salt: 42 with the salt
    // "xyz" hashes "42xyz". The same digits go out as security_data, so the receiver can repeat
    // the sum if it knows the salt.
    const QString hash = MD5(data + salt);
    return platform::format(
               "report[report_type]=%@&report[report]=%@&report[email]=%@&security_data=%@&security_hash=%@",
               reportType, report, email, data, hash)
        .toUtf8();
}

// Nothing keeps the pointer: the object frees itself through deleteLater() on the failure path of
// send() or in finished().
bool QVFeedbackSubmission::sendRequest(const QByteArray& ticketDocument, QVFeedbackSubmissionDelegate* delegate)
{
    auto* submission = new QVFeedbackSubmission(delegate);
    return submission->send(ticketDocument);
}

QVFeedbackSubmission::QVFeedbackSubmission(QVFeedbackSubmissionDelegate* delegate)
    : m_delegate(delegate),
      m_delegateObject(dynamic_cast<QObject*>(delegate)),
      m_network(new QNetworkAccessManager(this))
{}

bool QVFeedbackSubmission::send(const QByteArray& ticketDocument)
{
    platform::UserDefaults& defaults = QVSPreferences::sharedPreferences()->defaults();
    const QString address = defaults.stringForKey(serviceAddressKey());
    const QUrl url = reportsURL(address);
    if (!url.isValid()) {
        const platform::Error error = noServiceError(address);
        QVLog(QVLogLevelInformation, "feedback not sent: %@", error.localizedDescription());
        if (m_delegate && (!m_delegateObject.isNull() || !dynamic_cast<QObject*>(m_delegate)))
            m_delegate->feedbackSubmissionDidFailWithError(error);
        deleteLater();
        return false;
    }
    // bounded() excludes its upper limit, so the number lies between 0 and 2147483647 and fits a
    // signed 32-bit integer.
    const QByteArray body =
        formBody(ticketDocument, QRandomGenerator::system()->bounded(1u << 31), defaults.stringForKey(saltKey()));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are not followed, so a 3xx answer comes back as it is and finished() reports it as
    // a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(g_timeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Content-length", QByteArray::number(body.size()));
    // The reply is a child of the network manager, which is a child of this object, so deleting
    // the submission deletes all three.
    m_reply = m_network->post(request, body);
    connect(m_reply, &QNetworkReply::finished, this, &QVFeedbackSubmission::finished);
    return true;
}

void QVFeedbackSubmission::finished()
{
    // Scheduled first so that each return below is covered; the deletion itself waits for the
    // event loop, and the reply stays usable until this method is done.
    deleteLater();
    const bool delegateGone = m_delegateObject.isNull() && dynamic_cast<QObject*>(m_delegate);
    if (!m_delegate || delegateGone)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QUrl url = m_reply->url();
    // Tested before error(), because Qt also flags 4xx and 5xx answers as network errors. This way
    // a 404 reaches the delegate with code 404 and the server's reason phrase. The status is
    // invalid when no HTTP answer came at all.
    if (status.isValid() && status.toInt() >= 300) {
        const int code = status.toInt();
        QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        QVariantMap info;
        // The user name and password are cut from the address, since this text is shown and
        // logged.
        info.insert(platform::LocalizedDescriptionKey,
                    platform::format("Unable to retrieve document at %@", url.toString(QUrl::RemoveUserInfo)));
        info.insert(platform::LocalizedRecoverySuggestionKey,
                    platform::format("The web server returned error code %ld, \"%@\".", qint64(code), reason));
        info.insert(platform::URLErrorKey, url.toString(QUrl::RemoveUserInfo));
        m_delegate->feedbackSubmissionDidFailWithError(platform::Error(platform::URLErrorDomain, code, info));
        return;
    }
    // Covers failures without an HTTP error status, such as an unknown host or a time-out; here
    // the error code is Qt's NetworkError value.
    if (m_reply->error() != QNetworkReply::NoError) {
        QVariantMap info;
        info.insert(platform::LocalizedDescriptionKey, m_reply->errorString());
        info.insert(platform::URLErrorKey, url.toString(QUrl::RemoveUserInfo));
        m_delegate->feedbackSubmissionDidFailWithError(
            platform::Error(platform::URLErrorDomain, m_reply->error(), info));
        return;
    }
    m_delegate->feedbackSubmissionDidSucceed();
}
