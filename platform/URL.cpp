/*
 * Splits, checks, resolves and escapes URL texts. URLWithString validates a text and stores it,
 * and parse records where each part lies in the absolute text; the accessors cut their part out of
 * that text when asked. Resolution against a base works on separate Reference values, which are
 * composed into a new absolute text and parsed again. File URLs are percent-encoded first and then
 * take the same way through URLWithString.
 */
#include "platform/URL.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <optional>

namespace platform {

namespace {

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isAlpha(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Characters a URL text may hold as they are (RFC 3986 unreserved and reserved), plus '%'
// which must start an escape.
bool isURLCharacter(QChar c)
{
    if (isAlpha(c) || isDigit(c))
        return true;
    return QStringView(u"-._~:/?#[]@!$&'()*+,;=%").contains(c);
}

// Characters a path may hold unescaped in a file URL.
bool isPathCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // '%' is left out so that a literal one survives the round trip: the path "a%20b" becomes
    // "a%2520b" and decodes to "a%20b" again. '?' and '#' would end the path. Bytes of non-ASCII
    // characters match nothing here and are escaped.
    return std::string_view("-._~!$&'()*+,=:@/").find(c) != std::string_view::npos;
}

// The parts of a URL text, as spans of it.
struct Parts {
    qsizetype schemeEnd = -1;  // index of the ':' after the scheme; -1 without a scheme
    qsizetype authorityStart = -1, authorityEnd = -1;
    qsizetype pathStart = 0, pathEnd = 0;
    qsizetype queryStart = -1, queryEnd = -1;  // after '?'
    qsizetype fragmentStart = -1;              // after '#'
};

// Cuts from left to right, each part starting where the one before ended. It checks no characters
// and cannot fail: what fits no other part becomes the path.
Parts splitURL(const QString& s)
{
    Parts p;
    const qsizetype n = s.size();
    qsizetype i = 0;
    if (n > 0 && isAlpha(s[0])) {
        qsizetype j = 1;
        while (j < n && (isAlpha(s[j]) || isDigit(s[j]) || s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-') ||
                         s[j] == QLatin1Char('.')))
            ++j;
        // Letters count as a scheme only when the scan stops at a ':'. In "a/b:c" it stops at the
        // '/', so i stays 0 and the text is all path.
        if (j < n && s[j] == QLatin1Char(':')) {
            p.schemeEnd = j;
            i = j + 1;
        }
    }
    if (s.mid(i, 2) == QLatin1String("//")) {
        p.authorityStart = i + 2;
        qsizetype j = p.authorityStart;
        while (j < n && s[j] != QLatin1Char('/') && s[j] != QLatin1Char('?') && s[j] != QLatin1Char('#'))
            ++j;
        p.authorityEnd = j;
        i = j;
    }
    p.pathStart = i;
    while (i < n && s[i] != QLatin1Char('?') && s[i] != QLatin1Char('#'))
        ++i;
    p.pathEnd = i;
    if (i < n && s[i] == QLatin1Char('?')) {
        p.queryStart = ++i;
        while (i < n && s[i] != QLatin1Char('#'))
            ++i;
        p.queryEnd = i;
    }
    if (i < n && s[i] == QLatin1Char('#'))
        p.fragmentStart = i + 1;
    return p;
}

// One '#' is the limit because the fragment runs from the first one to the end of the text; '?'
// may repeat. A '%' needs two more characters, so "%4" at the end is refused before the index
// could run past it.
bool isValidURLText(const QString& s)
{
    bool seenHash = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!isURLCharacter(c))
            return false;
        if (c == QLatin1Char('%') && (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])))
            return false;
        if (c == QLatin1Char('#')) {
            if (seenHash)
                return false;
            seenHash = true;
        }
    }
    return true;
}

// RFC 3986, 5.2.4.
QString removeDotSegments(QString input)
{
    QString output;
    while (!input.isEmpty()) {
        if (input.startsWith(QLatin1String("../")))
            input.remove(0, 3);
        else if (input.startsWith(QLatin1String("./")))
            input.remove(0, 2);
        else if (input.startsWith(QLatin1String("/./")))
            input.remove(0, 2);
        else if (input == QLatin1String("/."))
            input = QStringLiteral("/");
        else if (input.startsWith(QLatin1String("/../")) || input == QLatin1String("/..")) {
            // Keeps a leading '/' for the next segment: "/../d" becomes "/d", and a final "/.."
            // becomes "/".
            input = QLatin1Char('/') + input.mid(input.size() == 3 ? 3 : 4);
            // With no segment left to remove, lastIndexOf gives -1 and the output is simply
            // emptied, so ".." cannot climb above the root.
            output.truncate(qMax<qsizetype>(0, output.lastIndexOf(QLatin1Char('/'))));
        } else if (input == QLatin1String(".") || input == QLatin1String(".."))
            input.clear();
        else {
            // The search starts at 1 to pass over the segment's own leading '/'.
            const qsizetype next = input.indexOf(QLatin1Char('/'), 1);
            const qsizetype end = next < 0 ? input.size() : next;
            output += input.left(end);
            input.remove(0, end);
        }
    }
    return output;
}

struct Reference {
    std::optional<QString> scheme, authority, query, fragment;
    QString path;
};

Reference toReference(const QString& s)
{
    const Parts p = splitURL(s);
    Reference r;
    if (p.schemeEnd >= 0)
        r.scheme = s.left(p.schemeEnd);
    if (p.authorityStart >= 0)
        r.authority = s.mid(p.authorityStart, p.authorityEnd - p.authorityStart);
    r.path = s.mid(p.pathStart, p.pathEnd - p.pathStart);
    if (p.queryStart >= 0)
        r.query = s.mid(p.queryStart, p.queryEnd - p.queryStart);
    if (p.fragmentStart >= 0)
        r.fragment = s.mid(p.fragmentStart);
    return r;
}

QString compose(const Reference& r)
{
    QString s;
    if (r.scheme)
        s += *r.scheme + QLatin1Char(':');
    if (r.authority)
        s += QLatin1String("//") + *r.authority;
    s += r.path;
    if (r.query)
        s += QLatin1Char('?') + *r.query;
    if (r.fragment)
        s += QLatin1Char('#') + *r.fragment;
    return s;
}

// RFC 3986, 5.2.2 (strict: a reference with a scheme is never read as relative).
QString resolveReference(const QString& relative, const QString& base)
{
    const Reference r = toReference(relative);
    const Reference b = toReference(base);
    Reference t;
    if (r.scheme) {
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        if (r.authority) {
            t.authority = r.authority;
            t.path = removeDotSegments(r.path);
            t.query = r.query;
        } else {
            if (r.path.isEmpty()) {
                t.path = b.path;
                // A reference without a path, such as "#top", stays on the base's document and
                // keeps its query unless it brings its own.
                t.query = r.query ? r.query : b.query;
            } else {
                if (r.path.startsWith(QLatin1Char('/'))) {
                    t.path = removeDotSegments(r.path);
                } else {
                    QString merged;
                    if (b.authority && b.path.isEmpty())
                        merged = QLatin1Char('/') + r.path;
                    else
                        merged = b.path.left(b.path.lastIndexOf(QLatin1Char('/')) + 1) + r.path;
                    t.path = removeDotSegments(merged);
                }
                t.query = r.query;
            }
            t.authority = b.authority;
        }
        t.scheme = b.scheme;
    }
    // The fragment comes from the reference alone; the base's is dropped even when the reference
    // is empty.
    t.fragment = r.fragment;
    return compose(t);
}

}  // namespace

URL URL::URLWithString(const QString& text)
{
    URL url;
    // A null QString gives a null URL, whereas an empty one that is not null passes the check and
    // gives a valid URL.
    if (text.isNull() || !isValidURLText(text))
        return url;
    url.m_valid = true;
    url.m_relative = text;
    url.m_absolute = text;
    url.parse();
    return url;
}

URL URL::URLWithStringRelativeToURL(const QString& text, const URL& base)
{
    URL url = URLWithString(text);
    if (url.isNull() || base.isNull())
        return url;
    // The base's absolute text is used, so a base that was itself resolved works too. m_relative
    // keeps the text as given, and the spans must be parsed anew for the changed m_absolute.
    url.m_absolute = resolveReference(text, base.absoluteString());
    url.parse();
    return url;
}

URL URL::fileURLWithPath(const QString& path)
{
    if (path.isEmpty())
        return URL();
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    // Looks at the file system to decide on the trailing '/'; the other function takes the
    // caller's word for it.
    return fileURLWithPathIsDirectory(absolute, QFileInfo(absolute).isDir());
}

URL URL::fileURLWithPathIsDirectory(const QString& path, bool isDirectory)
{
    if (path.isEmpty())
        return URL();
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    if (isDirectory && !absolute.endsWith(QLatin1Char('/')))
        absolute += QLatin1Char('/');
    return URLWithString(QLatin1String("file://") + percentEncodePath(absolute));
}

URL URL::absoluteURL() const
{
    return isNull() ? URL() : URLWithString(m_absolute);
}

// The spans are offsets into m_absolute, so this must run after each change of that text;
// otherwise the accessors would cut at old positions.
void URL::parse()
{
    const Parts p = splitURL(m_absolute);
    m_scheme = p.schemeEnd >= 0 ? Span{0, p.schemeEnd} : Span{};
    m_authority = p.authorityStart >= 0 ? Span{p.authorityStart, p.authorityEnd - p.authorityStart} : Span{};
    m_path = Span{p.pathStart, p.pathEnd - p.pathStart};
    m_query = p.queryStart >= 0 ? Span{p.queryStart, p.queryEnd - p.queryStart} : Span{};
    m_fragment = p.fragmentStart >= 0 ? Span{p.fragmentStart, m_absolute.size() - p.fragmentStart} : Span{};
}

QString URL::resourceSpecifier() const
{
    // The scheme starts at 0, so its length plus one skips the ':' as well.
    return m_scheme.start < 0 ? m_absolute : m_absolute.mid(m_scheme.length + 1);
}

QString URL::user() const
{
    const QString a = authority();
    // The last '@' ends the user information and the first ':' before it splits name from
    // password: "ann:p:w@h" gives "ann" and "p:w". The split comes before the decoding, so an
    // escaped "%3A" in a name does not divide it.
    const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return QString();
    const QString info = a.left(at);
    const qsizetype colon = info.indexOf(QLatin1Char(':'));
    return percentDecode(colon < 0 ? info : info.left(colon));
}

QString URL::password() const
{
    const QString a = authority();
    const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
    const qsizetype colon = at < 0 ? -1 : a.left(at).indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : percentDecode(a.mid(colon + 1, at - colon - 1));
}

namespace {

// The host and port text of an authority ("user@host:port").
std::pair<QString, QString> hostAndPort(const QString& authority)
{
    const QString hostPort = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // An IPv6 address holds colons itself, so the port is looked for after the ']': "[::1]:8080"
    // gives "::1" and "8080".
    if (hostPort.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
        if (close < 0)
            return {hostPort.mid(1), QString()};
        const QString rest = hostPort.mid(close + 1);
        return {hostPort.mid(1, close - 1), rest.startsWith(QLatin1Char(':')) ? rest.mid(1) : QString()};
    }
    const qsizetype colon = hostPort.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {hostPort, QString()};
    return {hostPort.left(colon), hostPort.mid(colon + 1)};
}

}  // namespace

QString URL::host() const { return hostAndPort(authority()).first; }

int URL::port() const
{
    const QString text = hostAndPort(authority()).second;
    bool ok = false;
    const int value = text.toInt(&ok);
    // An empty port text, as in "host:", fails the conversion and gives -1 like a missing one; a
    // negative number does so too.
    return ok && value >= 0 ? value : -1;
}

QString URL::path() const
{
    if (isNull())
        return QString();
    QString p = percentDecode(percentEncodedPath());
    if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString URL::lastPathComponent() const
{
    const QString p = path();
    // path() has already dropped a final '/', so "/a/b/" gives "b". The root needs its own case,
    // as the cut below would leave it empty.
    if (p == QLatin1String("/"))
        return p;
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

bool URL::isFileURL() const
{
    return scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

URL URL::strippedOfCredentials() const
{
    if (isNull())
        return URL();
    URL url = URLWithString(stringByStrippingCredentials(m_relative));
    // A relative text may carry no credentials while its absolute form has them from the base, so
    // both are stripped. The new parse is needed because the removal shifts the parts behind it.
    if (m_relative != m_absolute) {
        url.m_absolute = stringByStrippingCredentials(m_absolute);
        url.parse();
    }
    return url;
}

QString URL::displayString() const { return stringByStrippingCredentials(m_absolute); }

QString URL::percentDecode(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    // Bytes are collected first and decoded together, since one character may span several
    // escapes: "%C3%A9" is the two bytes of a single "é".
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
            continue;
        }
        if (i + 2 >= utf8.size() || !isHex(QLatin1Char(utf8[i + 1])) || !isHex(QLatin1Char(utf8[i + 2])))
            return QString();
        bytes += char(utf8.mid(i + 1, 2).toInt(nullptr, 16));
        // Passes the two hex digits; the loop's own step passes the '%'.
        i += 2;
    }
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : QString();
}

QString URL::percentEncodePath(const QString& path)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : path.toUtf8()) {
        if (isPathCharacter(c)) {
            out += QLatin1Char(c);
        } else {
            // Unsigned, because a negative char would give a negative index into hex. The byte
            // 0xC3 gives hex[12] and hex[3], thus "%C3".
            const auto b = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString URL::stringByStrippingCredentials(const QString& text)
{
    const Parts p = splitURL(text);
    if (p.authorityStart < 0)
        return text;
    const qsizetype at = text.mid(p.authorityStart, p.authorityEnd - p.authorityStart).lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return text;
    return text.left(p.authorityStart) + text.mid(p.authorityStart + at + 1);
}

// Agrees with ==, which needs equal absolute strings. A null URL and an empty valid one share a
// hash, and == tells them apart.
size_t qHash(const URL& url, size_t seed) { return ::qHash(url.absoluteString(), seed); }

}  // namespace platform
