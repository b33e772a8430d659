/*
 * Checks the URL helpers: resolving references, escaping, comparing, reading query parameters,
 * splitting paths, reading element and attribute links, and mapping files to resource URLs and
 * back. Most tests run a table of literals through url() and compare the absolute string, which
 * shows the escaping, or path(), which shows the decoded form. Capture collects log lines and
 * presented errors where a failure has to be reported. ResourceFolder sets an environment variable
 * that the resource helpers follow, so its tests depend on process-wide state that is removed
 * again after each one.
 */
#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::URL;

namespace {

URL url(const char* text) { return URL::URLWithString(QString::fromUtf8(text)); }

// Globals because the two lambdas below capture nothing; Capture empties them when it is created.
QStringList g_logged;
QList<platform::Error> g_presented;

// Captures log lines and presented internal errors for one test.
class Capture {
public:
    Capture()
    {
        g_logged.clear();
        g_presented.clear();
        quorvel_log_client->setSink([](int, const QByteArray& line) { g_logged << QString::fromUtf8(line); }, false);
        QVErrorRecoveryAttempter::setPresentationHandler([](const platform::Error& e) { g_presented << e; });
    }
    // Runs at the end of the test's scope, also after a failed ASSERT, so neither handler stays
    // installed for the next test.
    ~Capture()
    {
        quorvel_log_client->setSink(nullptr, true);
        QVErrorRecoveryAttempter::setPresentationHandler(nullptr);
    }
};

// Points the resource folder at a temporary folder whose name needs escaping.
class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a temporary folder the path below would be built on an empty root, so the test
        // stops here.
        ASSERT_TRUE(m_root.isValid());
        // The space and the number sign must be escaped in a URL, and an unescaped "#" would start
        // a fragment and cut the path short.
        m_folder = m_root.path() + QStringLiteral("/Res #1");
        QDir().mkpath(m_folder);
        qputenv("QUORVEL_RESOURCES_DIR", m_folder.toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVEL_RESOURCES_DIR"); }

    // Deletes the folder and its contents when the fixture is destroyed.
    QTemporaryDir m_root;
    QString m_folder;
};

}  // namespace

// A web base loses its last component, as usual: b.dtd against /a/x.xml gives /a/b.dtd. A plain
// base such as "dir" is taken as a folder below the current directory and kept whole. Without a
// base, the current directory serves. Escapes that were already present, such as %23, must survive
// and not become %2523.
TEST(NSURLExtensions, ReferencesAreMadeAbsolute)
{
    const QString cwd = QDir::currentPath();
    struct Case {
        const char* reference;
        const char* base;  // null: no base
        QString expected;
    } cases[] = {
        {"b.dtd", "http://server/a/x.xml", "http://server/a/b.dtd"},
        {"http://other/y.dtd", "http://server/a/x.xml", "http://other/y.dtd"},
        {"b.dtd", "dir", URL::fileURLWithPath(cwd + "/dir/b.dtd").absoluteString()},
        {"/tmp/b.dtd", "dir", "file:///tmp/b.dtd"},
        {"/tmp/a%20b.dtd", nullptr, "file:///tmp/a%20b.dtd"},
        {"/tmp/a%23b.dtd", nullptr, "file:///tmp/a%23b.dtd"},
        {"b.dtd", nullptr, URL::fileURLWithPath(cwd + "/b.dtd").absoluteString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const URL result = NSURLExtensions::absoluteURLForURLRelativeToURL(url(c.reference), c.base ? url(c.base) : URL());
        EXPECT_EQ(result.absoluteString(), c.expected);
    }
    // A missing reference gives a null URL, not the base itself.
    EXPECT_TRUE(NSURLExtensions::absoluteURLForURLRelativeToURL(URL(), url("http://server/")).isNull());
}

TEST(NSURLExtensions, EscapingKeepsWhatIsEscapedAndIsIdempotent)
{
    // Valid escapes stay, with their hex digits in upper case, and what still needs escaping is
    // added, so "a%20b c" becomes "a%20b%20c". Even %41 is left alone although it is a plain A.
    // Text with a percent sign that starts no escape, or with an escape that is not UTF-8 such as
    // %E9, comes back unchanged, its space included.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a%20b c", "a%20b%20c"},
        {"file:///tmp/a%23b.dtd", "file:///tmp/a%23b.dtd"},
        {"file:///tmp/what%3F.xsd", "file:///tmp/what%3F.xsd"},
        {"file:///tmp/100%25.xml", "file:///tmp/100%25.xml"},
        {"http://h/caf\xc3\xa9 x.xml", "http://h/caf%C3%A9%20x.xml"},
        {"http://h/caf%c3%a9", "http://h/caf%C3%A9"},
        {"http://h/%41?q=<1>#f", "http://h/%41?q=%3C1%3E#f"},
        {"x%zz y", "x%zz y"},
        {"latin%E9 one", "latin%E9 one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString escaped = NSURLExtensions::escapedURLString(QString::fromUtf8(c.text));
        EXPECT_EQ(escaped, QString::fromUtf8(c.expected));
        // A second pass must change nothing, because a URL may go through this function more than
        // once.
        EXPECT_EQ(NSURLExtensions::escapedURLString(escaped), escaped);
    }
}

TEST(NSURLExtensions, URLsFromTextThatNeedsEscaping)
{
    EXPECT_EQ(NSURLExtensions::URLWithStringRequiringPercentEscaping(QStringLiteral("http://h/a b.dtd")).absoluteString(),
              "http://h/a%20b.dtd");
    EXPECT_TRUE(NSURLExtensions::URLWithStringRequiringPercentEscaping(QString()).isNull());

    // Created just before the failing call, so the single expected log line can come from that
    // call alone.
    Capture capture;
    // The second "#" prevents a valid URL. The logged text must show the address without the user
    // name and password that were passed in.
    EXPECT_TRUE(NSURLExtensions::URLWithStringRequiringPercentEscaping(QStringLiteral("http://u:pw@h/a#b#c")).isNull());
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged[0].contains(
        "NSURLExtensions::URLWithStringRequiringPercentEscaping:") && g_logged[0].contains(
        "returning nil, due to nil escaped URL string for URLString \"http://h/a#b#c\""))
        << g_logged[0].toStdString();
}

// File URLs are compared by decoded path, so a localhost part and the escape %41 make no
// difference. For web URLs a final slash does count.
TEST(NSURLExtensions, EquivalenceComparesFilePaths)
{
    EXPECT_TRUE(NSURLExtensions::isEquivalentTo(url("file://localhost/tmp/x.xml"), url("file:///tmp/x.xml")));
    EXPECT_TRUE(NSURLExtensions::isEquivalentTo(url("file:///tmp/%41.xml"), url("file:///tmp/A.xml")));
    EXPECT_FALSE(NSURLExtensions::isEquivalentTo(url("file:///tmp/a.xml"), url("file:///tmp/b.xml")));
    EXPECT_FALSE(NSURLExtensions::isEquivalentTo(url("http://h/a"), url("http://h/a/")));
    EXPECT_TRUE(NSURLExtensions::isEquivalentTo(url("http://h/a"), url("http://h/a")));
}

TEST(NSURLExtensions, QueryParameters)
{
    // The name must match in full, so yx is not x. With duplicates the position matters: in
    // "x=1&x=2" the later value wins, but in "a=0&x=1&x=2" the first x after the ampersand does. A
    // value whose escapes are not UTF-8, such as %C3, counts as missing.
    struct Case {
        const char* url;
        const char* name;
        const char* expected;  // null: no value
    } cases[] = {
        {"http://h/p?x=1&y=2", "x", "1"},
        {"http://h/p?y=2&x=%41", "x", "A"},
        {"http://h/p?yx=1", "x", nullptr},
        {"http://h/p?x=1&x=2", "x", "2"},
        {"http://h/p?a=0&x=1&x=2", "x", "1"},
        {"http://h/p?x=", "x", ""},
        {"http://h/p?x=%C3", "x", nullptr},
        {"http://h/p", "x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QString value = NSURLExtensions::valueForParameterWithName(url(c.url), QString::fromUtf8(c.name));
        // A null QString equals an empty one, so comparing could not prove that a value is
        // missing; that case is tested with isNull instead.
        if (c.expected)
            EXPECT_EQ(value, QString::fromUtf8(c.expected));
        else
            EXPECT_TRUE(value.isNull()) << value.toStdString();
    }
}

TEST(NSURLExtensions, FoldersAndLastComponents)
{
    struct Case {
        const char* url;
        const char* folder;
        const char* last;
    } cases[] = {
        {"http://h/a/b.xsd", "http://h/a/", "b.xsd"},
        {"http://h/b.xsd", "http://h/", "b.xsd"},
        {"file:///a/b.xsd", "file:///a/", "b.xsd"},
        {"http://h/a/", "http://h/", "a"},
        {"http://h:8080/a/b.xsd?q=1#f", "http://h:8080/a/", "b.xsd?q=1#f"},
        {"file:///tmp/x%23y/b%20c.xsd", "file:///tmp/x%23y/", "b c.xsd"},
        {"a/b.xsd", "a", "b.xsd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(NSURLExtensions::URLByDeletingLastPathComponentQV(url(c.url)).absoluteString(), c.folder);
        EXPECT_EQ(NSURLExtensions::lastPathComponentQV(url(c.url)), QString::fromUtf8(c.last));
    }
    // The escape in the folder still decodes to "#" afterwards, so the folder was not cut at a
    // fragment.
    EXPECT_EQ(NSURLExtensions::URLByDeletingLastPathComponentQV(url("file:///tmp/x%23y/b.xsd")).path(), "/tmp/x#y");
}

TEST(NSURLExtensions, NodeLinks)
{
    // The host part names the element and the path names the attribute; without a path the link
    // means the element. A prefix as in xs:element must stay in the name, although a colon there
    // normally introduces a port. The scheme is matched by case, so "Element" is no node link.
    struct Case {
        const char* url;
        bool element, attribute;
        const char* elementName;  // null: none
        const char* attributeName;
    } cases[] = {
        {"element://item/name", false, true, "item", "name"},
        {"element://item", true, false, "item", ""},
        {"element://xs:element/name", false, true, "xs:element", "name"},
        {"element://xs:element", true, false, "xs:element", ""},
        {"Element://item/name", false, false, nullptr, nullptr},
        {"http://item/name", false, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const URL link = url(c.url);
        EXPECT_EQ(NSURLExtensions::isNodeURL(link), c.elementName != nullptr);
        EXPECT_EQ(NSURLExtensions::isElementURL(link), c.element);
        EXPECT_EQ(NSURLExtensions::isAttributeURL(link), c.attribute);
        // Checked apart from the next line, because fromUtf8 turns a null pointer into a null
        // string and that would also equal an empty name.
        EXPECT_EQ(NSURLExtensions::elementName(link).isNull(), c.elementName == nullptr);
        EXPECT_EQ(NSURLExtensions::elementName(link), QString::fromUtf8(c.elementName));
        EXPECT_EQ(NSURLExtensions::attributeName(link), QString::fromUtf8(c.attributeName));
    }
}

// An escape in the attribute part prevents a clear split. The caller still gets "item", but an
// internal error is presented as well.
TEST(NSURLExtensions, AnElementNameThatCannotBeToldApartIsReported)
{
    Capture capture;
    EXPECT_EQ(NSURLExtensions::elementName(url("element://item/na%20me")), "item");
    ASSERT_EQ(g_presented.size(), 1);
    EXPECT_TRUE(g_presented[0].localizedDescription().contains("could not extract element name from URL element://item/na%20me"));
}

TEST_F(ResourceFolder, ResourceURLsTranslateBothWays)
{
    // Each name holds something that is awkward in a URL: a subfolder, "#", "?", "%", or a space
    // with an accented letter. All must survive the way to a resource URL and back.
    const char* names[] = {"Catalog/PropertyList-1.0.dtd", "Catalog/a#b.dtd", "what?.xsd", "100%.xml",
                           "caf\xc3\xa9 x.dtd"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString file = m_folder + QLatin1Char('/') + QString::fromUtf8(name);
        const URL resource = NSURLExtensions::translateToQuorvelResourceURL(URL::fileURLWithPath(file));
        EXPECT_EQ(resource.scheme(), "quorvel");
        EXPECT_EQ(resource.host(), "resource");
        EXPECT_EQ(resource.path(), QLatin1Char('/') + QString::fromUtf8(name));
        const URL back = NSURLExtensions::translateFromQuorvelResourceURL(resource);
        EXPECT_TRUE(back.isFileURL());
        EXPECT_EQ(back.path(), file);
    }
    // Scheme and host are recognised in any case, while the path after them keeps its own.
    EXPECT_EQ(NSURLExtensions::translateFromQuorvelResourceURL(url("QUORVEL://Resource/Catalog/x.dtd")).path(),
              m_folder + "/Catalog/x.dtd");
    EXPECT_EQ(NSURLExtensions::translateToQuorvelResourceURL(URL::fileURLWithPath(m_folder)).absoluteString(),
              "quorvel://resource/");
    // A directory URL ends in a slash, and the slash must be kept both ways, or the round trip
    // would not compare equal.
    const URL folder = URL::fileURLWithPathIsDirectory(m_folder + "/Catalog/XHTML", true);
    EXPECT_EQ(NSURLExtensions::translateToQuorvelResourceURL(folder).absoluteString(), "quorvel://resource/Catalog/XHTML/");
    EXPECT_EQ(NSURLExtensions::translateFromQuorvelResourceURL(NSURLExtensions::translateToQuorvelResourceURL(folder)),
              folder);
    // A plain escaped path without a scheme is also taken as a file below the folder.
    const URL schemeless = URL::URLWithString(URL::percentEncodePath(m_folder + "/x.dtd"));
    EXPECT_EQ(NSURLExtensions::translateToQuorvelResourceURL(schemeless).absoluteString(), "quorvel://resource/x.dtd");
}

TEST_F(ResourceFolder, OnlyFilesBelowTheFolderBecomeResourceURLs)
{
    // URLs that must pass through both translations unchanged. The first shares the folder's
    // leading text but lies beside it, so comparing prefixes without a separator would wrongly
    // accept it. The second differs only in letter case. The last has the right scheme but another
    // host.
    const URL others[] = {
        URL::fileURLWithPath(m_folder + "-extra/x.dtd"),
        URL::fileURLWithPath(m_folder.toUpper() + "/x.dtd"),
        URL::fileURLWithPath(QStringLiteral("/elsewhere/x.dtd")),
        url("http://h/x.dtd"),
        url("quorvel://schema/0x1/x.xsd"),
    };
    for (const URL& other : others) {
        SCOPED_TRACE(other.absoluteString().toStdString());
        EXPECT_EQ(NSURLExtensions::translateToQuorvelResourceURL(other), other);
        EXPECT_EQ(NSURLExtensions::translateFromQuorvelResourceURL(other), other);
    }
}
