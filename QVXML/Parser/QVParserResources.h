// How the parsers turn a reference written in a text (a system identifier, an include
// location) into the URL they ask the resource cache for.
//
// A relative reference is resolved against the folder of the document that names it; a text
// without a URL (an untitled document) resolves relative references against nothing, never
// against the process's working folder. The cache itself follows only file, http, https and
// quorvel URLs, and refuses a file that a document from the web names (see QVSURLCache).
//
// Pure functions, safe on any thread.
#pragma once

#include "platform/URL.h"

#include <QString>

class QVParserResources {
public:
    // Whether `reference` depends on a base: it has no scheme and is not an absolute path.
    static bool isRelativeReference(const QString& reference);
    // `reference` (percent-escaped as needed) made absolute against the folder of `baseURL`;
    // null when it makes no URL, or when it is relative and `baseURL` is null or empty.
    static platform::URL absoluteURL(const QString& reference, const platform::URL& baseURL);
};
