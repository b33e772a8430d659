// Operations the services library adds to URLs: making a reference absolute, escaping,
// comparing file URLs by path, the folder and last component of a URL, one query parameter,
// node links of the "element" scheme, and the translation between files in the application's
// resource folder and resource URLs ("quorvel://resource/<path below the folder>").
//
// Every operation is a pure function of its arguments and the resource folder
// (platform::Paths::resourcesFolder), safe on any thread. Escaping uses UTF-8.
#pragma once

#include "platform/URL.h"

#include <QString>

class NSURLExtensions {
public:
    // Null for a null `url`; else `url` made absolute: by its own scheme, against a `base`
    // with a scheme, or as a file path (against the folder text of a `base` without a scheme,
    // else against the current folder). Escapes in a path-like reference are removed before
    // it is taken as a file path, so "a%20b.dtd" names the file "a b.dtd".
    static platform::URL absoluteURLForURLRelativeToURL(const platform::URL& url, const platform::URL& base);
    // The URL of escapedURLString(text); null (and one log line) when even that is no URL.
    static platform::URL URLWithStringRequiringPercentEscaping(const QString& text);
    // `text` with every character escaped that a URL cannot carry; escapes already present are
    // kept, so escaping twice changes nothing. An escape of a character that has a meaning
    // in URLs ("%23" '#', "%3F" '?', "%25" '%', "%2F" '/') stays an escape. `text` comes back
    // unchanged when it holds a malformed escape or escapes that are not UTF-8.
    static QString escapedURLString(const QString& text);

    // Two file URLs of the same path (host "localhost" or none), else equal URLs.
    static bool isEquivalentTo(const platform::URL& url, const platform::URL& other);
    // The value of the first "&name=" in the query (else of "name=" at its start), escapes
    // removed; null when there is none.
    static QString valueForParameterWithName(const platform::URL& url, const QString& name);
    // The last path component of the absolute string, escapes removed.
    static QString lastPathComponentQV(const platform::URL& url);
    // The URL of the folder of `url`, ending in "/" (scheme, authority and folder path; query
    // and fragment dropped). Without a scheme, the absolute string less its last component.
    static platform::URL URLByDeletingLastPathComponentQV(const platform::URL& url);

    // Node links: "element://<element name>[/<attribute name>]".
    static bool isNodeURL(const platform::URL& url);
    static bool isElementURL(const platform::URL& url);
    static bool isAttributeURL(const platform::URL& url);
    // Null unless a node link; empty when the link has no attribute part.
    static QString attributeName(const platform::URL& url);
    // Null unless a node link. A link whose element part cannot be told from its path is
    // reported as an internal error; the text before its first "/" is answered then.
    static QString elementName(const platform::URL& url);

    // A resource URL (scheme "quorvel", host "resource", any case) as the file URL in the
    // resource folder; any other URL unchanged.
    static platform::URL translateFromQuorvelResourceURL(const platform::URL& url);
    // A file URL of the resource folder or of a file below it as a resource URL; any other URL
    // unchanged. The folder must match whole path components, case-sensitively (file systems
    // here tell case apart). A folder URL keeps its trailing "/".
    static platform::URL translateToQuorvelResourceURL(const platform::URL& url);
};
