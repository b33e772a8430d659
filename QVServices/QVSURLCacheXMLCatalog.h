// The resource cache's catalog: maps external identifiers and URIs to the URLs to load.
//
// Thread contract: called from any thread (markup and loading threads included) while the
// main thread may change the catalog; implementations serialise what they share.
#pragma once

#include "platform/URL.h"

#include <QString>

class QVSURLCacheXMLCatalog {
public:
    virtual ~QVSURLCacheXMLCatalog() = default;

    // The URL that the public and system identifiers (either may be null) map to; unmapped,
    // the URL of the system identifier itself (null without one or when it is no URL).
    virtual platform::URL URLForPublicIDSystemID(const QString& publicID, const QString& systemID) const = 0;
    // The URL that `URI` maps to; unmapped, the URL of `URI` itself.
    virtual platform::URL URLForURI(const QString& URI) const = 0;
};
