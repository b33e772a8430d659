// HTML to XML: fixtures and real pages come out as well-formed XML that our parser reads
// again, pages in other encodings are not garbled, and the XML declaration folding.
#include "QVXML/Formatter/QVHTMLParser.h"

#include "../Parser/ParserTestSupport.h"
#include "QVServices/QVSEncodingUtils.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

namespace {

// Runs HTML texts through QVHTMLParser and judges the XML that comes back. Most tests call
// convert, which packs the XML and the error record into this struct, and look for expected
// fragments in the text. Many then pass the XML to reparseProblems, which reads it with the
// project's own parser and returns what that complains about, so an empty list stands for
// well-formed output. A null xml means that the conversion gave no text, and the reason is then
// sought in error. Some tests also call QVHTMLParser::parseError, which reports problems in the
// markup that a successful conversion keeps to itself.
struct Result {
    QString xml;
    platform::Error error;
};

Result convert(const QString& html)
{
    // The error is filled through a pointer into the same struct that is returned, so a test can
    // look at the text and the reason for its absence side by side. The flag asks for the check
    // for markup errors.
    Result result;
    result.xml = QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(html, true, &result.error);
    return result;
}

// A page's text as the editor decodes it from its file.
QString pageText(const QString& path)
{
    QFile file(path);
    // An unreadable file gives a null string and no failure of its own, so a missing fixture has
    // to show up in the caller's checks on the converted text.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
}

// The problems of reading `xml` again, save those of finding a page's DTD: a page keeps its
// DOCTYPE, and an HTML DTD named only by its public identifier is one no catalog maps.
QStringList reparseProblems(const QString& xml)
{
    // Nothing refers to this object again, but it has to be declared before the parse: it then
    // lives until after the parse result is destroyed, and the reading happens while it is in
    // place.
    const ParserTest::OfflineResources offline;
    const ParserTest::Parse parse = ParserTest::parse(xml);
    QStringList problems = ParserTest::problems(parse.parser->parseError());
    // The prefix ends with a space after "Error", so it takes out "DTD Error ..." lines and leaves
    // other kinds whose names begin with DTD, such as "DTD Validity Error", in the list.
    problems.removeIf([](const QString& problem) { return problem.startsWith(QStringLiteral("DTD Error ")); });
    return problems;
}

// The two pages differ in what they declare: the first expects its encoding and standalone value
// to come through, the second a bare declaration. The fragments hold accented letters, so a page
// decoded in the wrong encoding fails here even if its XML is well-formed.
TEST(QVHTMLParser, FixturePagesBecomeWellFormedXMLWithTheirCharacters)
{
    struct Case {
        const char* file;
        const char* declaration;
        // Each fragment is looked for on its own, so the order of the fragments in the output is
        // not tested.
        QStringList fragments;
    };
    const Case cases[] = {
        {"html/latin1-xhtml.html", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n",
         {QStringLiteral("<title>\u00c9l\u00e8ve</title>"), QStringLiteral("<p>Un \u00e9t\u00e9 \u00e0 No\u00ebl &amp; caf\u00e9.</p>")}},
        {"html/tag-soup.html", "<?xml version=\"1.0\"?>\n",
         {QStringLiteral("<title>Gr\u00fc\u00dfe</title>"), QStringLiteral("<h1>M\u00e4rchen \u00fcber \u00a0B\u00e4ren</h1>"),
          QStringLiteral("Erste Zeile<br/>zweite Zeile"), QStringLiteral("<li>eins</li>"),
          QStringLiteral("<p class=\"note\" hidden=\"\">"),
          QStringLiteral("<input type=\"checkbox\" checked=\"checked\" disabled=\"disabled\"/>"), QStringLiteral("<!-- Kommentar -->")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Result result = convert(pageText(QuorvelTest::dataPath(QString::fromUtf8(c.file))));
        // A null text ends the whole test, not just this row, because the checks below would have
        // nothing to examine.
        ASSERT_FALSE(result.xml.isNull());
        EXPECT_TRUE(result.error.isNull());
        // The expected declaration includes its closing "?>" and line feed, so an additional
        // encoding or standalone value in the output makes this fail.
        EXPECT_TRUE(result.xml.startsWith(QString::fromUtf8(c.declaration))) << result.xml.toStdString();
        for (const QString& fragment : c.fragments)
            EXPECT_TRUE(result.xml.contains(fragment)) << fragment.toStdString() << "\n" << result.xml.toStdString();
        EXPECT_EQ(reparseProblems(result.xml), QStringList()) << result.xml.toStdString();
    }
}

// Pages from the system's documentation, when there are any.
TEST(QVHTMLParser, RealPagesBecomeWellFormedXML)
{
    QStringList pages;
    QDirIterator it(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Pages of 200,000 bytes or more are passed over, which bounds the time spent on one page.
        if (QFileInfo(path).size() < 200'000)
            pages << path;
    }
    // The skip also returns from the test, so a machine without such pages reports it as skipped
    // and not as passed.
    if (pages.isEmpty())
        GTEST_SKIP() << "no HTML pages under /usr/share/doc";
    // The iterator promises no order; sorting makes the sample below the same from run to run
    // while the installed pages stay the same.
    pages.sort();
    // Takes an even sample: 100 pages give a step of 3 and 34 conversions. Below 30 pages the
    // division gives 0, and qMax raises it to 1, without which the loop would never advance. The
    // integer division lets up to 59 pages through with a step of 1.
    const qsizetype step = qMax<qsizetype>(1, pages.size() / 30);
    for (qsizetype i = 0; i < pages.size(); i += step) {
        SCOPED_TRACE(pages[i].toStdString());
        const Result result = convert(pageText(pages[i]));
        ASSERT_FALSE(result.xml.isNull()) << ParserTest::problems(result.error).join('\n').toStdString();
        // Well-formedness is the point (reparseProblems leaves out a DOCTYPE's DTD problems).
        EXPECT_EQ(reparseProblems(result.xml), QStringList());
    }
}

// A declaration in the HTML is not copied but written anew: version "6.0" comes out as "1.0", and
// an encoding or standalone value is carried over when it could be read.
TEST(QVHTMLParser, XMLDeclarationIsFolded)
{
    struct Case {
        const char* name;
        const char* html;
        const char* declaration;
    };
    // The values are judged one by one: a line feed inside the encoding loses the encoding but
    // keeps standalone="yes". In the UTF-7 row it is the other way round, since standalone stands
    // in single quotes there and, as in the last row, is not read.
    const Case cases[] = {
        {"no declaration: no standalone", "<p>x</p>", "<?xml version=\"1.0\"?>\n"},
        {"encoding and standalone yes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><p>x</p>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"},
        {"standalone no", "<?xml version=\"1.0\" standalone=\"no\"?><p>x</p>",
         "<?xml version=\"1.0\" standalone=\"no\"?>\n"},
        {"in another case (found by fuzzing)", "<?xmL version=\"6.0\" encoding=\"ISO-8859-1\"?><r/>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"},
        {"an encoding that is no encoding name is not taken (found by fuzzing)",
         "<?xml version=\"1.0\" encoding=\"\nISO-8859-1\" standalone=\"yes\"?><p>x</p>",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\n"},
        {"an encoding that encodes the declaration too (found by fuzzing)",
         "<?xml version=\"1.0\" encoding=\"UTF-7\" standalone='yes'?><r/>",
         "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n"},
        {"single quotes are not read", "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?><p>x</p>",
         "<?xml version=\"1.0\"?>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = convert(QString::fromUtf8(c.html));
        EXPECT_TRUE(result.xml.startsWith(QString::fromUtf8(c.declaration))) << result.xml.toStdString();
        // Guards against a second declaration left in the body. The count ignores case so that a
        // leftover "<?xmL " is found too, and the space after the name keeps "<?xml-stylesheet"
        // from being counted.
        EXPECT_EQ(result.xml.count(QStringLiteral("<?xml "), Qt::CaseInsensitive), 1) << result.xml.toStdString();
    }
    // Other processing instructions must survive the folding, including one whose name merely
    // begins with "xml" and one that stands in the middle of a paragraph.
    const Result other = convert(QStringLiteral("<?xml-stylesheet href=\"s.css\"?><p>x<?php run(); ?></p>"));
    EXPECT_TRUE(other.xml.contains(QStringLiteral("<?xml-stylesheet href=\"s.css\"?>"))) << other.xml.toStdString();
    EXPECT_TRUE(other.xml.contains(QStringLiteral("<?php run(); ?>"))) << other.xml.toStdString();
}

TEST(QVHTMLParser, RecoverableProblemsGiveNoError)
{
    // The text has an element closed while its child is open, an end tag that matches nothing and
    // a bare ampersand. Even with the markup check switched on, such problems must neither stop
    // the conversion nor show in the error.
    platform::Error error;
    const QString xml = QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(
        QStringLiteral("<p>open <b>bold <i>both</b></nonsense> & stray"), true, &error);
    EXPECT_FALSE(xml.isNull());
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(reparseProblems(xml), QStringList());
    // The problems are there for a caller that parses only.
    xmlDocPtr document = QVHTMLParser::parseError(QStringLiteral("<p>open</nonsense>"), &error);
    ASSERT_TRUE(document);
    // The tree returned by parseError belongs to the caller and has to be freed with libxml2's own
    // function. The error record does not depend on it and is read afterwards.
    xmlFreeDoc(document);
    EXPECT_FALSE(ParserTest::problems(error).isEmpty());
}

// libxml2 drops whatever follows the end of the html element; it is kept in the body.
TEST(QVHTMLParser, ContentAfterTheDocumentEndTagsIsKept)
{
    // A fragment that spans several lines also fixes nesting and order, through its line feeds and
    // its indentation of four spaces a level.
    struct Case {
        const char* name;
        const char* html;
        QStringList fragments;
    };
    // In the first row the late paragraph must land at eight spaces, beside "in" and ahead of the
    // body's end tag. In the rows with a self-closed html element, the content after it comes out
    // in a second html element nested in the first, which keeps its lang attribute. The last row
    // makes sure that a search for end tags is not misled by "</html>" or "</body>" in a script,
    // an attribute value or a comment, while the real end tags still count.
    const Case cases[] = {
        {"a paragraph after </html>",
         "<html><body><p>in</p></body></html>\n<p>after</p>\n",
         {QStringLiteral("<p>in</p>\n        <p>after</p>\n    </body>\n</html>\n")}},
        {"a stray </html> first", "</HTML><p>after</p>", {QStringLiteral("<body>\n        <p>after</p>")}},
        {"a script after </body>",
         "<body><p>in</p></body><script>s()</script></html>",
         {QStringLiteral("<p>in</p>"), QStringLiteral("<script><![CDATA[s()]]></script>")}},
        {"content after a closed html element, with a DOCTYPE (found by fuzzing)",
         "<!DOCTYPE html>\n<html lang='a'/>\n<p>x</p>",
         {QStringLiteral("<!DOCTYPE html>\n<html lang=\"a\">\n    <html>\n        <body>\n            <p>x</p>")}},
        {"and without one",
         "<html lang='a'/>\n<p>x</p>",
         {QStringLiteral("<html lang=\"a\">\n    <html>\n        <body>\n            <p>x</p>")}},
        {"end tags in scripts, attribute values and comments are content",
         "<body><script>w('</body></html>')</script><p title='</html>'>x</p><!-- </body> --></body></html><p>y</p>",
         {QStringLiteral("<script><![CDATA[w('</body></html>')]]></script>"),
          QStringLiteral("<p title=\"&lt;/html&gt;\">x</p>"), QStringLiteral("<!-- </body> -->"),
          QStringLiteral("<p>y</p>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = convert(QString::fromUtf8(c.html));
        for (const QString& fragment : c.fragments)
            EXPECT_TRUE(result.xml.contains(fragment)) << fragment.toStdString() << "\n" << result.xml.toStdString();
        EXPECT_EQ(reparseProblems(result.xml), QStringList()) << result.xml.toStdString();
    }
}

// libxml2's tree builder would drop the prefix: an office page's <o:p> would become a <p>.
TEST(QVHTMLParser, PrefixedElementsKeepTheirNames)
{
    // Covers an empty prefixed element, which is written in its short form, and a prefixed element
    // with a prefixed attribute and content.
    const Result result = convert(QStringLiteral("<p>Word<o:p></o:p></p><st1:place v:x='1'>Here</st1:place>"));
    EXPECT_TRUE(result.xml.contains(QStringLiteral("<p>Word<o:p/></p>"))) << result.xml.toStdString();
    EXPECT_TRUE(result.xml.contains(QStringLiteral("<st1:place v:x=\"1\">Here</st1:place>"))) << result.xml.toStdString();
}

// libxml2 keeps a carriage return as a character, which XML writes as "&#13;".
TEST(QVHTMLParser, LineEndsAreReadAsLineEnds)
{
    // With CRLF at each line end of the input, the output uses CRLF throughout, in its indentation
    // as well. Inside the attribute value the line end becomes one "&#10;", since an XML reader
    // would turn a literal line break there into a space.
    EXPECT_EQ(convert(QStringLiteral("<p title='x\r\ny'>a\r\nb</p>\r\n")).xml,
              QStringLiteral("<?xml version=\"1.0\"?>\r\n<html>\r\n    <body>\r\n        <p title=\"x&#10;y\">a\r\nb</p>\r\n"
                             "    </body>\r\n</html>\r\n"));
    // Here CR, CRLF and LF are mixed, and each of them comes out as a single LF. Both checks
    // compare the complete output, so they also pin the indentation and the final line end.
    EXPECT_EQ(convert(QStringLiteral("<p>a\rb\r\nc\nd</p>")).xml,
              QStringLiteral("<?xml version=\"1.0\"?>\n<html>\n    <body>\n        <p>a\nb\nc\nd</p>\n    </body>\n</html>\n"));
}

// HTML comments may hold "--" and end with "-"; XML comments may not.
TEST(QVHTMLParser, CommentsBecomeWellFormedXML)
{
    // A space goes between adjacent hyphens and after a hyphen at the end. The first comment's
    // content " a -- b -" thus becomes " a - - b - ", and the second's "-y--" becomes "-y- - ".
    // The hyphen that opens the second comment stays, as XML allows it there.
    const Result result = convert(QStringLiteral("<!-- a -- b ---><p>x<!---y----></p>"));
    EXPECT_TRUE(result.xml.contains(QStringLiteral("<!-- a - - b - -->"))) << result.xml.toStdString();
    EXPECT_TRUE(result.xml.contains(QStringLiteral("<!---y- - -->"))) << result.xml.toStdString();
    EXPECT_EQ(reparseProblems(result.xml), QStringList()) << result.xml.toStdString();
}

// XML cannot hold C0 controls (but tab and line ends), U+FFFE or U+FFFF, nor names such as
// ".a", nor a DOCTYPE without a name; left in, the XML would not read. Each row names the problem
// the parse alone reports.
TEST(QVHTMLParser, WhatXMLCannotHoldIsLeftOut)
{
    struct Case {
        const char* name;
        // A QString and not a C string, because some rows hold NUL characters, which would end a C
        // string early.
        QString html;
        QString fragment;  // null: no text comes back
        const char* problem;  // null for none
    };
    // Positions are line:column counted from 1 and name the first character left out, while the
    // total covers the whole page: in '<p a="x' the value's x is column 7, so the control
    // character after it is reported at 1:8. A bad attribute name takes its value with it, but an
    // element with a bad name loses just its tags, so "a", "b" and "c" join to "abc". A DOCTYPE
    // without a name disappears, and html follows the declaration directly.
    const Case cases[] = {
        {"a control character in an attribute value (found by fuzzing)", QStringLiteral("<p a=\"x\u001Dy\">t</p>"),
         QStringLiteral("<p a=\"xy\">t</p>"), "Parse Error 1:8 Invalid char 0x1D left out (1 in all)"},
        {"several in several values", QStringLiteral("<p a='\u0001' b='c' d='\u0008e\u0002'>t</p>"),
         QStringLiteral("<p a=\"\" b=\"c\" d=\"e\">t</p>"), "Parse Error 1:7 Invalid char 0x1 left out (3 in all)"},
        {"U+FFFF in a value, on the second line", QStringLiteral("<p\na='x\uFFFF'>t</p>"),
         QStringLiteral("<p a=\"x\">t</p>"), "Parse Error 2:5 Invalid char 0xFFFF left out (1 in all)"},
        {"nothing but NUL and control characters (found by fuzzing): no text", QString::fromUtf8("\0\0\0\x04", 4),
         QString(), "Parse Error 1:1 Invalid char 0x0 left out (4 in all)"},
        {"NUL characters before text", QString::fromUtf8("\0\0<p>x\x04</p>", 10), QStringLiteral("<p>x</p>"),
         "Parse Error 1:1 Invalid char 0x0 left out (3 in all)"},
        {"in a comment", QStringLiteral("<p>t<!-- a\u001Db --></p>"), QStringLiteral("<!-- ab -->"),
         "Invalid char 0x1D left out"},
        {"tab, line feed and astral characters stay", QStringLiteral("<p a='x\ty\nz\U0001F600'>t</p>"),
         QStringLiteral("<p a=\"x&#9;y&#10;z\U0001F600\">t</p>"), nullptr},
        {"an attribute name that is no XML name (found by fuzzing)", QStringLiteral("<docw ..encoding=\"x\" b='c'/>"),
         QStringLiteral("<docw b=\"c\"/>"), "Invalid attribute name ..encoding"},
        {"a DOCTYPE without a name (found by fuzzing)", QStringLiteral("<!DOCTYPE \"a\" \"b\"><p>x</p>"),
         QStringLiteral("<?xml version=\"1.0\"?>\n<html>"), "no DOCTYPE name"},
        {"names XML reads stay", QStringLiteral("<p d.e='1' xml:lang='en'>t</p>"),
         QStringLiteral("<p d.e=\"1\" xml:lang=\"en\">t</p>"), nullptr},
        {"an attribute name with two colons (found by fuzzing)", QStringLiteral("<doc xmlns:xi:9-1t='' a='b'>1</doc>"),
         QStringLiteral("<doc a=\"b\">1</doc>"), "Invalid attribute name xmlns:xi:9-1t"},
        {"an element name with two colons: its content is kept", QStringLiteral("<p>a<x:y:9>b</x:y:9>c</p>"),
         QStringLiteral("<p>abc</p>"), "Invalid element name x:y:9: left out, its content kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = convert(c.html);
        // The null fragment marks the row where nothing is left after the control characters are
        // removed. Null is tested, not empty, because null is how the conversion says that it has
        // no text.
        if (c.fragment.isNull()) {
            EXPECT_TRUE(result.xml.isNull()) << result.xml.toStdString();
        } else {
            EXPECT_TRUE(result.xml.contains(c.fragment)) << c.fragment.toStdString() << "\n"
                                                         << result.xml.toStdString();
            EXPECT_EQ(reparseProblems(result.xml), QStringList()) << result.xml.toStdString();
        }
        platform::Error error;
        // The page is parsed a second time for its problems, as the conversion does not hand back
        // those it recovered from. The tree is not needed and is freed at once; xmlFreeDoc accepts
        // null, should there be no tree.
        xmlFreeDoc(QVHTMLParser::parseError(c.html, &error));
        const QString problems = ParserTest::problems(error).join(QLatin1Char('\n'));
        // Rows with a problem look for it as a part of the joined list, so some can leave out the
        // position. A null problem demands that nothing at all was reported, which shows that
        // permitted characters and names raise no complaint.
        if (c.problem)
            EXPECT_TRUE(problems.contains(QLatin1String(c.problem))) << problems.toStdString();
        else
            EXPECT_EQ(problems, QString());
    }
}

// XML needs a root element; without one the text written would not be XML.
TEST(QVHTMLParser, APageWithoutElementsGivesNoText)
{
    // White space, a comment and a processing instruction are all content without an element. The
    // last text opens like an XML declaration but has no ">" anywhere, so nothing in it closes.
    const char* const pages[] = {"   \n", "<!-- c -->", "<?pi x?>",
                                 "<?xml ver<?xml versiencoding=\"on=<\"0.0\" encoding=\"ISO-8858-1\" stapart6nond"};
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        const Result result = convert(QString::fromUtf8(page));
        EXPECT_TRUE(result.xml.isNull()) << result.xml.toStdString();
        // QStringList::contains compares whole entries, so the wording must match exactly. The
        // position -1:-1 goes with a problem that concerns the page as a whole and has no place in
        // it.
        EXPECT_TRUE(ParserTest::problems(result.error)
                        .contains(QStringLiteral("Parse Error -1:-1 The page has no element to convert.")))
            << ParserTest::problems(result.error).join('\n').toStdString();
    }
}

// Also when the declaration stands inside the page, where it is folded all the same (found by
// fuzzing: the XML then declared an encoding that could not hold its text).
TEST(QVHTMLParser, TextTheDeclaredEncodingCannotHoldIsAnEncodingError)
{
    // The euro sign is not in ISO-8859-1. In the second page latin0, a name for ISO-8859-15, lacks
    // U+00A6, although ISO-8859-1 has it; the declaration there stands inside an i element and its
    // encoding still applies to the whole output.
    const QString pages[] = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p>\u20ac</p>"),
        QStringLiteral("<p>a<i>b<?xml version='1.1' encoding=\"latin0\" ?>\u00a6</i></p>"),
    };
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const Result result = convert(page);
        EXPECT_TRUE(result.xml.isNull()) << result.xml.toStdString();
        const QStringList problems = ParserTest::problems(result.error);
        // Stops here when the list is empty, because last() must not be called on an empty list.
        ASSERT_FALSE(problems.isEmpty());
        // The encoding problem comes last, after any problems the markup gave. Just the start of
        // the line is compared, which leaves the rest of the wording free.
        EXPECT_TRUE(problems.last().startsWith(QStringLiteral("Encoding Error 1:-1 "))) << problems.last().toStdString();
    }
}

}  // namespace
