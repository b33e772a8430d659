/*
 * Most results here are assembled as text and then parsed into a new URL. The small path helpers
 * work on plain strings and know nothing of escapes, so each caller decides whether to split
 * before or after decoding. Folder and resource URLs built as text pass through escapedURLString,
 * which leaves present escapes alone, so parts encoded earlier are not encoded twice. The two
 * resource translations are counterparts and share resourceFolder.
 */
#include "QVServices/NSURLExtensions.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "platform/Paths.h"

#include <QDir>

using platform::URL;

namespace {

// Both digits are tested before toInt converts them, because toInt alone would also accept a sign,
// as in "%+5".
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes that the escape step writes as "%XX": controls, blank, non-ASCII and the
// characters that may not stand in a URL. Characters with a meaning in URLs are not among
// them, so an escape of one of those must survive the unescape step.
bool needsEscape(unsigned char b)
{
    if (b <= 0x20 || b >= 0x7F)
        return true;
    // '%' is in the set, so "%25" is decoded to '%' and then written as "%25" again.
    return std::string_view("\"%<>\\^`{|}").find(char(b)) != std::string_view::npos;
}

// "/a/b.xsd" -> "/a", "/b.xsd" -> "/", "b.xsd" -> "", as the platform's string operation.
QString deletingLastPathComponent(QString path)
{
    // Trailing slashes go first, so "/a/b/" gives "/a" and not "/a/b"; the size test keeps a lone
    // "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    // Without any slash lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString trimmedOfSlashes(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char('/'))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char('/'))
        --end;
    return text.mid(start, end - start);
}

// The file URL of a path written as URL text (escapes removed where they decode).
URL fileURLOfPathText(const QString& text)
{
    QString path = URL::percentDecode(text);
    // Text that does not decode is taken literally as the path.
    if (path.isNull())
        path = text;
    return URL::fileURLWithPath(path).absoluteURL();
}

// cleanPath drops a trailing "/" and folds "..", which the prefix comparison in
// translateToQuorvelResourceURL relies on.
QString resourceFolder() { return QDir::cleanPath(platform::Paths::resourcesFolder()); }

}  // namespace

URL NSURLExtensions::absoluteURLForURLRelativeToURL(const URL& url, const URL& base)
{
    if (url.isNull())
        return URL();
    if (!url.scheme().isEmpty())
        return url.absoluteURL();
    if (!base.isNull() && !base.scheme().isEmpty())
        return URL::URLWithStringRelativeToURL(url.relativeString(), base).absoluteURL();
    if (url.relativeString().startsWith(QLatin1Char('/')))
        return fileURLOfPathText(url.absoluteString());
    // The whole base counts as a folder: base "schemas/main" and "b.xsd" give
    // "schemas/main/b.xsd", with "main" kept.
    if (!base.isNull())
        return fileURLOfPathText(base.relativeString() + QLatin1Char('/') + url.relativeString());
    return fileURLOfPathText(url.relativeString());
}

// Works in two passes, decoding and then escaping. "a b%20%23" becomes the bytes "a b %23" with
// the last three marked as kept, and then "a%20b%20%23".
QString NSURLExtensions::escapedURLString(const QString& text)
{
    // Unescape: decode only escapes of bytes the escape step writes again; keep the others
    // as they stand (marked, so that their '%' is not escaped in turn).
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    std::vector<bool> kept;  // per byte of `bytes`: part of an escape kept as written
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
            kept.push_back(false);
            continue;
        }
        // A '%' without two hex digits after it, as in "100%", makes the whole text come back
        // untouched.
        if (i + 2 >= utf8.size() || !isHexDigit(utf8[i + 1]) || !isHexDigit(utf8[i + 2]))
            return text;
        const auto value = static_cast<unsigned char>(utf8.mid(i + 1, 2).toInt(nullptr, 16));
        if (needsEscape(value)) {
            bytes += char(value);
            kept.push_back(false);
        } else {
            bytes += utf8.mid(i, 3);
            kept.insert(kept.end(), 3, true);
        }
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    // Decoded bytes can form invalid UTF-8, as "%FF" does.
    if (!bytes.isValidUtf8())
        return text;

    static const char hex[] = "0123456789ABCDEF";
    QString escaped;
    escaped.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!kept[size_t(i)] && needsEscape(b)) {
            escaped += QLatin1Char('%');
            escaped += QLatin1Char(hex[b >> 4]);
            escaped += QLatin1Char(hex[b & 0xF]);
        } else {
            // Bytes of 0x7F and above were escaped in the other branch, so this one is ASCII and
            // converts exactly.
            escaped += QLatin1Char(char(b));
        }
    }
    return escaped;
}

URL NSURLExtensions::URLWithStringRequiringPercentEscaping(const QString& text)
{
    if (text.isNull())
        return URL();
    const URL url = URL::URLWithString(escapedURLString(text));
    // Credentials are stripped before the text reaches the log.
    if (url.isNull())
        quorvel_log_operation(QVLogLevelInformation, quorvel_operation_name(__PRETTY_FUNCTION__), __LINE__, nullptr,
                              platform::format("returning nil, due to nil escaped URL string for URLString \"%@\"",
                                               URL::stringByStrippingCredentials(text)));
    return url;
}

bool NSURLExtensions::isEquivalentTo(const URL& url, const URL& other)
{
    // Without the null test, two file URLs whose paths are both null would count as equal.
    if (url.isFileURL() && other.isFileURL() && !url.path().isNull())
        return url.path() == other.path();
    return url == other;
}

// The name is compared with the query text as it stands; only the value is decoded. In "a=1&a=2"
// the "&a=" form is found first, so the answer is "2".
QString NSURLExtensions::valueForParameterWithName(const URL& url, const QString& name)
{
    const QString query = url.query();
    if (query.isEmpty())
        return QString();
    qsizetype occurrence = query.indexOf(QLatin1Char('&') + name + QLatin1Char('='));
    // The 2 covers '&' and '='. For "b" in "a=1&b=2" the occurrence is 3 and the value starts at
    // 6.
    qsizetype valueStart = occurrence + name.size() + 2;
    if (occurrence < 0) {
        occurrence = query.indexOf(name + QLatin1Char('='));
        // Only a match at the very start counts, so "b" is not found in "xb=2".
        if (occurrence != 0)
            return QString();
        valueStart = name.size() + 1;
    }
    qsizetype valueEnd = query.indexOf(QLatin1Char('&'), occurrence + 1);
    // With no later '&' the search gives -1 and the value runs to the end of the query.
    if (valueEnd < valueStart)
        valueEnd = valueEnd < 0 ? query.size() : valueStart;
    return URL::percentDecode(query.mid(valueStart, valueEnd - valueStart));
}

QString NSURLExtensions::lastPathComponentQV(const URL& url)
{
    // Splitting comes before decoding, so an escaped slash does not divide a component: "a%2Fb"
    // yields "a/b".
    const QString component = lastComponent(url.absoluteString());
    const QString decoded = URL::percentDecode(component);
    return decoded.isNull() ? component : decoded;
}

URL NSURLExtensions::URLByDeletingLastPathComponentQV(const URL& url)
{
    if (url.isNull())
        return URL();
    QString folder;
    if (url.scheme().isEmpty()) {
        folder = deletingLastPathComponent(url.absoluteString());
    } else {
        // Built from the escaped path, so that an escaped '#' or '?' in a folder name stays
        // escaped; the authority keeps its port (a folder on another port is another folder).
        QString path = deletingLastPathComponent(url.percentEncodedPath());
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        folder = url.scheme() + QLatin1String("://") + url.authority() + path;
    }
    return URL::URLWithString(escapedURLString(folder));
}

bool NSURLExtensions::isNodeURL(const URL& url) { return url.scheme() == QLatin1String("element"); }

QString NSURLExtensions::attributeName(const URL& url)
{
    if (!isNodeURL(url))
        return QString();
    // The leading slash is not part of the name: path "/title" gives "title".
    return trimmedOfSlashes(url.path().isNull() ? url.percentEncodedPath() : url.path());
}

QString NSURLExtensions::elementName(const URL& url)
{
    if (!isNodeURL(url))
        return QString();
    const QString specifier = trimmedOfSlashes(url.resourceSpecifier());
    const QString path = url.path();
    if (path.isEmpty())
        return specifier;
    // The element name ends where the path begins: in "book/title" the path "/title" is found at
    // 4, leaving "book".
    const qsizetype at = specifier.indexOf(path);
    if (at >= 0)
        return specifier.left(at);
    // This report is presented on the main thread and waited for, so the call can block before it
    // answers.
    QVReportInternalError("could not extract element name from URL %@", url);
    return specifier.section(QLatin1Char('/'), 0, 0);
}

// The attribute part decides, so no link is both an element and an attribute link.
bool NSURLExtensions::isElementURL(const URL& url) { return isNodeURL(url) && attributeName(url).isEmpty(); }

bool NSURLExtensions::isAttributeURL(const URL& url)
{
    return isNodeURL(url) && !attributeName(url).isEmpty() && !elementName(url).isEmpty();
}

URL NSURLExtensions::translateFromQuorvelResourceURL(const URL& url)
{
    if (url.scheme().toUpper() != QLatin1String("QUORVEL") || url.host().toUpper() != QLatin1String("RESOURCE"))
        return url;
    const QString folder = resourceFolder();
    const QString path = url.percentEncodedPath();
    // Adds a slash only when neither side brings one: "/opt/q" and "/x/a.dtd" join as they are.
    const QString separator =
        folder.endsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return URLWithStringRequiringPercentEscaping(QLatin1String("file://") + URL::percentEncodePath(folder) +
                                                 separator + path);
}

URL NSURLExtensions::translateToQuorvelResourceURL(const URL& url)
{
    const QString folder = resourceFolder();
    auto below = [&folder](const QString& path) {
        // The added "/" keeps a sibling such as "/opt/q2" from matching the folder "/opt/q".
        return !path.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
    };
    QString path;
    const QString host = url.host().toUpper();
    if (url.isFileURL() && (host.isEmpty() || host == QLatin1String("LOCALHOST")) && !url.path().isNull())
        path = QDir::cleanPath(url.path());
    // A URL without a scheme is tried as a plain path. Cleaning folds "..", so "/opt/q/../x" is
    // not taken as below "/opt/q".
    if (!below(path) && url.scheme().isEmpty()) {
        const QString decoded = URL::percentDecode(url.absoluteString());
        path = QDir::cleanPath(decoded.isNull() ? url.absoluteString() : decoded);
    }
    if (!below(path))
        return url;
    // With folder "/opt/q", "/opt/q/x/a.dtd" leaves "/x/a.dtd"; the folder itself leaves an empty
    // text, which becomes "/".
    QString relative = path.mid(folder.size());
    if (!relative.startsWith(QLatin1Char('/')))
        relative.prepend(QLatin1Char('/'));
    // A folder keeps its trailing "/": a rewrite prefix without it would join names wrongly.
    const bool folderURL = url.scheme().isEmpty() ? url.absoluteString().endsWith(QLatin1Char('/')) : url.hasDirectoryPath();
    if (folderURL && !relative.endsWith(QLatin1Char('/')))
        relative += QLatin1Char('/');
    // The path was decoded for the comparison, so it must be encoded again before it goes into a
    // URL.
    return URLWithStringRequiringPercentEscaping(QLatin1String("quorvel://resource") + URL::percentEncodePath(relative));
}
