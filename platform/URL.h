// A URL as the platform keeps it: the exact text it was made from, and the parts of that
// text. Nothing is case-folded or re-encoded, so node links such as
// "element://xs:element/name" and mixed-case hosts survive, and the absolute string (the key
// of caches and the stored form of preferences) is always the text the URL was made from, or
// the text of its resolution against a base.
//
// A null URL (default-constructed, or made from text that is not a URL) stands for "no URL".
// Values are immutable and safe to share between threads.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace platform {

class URL {
public:
    URL() = default;

    // The URL of `text`; null when the text holds a character that a URL cannot carry as it is
    // (blank, control, non-ASCII, one of "\"<>\\^`{|}"), a '%' not followed by two hex digits,
    // or a second '#'. An empty text gives an empty, non-null URL.
    static URL URLWithString(const QString& text);
    // `text` resolved against `base` (RFC 3986); with a null base, as URLWithString.
    static URL URLWithStringRelativeToURL(const QString& text, const URL& base);
    // The file URL ("file:///...") of `path`. A relative path is taken against the current
    // folder. Every character outside a path's safe set ('#', '?', '%', ';', blanks, non-ASCII
    // ...) is percent-escaped in UTF-8, so path() gives `path` back. A trailing "/" is added
    // when the path names an existing folder. An empty path gives a null URL.
    static URL fileURLWithPath(const QString& path);
    static URL fileURLWithPathIsDirectory(const QString& path, bool isDirectory);

    bool isNull() const { return !m_valid; }

    // The resolved text (the text itself when the URL was made without a base).
    QString absoluteString() const { return m_absolute; }
    // The text the URL was made from.
    QString relativeString() const { return m_relative; }
    // This URL without its base.
    URL absoluteURL() const;

    // Parts of the absolute form, as written (percent escapes kept) unless said otherwise.
    // The scheme keeps its case; empty when there is none.
    QString scheme() const { return part(m_scheme); }
    // Everything after "scheme:" (the whole text when there is no scheme).
    QString resourceSpecifier() const;
    // User name and password, escapes removed; null when absent.
    QString user() const;
    QString password() const;
    // The text between "//" and the path ("user:password@host:port"); null when absent.
    QString authority() const { return part(m_authority); }
    // The host without IPv6 brackets; empty when there is none.
    QString host() const;
    // The port number; -1 when there is none or it is not a number.
    int port() const;
    // The path with escapes removed and a trailing "/" dropped (except for the root "/");
    // null when its escapes are not UTF-8.
    QString path() const;
    QString percentEncodedPath() const { return part(m_path); }
    // Null when absent.
    QString query() const { return part(m_query); }
    QString fragment() const { return part(m_fragment); }
    QString lastPathComponent() const;
    bool hasDirectoryPath() const { return percentEncodedPath().endsWith(QLatin1Char('/')); }
    // The scheme is "file" (any case).
    bool isFileURL() const;

    // The URL without its "user:password@" part, and its absolute string so stripped: user
    // names and passwords never reach a log line, a window or a report.
    URL strippedOfCredentials() const;
    QString displayString() const;
    // What "%@" prints: the display string.
    QString description() const { return displayString(); }

    // Equal when both are null or both have the same absolute string, as the platform compares.
    friend bool operator==(const URL& a, const URL& b)
    {
        return a.m_valid == b.m_valid && a.m_absolute == b.m_absolute;
    }

    // Percent-escape helpers (UTF-8).
    // Removes every escape; null when an escape is malformed or the bytes are not UTF-8.
    static QString percentDecode(const QString& text);
    // Escapes every character of `path` that may not stand as it is in a URL path.
    static QString percentEncodePath(const QString& path);
    // `text` (a URL text) without the "user:password@" part of its authority.
    static QString stringByStrippingCredentials(const QString& text);

private:
    struct Span {
        qsizetype start = -1;  // -1: the part is absent
        qsizetype length = 0;
    };
    QString part(Span s) const { return s.start < 0 ? QString() : m_absolute.mid(s.start, s.length); }
    void parse();

    bool m_valid = false;
    QString m_relative;
    QString m_absolute;
    Span m_scheme, m_authority, m_path, m_query, m_fragment;
};

size_t qHash(const URL& url, size_t seed = 0);

}  // namespace platform

Q_DECLARE_METATYPE(platform::URL)
