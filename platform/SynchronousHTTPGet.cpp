// The transport of synchronousHTTPGet over Qt Network, installed by installNetworkHTTPGet: the
// one file of the request that links the network library.
#include "platform/SynchronousHTTPGet.h"

#include "platform/HTTPGetTransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace platform {

namespace {

// Why the request stopped a transfer itself.
enum class Stop { None, Deadline, TooLarge, RedirectRefused, TooManyRedirects };

using detail::urlError;

// The descriptions are string literals, so a Failure owns nothing and can be copied freely;
// finish() turns it into the Error, adding the URL.
struct Failure {
    qint64 code;
    const char* description;
};

Failure failureForStop(Stop stop)
{
    switch (stop) {
    case Stop::Deadline:
        return {URLErrorTimedOut, "The request timed out."};
    case Stop::TooLarge:
        return {URLErrorDataLengthExceedsMaximum, "resource exceeds maximum size"};
    case Stop::RedirectRefused:
        return {URLErrorRedirectToNonExistentLocation, "redirected to a URL of another scheme"};
    case Stop::TooManyRedirects:
        return {URLErrorHTTPTooManyRedirects, "too many HTTP redirects"};
    // finish() calls this only after a stop, so None needs no message of its own; it falls to the
    // unknown error below the switch.
    case Stop::None:
        break;
    }
    return {URLErrorUnknown, "unknown error"};
}

// The error a failed transfer reports; the transfer time-out of the request (inactivity)
// surfaces from the network layer as an operation cancelled that we did not cancel.
Failure failureForNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return {URLErrorTimedOut, "The request timed out."};
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return {URLErrorCannotConnectToHost, "Could not connect to the server."};
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {URLErrorNetworkConnectionLost, "The network connection was lost."};
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return {URLErrorCannotFindHost, "A server with the specified hostname could not be found."};
    case QNetworkReply::SslHandshakeFailedError:
        return {URLErrorSecureConnectionFailed,
                "An SSL error has occurred and a secure connection to the server cannot be made."};
    case QNetworkReply::ProtocolUnknownError:
        return {URLErrorUnsupportedURL, "unsupported URL"};
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
        return {URLErrorCannotParseResponse, "cannot parse response"};
    default:
        return {URLErrorUnknown, "unknown error"};
    }
}

// Errors that Qt raises for an HTTP status the server did send (content and server errors):
// such an answer is a response, not a failed transfer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // The ranges rely on the numeric order of Qt's enum. A 404 gives ContentNotFoundError, inside
    // the first range, and a 500 gives InternalServerError, which opens the second.
    // RemoteHostClosedError lies outside both, so a connection lost in mid-body counts as a
    // failure even though a status had arrived.
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Converts seconds for Qt's timers: 30.0 gives 30000. Zero, negative, infinite and NaN values give
// 1 ms, so an infinite limit means almost no time, not unlimited time. The cap of one day,
// 86400000 ms, keeps the product within an int.
int milliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 1;
    return int(std::min(seconds * 1000.0, 24.0 * 3600 * 1000));
}

// Runs one transfer; everything lives on the calling thread and ends with it.
class Transfer {
public:
    Transfer(const URL& url, const HTTPLimits& limits) : m_url(url), m_limits(limits) {}

    // Good for one call per object: m_stop is not reset, and m_reply is left dangling at the end.
    HTTPResult run()
    {
        QNetworkAccessManager manager;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [this] { stop(Stop::Deadline); });
        // Started once, before the first hop, and not restarted by fetch(). It can fire only while
        // fetch() runs its event loop, when m_reply is already set.
        deadline.start(milliseconds(m_limits.deadline));

        // Redirects are followed here, not by the network layer, so that each target's scheme
        // is checked and every hop counts against the one deadline.
        QUrl current(m_url.absoluteString(), QUrl::StrictMode);
        // `redirects` counts the hops already followed. With a maximum of 5, up to six requests
        // are sent, and a redirect in the sixth answer ends the loop.
        for (int redirects = 0;; ++redirects) {
            fetch(manager, current);
            const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
            if (m_stop != Stop::None || !target.isValid())
                break;
            const QUrl next = current.resolved(target.toUrl());
            // Any change of scheme is refused, http to https included. m_stop is set directly here
            // because the reply has finished, and stop() ignores a finished reply.
            if (next.scheme().compare(current.scheme(), Qt::CaseInsensitive) != 0)
                m_stop = Stop::RedirectRefused;
            else if (redirects == m_limits.maximumRedirects)
                m_stop = Stop::TooManyRedirects;
            if (m_stop != Stop::None)
                break;
            current = next;
        }
        // The result is taken from m_reply, so this must come before the delete.
        HTTPResult result = finish();
        delete m_reply;
        return result;
    }

private:
    // One request, run until its reply has finished; the reply stays in m_reply.
    void fetch(QNetworkAccessManager& manager, const QUrl& target)
    {
        QNetworkRequest request(target);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(milliseconds(m_limits.inactivityTimeout));
        // Drops the previous hop's reply (null on the first) and its body, so that a redirect
        // page's bytes do not precede the final answer.
        delete m_reply;
        m_body.clear();
        m_reply = manager.get(request);
        QEventLoop loop;
        // A declared length above the limit stops the transfer early; one equal to it is accepted.
        // Without a Content-Length, readBody() measures what arrives.
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > m_limits.maximumBodySize)
                stop(Stop::TooLarge);
        });
        QObject::connect(m_reply, &QNetworkReply::readyRead, [this] { readBody(); });
        QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A quit() sent before exec() is lost, so entering the loop with a finished reply would
        // wait forever: even the deadline could not end it, as stop() does nothing then.
        if (!m_reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Collects whatever is still buffered when the loop ends.
        readBody();
    }

    void stop(Stop why)
    {
        // The first reason wins. It is recorded before abort(), which emits finished() at once, so
        // that the handlers it triggers already see the stop.
        if (m_stop == Stop::None && !m_reply->isFinished()) {
            m_stop = why;
            m_reply->abort();
        }
    }

    void readBody()
    {
        // abort() closes the reply, which can then no longer be read.
        if (m_stop != Stop::None || !m_reply->isOpen())
            return;
        m_body += m_reply->readAll();
        if (m_body.size() > m_limits.maximumBodySize) {
            m_body.clear();
            stop(Stop::TooLarge);
        }
    }

    HTTPResult finish() const
    {
        HTTPResult result;
        // Tested first because an aborted reply reports OperationCanceledError, which would turn
        // every stop into a time-out.
        if (m_stop != Stop::None) {
            const Failure f = failureForStop(m_stop);
            result.error = urlError(f.code, QString::fromUtf8(f.description), m_url);
            return result;
        }
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && isStatusError(m_reply->error())) {
            result.responded = true;
            result.statusCode = status.toInt();
            const QByteArray type = m_reply->rawHeader("Content-Type");
            // An absent header leaves contentType null, distinct from one sent empty.
            if (!type.isNull())
                result.contentType = QString::fromLatin1(type);
            result.body = m_body;
            return result;
        }
        const Failure f = failureForNetworkError(m_reply->error());
        result.error = urlError(f.code, QString::fromUtf8(f.description), m_url);
        return result;
    }

    // Stays the URL first asked for, so errors name it even when a redirect target failed.
    const URL m_url;
    const HTTPLimits m_limits;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
    Stop m_stop = Stop::None;
};

// Builds a new Transfer for each call, so no state passes between requests.
HTTPResult networkHTTPGet(const URL& url, const HTTPLimits& limits)
{
    return Transfer(url, limits).run();
}

}  // namespace

void installNetworkHTTPGet()
{
    detail::setHTTPGetTransport(&networkHTTPGet);
}

}  // namespace platform
