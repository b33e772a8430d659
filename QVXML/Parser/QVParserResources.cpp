/*
 * Classifies written references and resolves them, percent-escaping first and giving a null URL
 * for whatever cannot be made absolute.
 */
#include "QVXML/Parser/QVParserResources.h"

#include "QVServices/NSURLExtensions.h"

bool QVParserResources::isRelativeReference(const QString& reference)
{
    // Decided on the text alone, so "//host/a.dtd" also counts as not relative.
    if (reference.startsWith(QLatin1Char('/')))
        return false;
    const platform::URL url = NSURLExtensions::URLWithStringRequiringPercentEscaping(reference);
    return url.isNull() || url.scheme().isEmpty();
}

platform::URL QVParserResources::absoluteURL(const QString& reference, const platform::URL& baseURL)
{
    const platform::URL url = NSURLExtensions::URLWithStringRequiringPercentEscaping(reference);
    if (url.isNull())
        return platform::URL();
    const bool hasBase = !baseURL.isNull() && !baseURL.absoluteString().isEmpty();
    // With no base, "a.dtd" ends here, while "/a.dtd" or a reference with a scheme goes on with a
    // null folder.
    if (!hasBase && isRelativeReference(reference))
        return platform::URL();
    const platform::URL folder = hasBase ? NSURLExtensions::URLByDeletingLastPathComponentQV(baseURL) : platform::URL();
    const platform::URL absolute = NSURLExtensions::absoluteURLForURLRelativeToURL(url, folder);
    return absolute.isNull() || absolute.absoluteString().isEmpty() ? platform::URL() : absolute;
}
