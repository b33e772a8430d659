// The transport behind synchronousHTTPGet: the network layer installs it
// (installNetworkHTTPGet, SynchronousHTTPGet.cpp), so that the callers of synchronousHTTPGet
// (HTTPGetTransport.cpp) link no network library.
#pragma once

#include "platform/SynchronousHTTPGet.h"

namespace platform::detail {

// Called with an http or https URL that QUrl reads strictly.
using HTTPGetTransport = HTTPResult (*)(const URL& url, const HTTPLimits& limits);
void setHTTPGetTransport(HTTPGetTransport transport);

// An URLErrorDomain error for `url` (credentials removed).
Error urlError(qint64 code, const QString& description, const URL& url);

}  // namespace platform::detail
