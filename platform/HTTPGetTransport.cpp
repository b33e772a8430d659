// What every caller of synchronousHTTPGet links: the checks before a transfer, the installed
// transport, and the texts of HTTP answers. The transport over Qt Network is in
// SynchronousHTTPGet.cpp.
#include "platform/HTTPGetTransport.h"

#include <QHash>
#include <QUrl>

#include <atomic>

namespace platform {

namespace detail {

namespace {
// Null until a transport is installed; atomic because one thread may start a transfer while
// another installs the transport.
std::atomic<HTTPGetTransport> s_transport{nullptr};
}  // namespace

Error urlError(qint64 code, const QString& description, const URL& url)
{
    return Error(URLErrorDomain, code,
                 {{LocalizedDescriptionKey, description}, {URLErrorKey, url.displayString()}});
}

void setHTTPGetTransport(HTTPGetTransport transport)
{
    // The release store pairs with the acquire load in synchronousHTTPGet: a thread that sees the
    // pointer also sees what the installer wrote before it.
    s_transport.store(transport, std::memory_order_release);
}

}  // namespace detail

// Checks the scheme, then the syntax, then whether a transport is installed. The first check that
// fails sets the result's error and nothing is transferred, so a malformed address is reported as
// such even where there is no transport.
HTTPResult synchronousHTTPGet(const URL& url, const HTTPLimits& limits)
{
    // Lower case first, so that "HTTPS" passes the comparison too.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        HTTPResult result;
        result.error = detail::urlError(URLErrorUnsupportedURL, QStringLiteral("unsupported URL"), url);
        return result;
    }
    // QUrl's default tolerant mode repairs some mistakes, such as a bare space in the path, and
    // would let them through to a transport that is promised a strictly valid URL.
    if (!QUrl(url.absoluteString(), QUrl::StrictMode).isValid()) {
        HTTPResult result;
        result.error = detail::urlError(URLErrorBadURL, QStringLiteral("bad URL"), url);
        return result;
    }
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // replaces it in between.
    if (const detail::HTTPGetTransport transport = detail::s_transport.load(std::memory_order_acquire))
        return transport(url, limits);
    // The code is the same as for a foreign scheme; only the description tells the two apart.
    HTTPResult result;
    result.error = detail::urlError(URLErrorUnsupportedURL, QStringLiteral("no network access in this process"), url);
    return result;
}

// The exact code is tried first, then its hundreds: 404 gives "Not Found", 418 has no entry and
// gives "Client Error" (418 / 100 is 4), and 600 gives "Unknown Status".
QString localizedStringForHTTPStatusCode(int statusCode)
{
    static const QHash<int, const char*> phrases = {
        {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
        {203, "Non-Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"},
        {206, "Partial Content"}, {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"},
        {303, "See Other"}, {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"},
        {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"},
        {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
        {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Content Too Large"},
        {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"}, {421, "Misdirected Request"}, {422, "Unprocessable Content"},
        {426, "Upgrade Required"}, {428, "Precondition Required"}, {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
        {511, "Network Authentication Required"},
    };
    // value() returns a null pointer for a code without an entry, which leads on to the switch.
    if (const char* phrase = phrases.value(statusCode))
        return QString::fromLatin1(phrase);
    switch (statusCode / 100) {
    case 1:
        return QStringLiteral("Informational");
    case 2:
        return QStringLiteral("Success");
    case 3:
        return QStringLiteral("Redirection");
    case 4:
        return QStringLiteral("Client Error");
    case 5:
        return QStringLiteral("Server Error");
    default:
        return QStringLiteral("Unknown Status");
    }
}

// Returns the value of the first charset parameter with its case kept, or a null string if there
// is none: text/html; Charset="UTF-8" gives UTF-8.
QString charsetOfContentType(const QString& contentType)
{
    const QStringList parameters = contentType.split(QLatin1Char(';'));
    // Piece 0 is the media type, so parameters start at 1.
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QString parameter = parameters[i].trimmed();
        const qsizetype equals = parameter.indexOf(QLatin1Char('='));
        // compare() returns 0 for equal names, so a non-zero result skips the parameter.
        if (equals < 0 || parameter.left(equals).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive))
            continue;
        QString value = parameter.mid(equals + 1).trimmed();
        // A lone quote both starts and ends the value; the length test keeps it from being
        // stripped with a length of -1.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

}  // namespace platform
