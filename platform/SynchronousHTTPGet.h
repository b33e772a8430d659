// One HTTP or HTTPS GET made synchronously, the stand-in for the platform's synchronous URL
// request. Locally cached responses are never used, TLS certificates are always verified, and
// the transfer is bounded four ways: an inactivity time-out, an overall deadline, a largest
// body, and a number of redirects, none of which may change the scheme.
//
// Threads: call it on a thread that runs nothing else (it spins a local event loop, which
// would also dispatch any other work queued for the calling thread). A Qt application object
// must exist.
#pragma once

#include "platform/Error.h"
#include "platform/URL.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Codes of URLErrorDomain that the request reports.
enum URLErrorCode : qint64 {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorRedirectToNonExistentLocation = -1010,
    URLErrorBadServerResponse = -1011,
    URLErrorUserAuthenticationRequired = -1013,
    URLErrorCannotDecodeContentData = -1016,
    URLErrorCannotParseResponse = -1017,
    URLErrorNoPermissionsToReadFile = -1102,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorServerCertificateUntrusted = -1202,
};

struct HTTPLimits {
    double inactivityTimeout = 30.0;  // seconds without a byte received
    double deadline = 120.0;          // seconds for the whole transfer, redirects included
    qint64 maximumBodySize = 26214400;
    int maximumRedirects = 5;
};

struct HTTPResult {
    // The server answered with a status line (any status, 404 included): `statusCode`,
    // `contentType` and the whole `body` are set, and `error` is null.
    bool responded = false;
    int statusCode = 0;
    QString contentType;  // the Content-Type header as sent; null when absent
    QByteArray body;
    // Set when the transfer failed (no answer, a broken or cut-off answer, a limit reached):
    // URLErrorDomain, a URLErrorCode, the localized description and the URL (credentials
    // removed) under URLErrorKey.
    Error error;
};

// `url` must be an http or https URL; any other gives URLErrorUnsupportedURL, as does a
// process whose entry point did not call installNetworkHTTPGet.
HTTPResult synchronousHTTPGet(const URL& url, const HTTPLimits& limits);

// Makes synchronousHTTPGet reach the web through Qt Network (NetworkHTTPGet.cpp, the one file
// that links it). The entry points of programs that follow http URLs call it once, before
// any request; a program that only reads files then loads no network library.
void installNetworkHTTPGet();

// A standard reason phrase for an HTTP status code ("Not Found"), else the phrase of its class.
QString localizedStringForHTTPStatusCode(int statusCode);

// The charset parameter of a Content-Type value, quotes removed; null when it has none.
QString charsetOfContentType(const QString& contentType);

}  // namespace platform
