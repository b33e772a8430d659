#include "platform/Format.h"
#include "platform/URL.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::URL;

TEST(URL, TextIsAcceptedOnlyWhenTheTextIsAURL)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"http://example.org/a/b.dtd", true},
        {"", true},
        {"b.dtd", true},
        {"element://xs:element/name", true},
        {"file:///tmp/a%20b.dtd", true},
        {"http://[::1]:8080/x", true},
        {"http://h/a b", false},
        {"http://h/\xc3\xa9", false},
        {"http://h/a%2", false},
        {"http://h/a%zz", false},
        {"http://h/a#b#c", false},
        {"http://h/<x>", false},
        {"http://h/a|b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(!URL::URLWithString(QString::fromUtf8(c.text)).isNull(), c.valid);
    }
    EXPECT_TRUE(URL().isNull());
    EXPECT_TRUE(URL::URLWithString(QString()).isNull());
}

TEST(URL, PartsComeFromTheTextUnchanged)
{
    const URL url = URL::URLWithString(QStringLiteral("HTTP://us%40r:p%3Aw@Host.Example:8080/a%20b/c.xml?x=1&y=%41#Frag"));
    EXPECT_EQ(url.absoluteString(), "HTTP://us%40r:p%3Aw@Host.Example:8080/a%20b/c.xml?x=1&y=%41#Frag");
    EXPECT_EQ(url.scheme(), "HTTP");
    EXPECT_EQ(url.user(), "us@r");
    EXPECT_EQ(url.password(), "p:w");
    EXPECT_EQ(url.host(), "Host.Example");
    EXPECT_EQ(url.port(), 8080);
    EXPECT_EQ(url.path(), "/a b/c.xml");
    EXPECT_EQ(url.percentEncodedPath(), "/a%20b/c.xml");
    EXPECT_EQ(url.query(), "x=1&y=%41");
    EXPECT_EQ(url.fragment(), "Frag");
    EXPECT_EQ(url.lastPathComponent(), "c.xml");
    EXPECT_FALSE(url.isFileURL());

    const URL node = URL::URLWithString(QStringLiteral("element://xs:element/name"));
    EXPECT_EQ(node.scheme(), "element");
    EXPECT_EQ(node.resourceSpecifier(), "//xs:element/name");
    EXPECT_EQ(node.path(), "/name");
    EXPECT_EQ(node.port(), -1);

    const URL folder = URL::URLWithString(QStringLiteral("http://h/a/"));
    EXPECT_EQ(folder.path(), "/a");
    EXPECT_TRUE(folder.hasDirectoryPath());
    EXPECT_EQ(URL::URLWithString(QStringLiteral("file:///")).path(), "/");
    EXPECT_TRUE(URL::URLWithString(QStringLiteral("FILE:///x")).isFileURL());
    EXPECT_TRUE(URL::URLWithString(QStringLiteral("b.dtd")).scheme().isEmpty());
    EXPECT_TRUE(URL::URLWithString(QStringLiteral("http://h")).query().isNull());
    EXPECT_TRUE(URL::URLWithString(QStringLiteral("file:///a%C3")).path().isNull());
}

TEST(URL, ReferencesResolveAgainstABase)
{
    struct Case {
        const char* reference;
        const char* base;
        const char* expected;
    } cases[] = {
        {"b.dtd", "http://server/a/x.xml", "http://server/a/b.dtd"},
        {"../c/d.dtd", "http://server/a/b/x.xml", "http://server/a/c/d.dtd"},
        {"/root.dtd", "http://server/a/x.xml", "http://server/root.dtd"},
        {"//other/x", "http://server/a/x.xml", "http://other/x"},
        {"?q=1", "http://server/a/x.xml?p", "http://server/a/x.xml?q=1"},
        {"#top", "http://server/a/x.xml?p", "http://server/a/x.xml?p#top"},
        {"", "http://server/a/x.xml#f", "http://server/a/x.xml"},
        {"./", "file:///tmp/a/x.xml", "file:///tmp/a/"},
        {"../../../../g", "http://a/b/c/d;p?q", "http://a/g"},
        {"g;x=1/../y", "http://a/b/c/d;p?q", "http://a/b/c/y"},
        {"a%20b.dtd", "file:///tmp/x%23y/doc.xml", "file:///tmp/x%23y/a%20b.dtd"},
        {"urn:x:y", "http://server/a/x.xml", "urn:x:y"},
        {"sub/e.ent", "Http://Mixed.Case/a/x", "Http://Mixed.Case/a/sub/e.ent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const URL url = URL::URLWithStringRelativeToURL(QString::fromUtf8(c.reference),
                                                         URL::URLWithString(QString::fromUtf8(c.base)));
        EXPECT_EQ(url.absoluteString(), QString::fromUtf8(c.expected));
        EXPECT_EQ(url.relativeString(), QString::fromUtf8(c.reference));
        EXPECT_EQ(url, URL::URLWithString(QString::fromUtf8(c.expected)));
        EXPECT_EQ(qHash(url), qHash(url.absoluteURL()));
    }
}

TEST(URL, FileNamesRoundTripThroughFileURLs)
{
    const char* names[] = {"plain.dtd", "a#b.dtd", "what?.xsd", "100%.xml", "two  spaces.xml",
                           "caf\xc3\xa9 \xf0\x9f\x98\x80.xml", "semi;colon.ent", "%41.dtd", "[x].dtd"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral("/tmp/dir with #/") + QString::fromUtf8(name);
        const URL url = URL::fileURLWithPath(path);
        ASSERT_FALSE(url.isNull());
        EXPECT_TRUE(url.absoluteString().startsWith(QLatin1String("file:///tmp/dir%20with%20%23/")));
        EXPECT_EQ(url.path(), path);
        EXPECT_EQ(url.lastPathComponent(), QString::fromUtf8(name));
        EXPECT_TRUE(url.query().isNull());
        EXPECT_TRUE(url.fragment().isNull());
        EXPECT_TRUE(url.isFileURL());
    }
}

TEST(URL, FileURLsOfFoldersAndRelativePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(URL::fileURLWithPath(dir.path()).absoluteString().endsWith(QLatin1Char('/')));
    EXPECT_EQ(URL::fileURLWithPath(dir.path()).path(), dir.path());
    EXPECT_FALSE(URL::fileURLWithPath(dir.path() + QStringLiteral("/missing")).hasDirectoryPath());
    EXPECT_EQ(URL::fileURLWithPath(QStringLiteral("dir/b.dtd")).path(), QDir::currentPath() + QStringLiteral("/dir/b.dtd"));
    EXPECT_TRUE(URL::fileURLWithPath(QString()).isNull());
}

TEST(URL, CredentialsNeverReachTheDisplayForm)
{
    const URL url = URL::URLWithString(QStringLiteral("https://alice:s3cret@example.org:8443/x.dtd?q#f"));
    EXPECT_EQ(url.displayString(), "https://example.org:8443/x.dtd?q#f");
    EXPECT_EQ(platform::format("loading %@", url), "loading https://example.org:8443/x.dtd?q#f");
    EXPECT_EQ(url.strippedOfCredentials().absoluteString(), "https://example.org:8443/x.dtd?q#f");
    EXPECT_TRUE(url.strippedOfCredentials().user().isNull());
    EXPECT_EQ(URL::stringByStrippingCredentials(QStringLiteral("ftp://bob@h/p@q")), "ftp://h/p@q");
    EXPECT_EQ(URL::stringByStrippingCredentials(QStringLiteral("mailto:bob@h")), "mailto:bob@h");
    const URL relative = URL::URLWithStringRelativeToURL(QStringLiteral("b.dtd"), url);
    EXPECT_EQ(relative.displayString(), "https://example.org:8443/b.dtd");
}
