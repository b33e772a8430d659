// The formatter: layouts of both modes, references kept exactly as written (also after
// errors), encodings, nothing external read, and no formatted text where data would be lost.
#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Formatter/QVHTMLParser.h"

#include "../Parser/ParserTestSupport.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Result {
    QString text;
    platform::Error error;
    QStringList problems() const { return ParserTest::problems(error); }
};

Result format(const QString& input, bool checkForMarkup = true)
{
    Result result;
    result.text = QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(input, checkForMarkup, &result.error);
    return result;
}

const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>\n");

struct Golden {
    const char* name;
    const char* input;
    const char* format;       // "Format": check for markup
    const char* forceFormat;  // "Force format"
};

const Golden goldens[] = {
    {"element-only content, comments and processing instructions around the root",
     "<!-- head --><?pi data?><r><a/>\n\n<b><c/></b><!-- c --><?p q?></r><!-- tail -->",
     "<!-- head -->\n<?pi data?>\n<r>\n    <a/>\n    <b>\n        <c/>\n    </b>\n    <!-- c -->\n    <?p q?>\n</r>\n"
     "<!-- tail -->\n",
     "<!-- head -->\n<?pi data?>\n<r>\n    <a/>\n    <b>\n        <c/>\n    </b>\n    <!-- c -->\n    <?p q?>\n</r>\n"
     "<!-- tail -->\n"},
    {"mixed content stays as written, or is laid out run by run",
     "<r><p>Some  <b>bold</b> text\n  and <i>more</i></p></r>",
     "<r>\n    <p>Some  <b>bold</b> text\n  and <i>more</i></p>\n</r>\n",
     "<r>\n    <p>\n        Some\n        <b>bold</b>\n        text\n  and\n        <i>more</i>\n    </p>\n</r>\n"},
    {"CDATA sections count as text",
     "<r><code><![CDATA[ if (a < b) ]]></code><c><![CDATA[x]]><d/></c></r>",
     "<r>\n    <code><![CDATA[ if (a < b) ]]></code>\n    <c><![CDATA[x]]><d/></c>\n</r>\n",
     "<r>\n    <code><![CDATA[ if (a < b) ]]></code>\n    <c>\n        <![CDATA[x]]>\n        <d/>\n    </c>\n</r>\n"},
    {"entity references count as text and stay references",
     "<!DOCTYPE r [<!ENTITY e 'v'>]><r><a>&e;</a><b>&undeclared;<c/></b></r>",
     "<!DOCTYPE r [<!ENTITY e 'v'>]>\n<r>\n    <a>&e;</a>\n    <b>&undeclared;<c/></b>\n</r>\n",
     "<!DOCTYPE r [<!ENTITY e 'v'>]>\n<r>\n    <a>&e;</a>\n    <b>\n        &undeclared;\n        <c/>\n    </b>\n"
     "</r>\n"},
    {"xml:space preserve is respected in both modes, default below it is laid out again",
     "<r><pre xml:space='preserve'>\n <a/> <b> <c/> </b><d xml:space='default'> <e/></d></pre></r>",
     "<r>\n    <pre xml:space=\"preserve\">\n <a/> <b> <c/> </b><d xml:space=\"default\">\n            <e/>\n"
     "        </d></pre>\n</r>\n",
     "<r>\n    <pre xml:space=\"preserve\">\n <a/> <b> <c/> </b><d xml:space=\"default\">\n            <e/>\n"
     "        </d></pre>\n</r>\n"},
    {"namespaces and prefixed attributes are written as declared",
     "<d:r xmlns:d='urn:d' xmlns='urn:x'><a d:k='1'><d:b/></a><x:c xmlns:x='urn:y'/></d:r>",
     "<d:r xmlns:d=\"urn:d\" xmlns=\"urn:x\">\n    <a d:k=\"1\">\n        <d:b/>\n    </a>\n    <x:c xmlns:x=\"urn:y\"/>\n"
     "</d:r>\n",
     "<d:r xmlns:d=\"urn:d\" xmlns=\"urn:x\">\n    <a d:k=\"1\">\n        <d:b/>\n    </a>\n    <x:c xmlns:x=\"urn:y\"/>\n"
     "</d:r>\n"},
    {"a DOCTYPE of an XHTML DTD changes nothing: no <meta> added, empty elements as in XML",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"
     "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>t</title></head><body><p>a<br/>b</p><p></p></body></html>",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
     "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n    <head>\n        <title>t</title>\n    </head>\n    <body>\n"
     "        <p>a<br/>b</p>\n        <p/>\n    </body>\n</html>\n",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
     "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n    <head>\n        <title>t</title>\n    </head>\n    <body>\n"
     "        <p>\n            a\n            <br/>\n            b\n        </p>\n        <p/>\n    </body>\n</html>\n"},
    {"a namespace named by an entity reference, as drawing programs write them",
     "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\"><!ENTITY ns_x \"urn:x\">]>"
     "<svg xmlns=\"&ns_svg;\" xmlns:x=\"&ns_x;\"><g x:a=\"1\"/></svg>",
     "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\"><!ENTITY ns_x \"urn:x\">]>\n"
     "<svg xmlns=\"&ns_svg;\" xmlns:x=\"&ns_x;\">\n    <g x:a=\"1\"/>\n</svg>\n",
     "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\"><!ENTITY ns_x \"urn:x\">]>\n"
     "<svg xmlns=\"&ns_svg;\" xmlns:x=\"&ns_x;\">\n    <g x:a=\"1\"/>\n</svg>\n"},
    {"characters of a document without an encoding declaration are kept as they are",
     "<r><a>\u00e9t\u00e9 \U0001F600</a></r>",
     "<r>\n    <a>\u00e9t\u00e9 \U0001F600</a>\n</r>\n",
     "<r>\n    <a>\u00e9t\u00e9 \U0001F600</a>\n</r>\n"},
};

TEST(QVFormatter, Goldens)
{
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        const Result formatted = format(QString::fromUtf8(golden.input), true);
        EXPECT_EQ(formatted.text, declaration + QString::fromUtf8(golden.format));
        EXPECT_TRUE(formatted.error.isNull()) << formatted.problems().join('\n').toStdString();
        EXPECT_EQ(format(QString::fromUtf8(golden.input), false).text, declaration + QString::fromUtf8(golden.forceFormat));
    }
}

TEST(QVFormatter, FormattingAFormattedDocumentChangesNothing)
{
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        for (const bool checkForMarkup : {true, false}) {
            const QString once = format(QString::fromUtf8(golden.input), checkForMarkup).text;
            EXPECT_EQ(format(once, checkForMarkup).text, once);
        }
    }
}

// One level is the indent string the caller names; only spaces and tabs are layout, so any
// other string formats nothing. Text inside a mixed element is left alone whatever the unit.
TEST(QVFormatter, IndentStringIsOneLevel)
{
    const QString input = QStringLiteral("<r><a><b/></a><p>x <i>y</i>\n z</p></r>");
    struct Case {
        QString indent;
        const char* expected;  // null: no text
    };
    const Case cases[] = {
        {QStringLiteral("    "), "<r>\n    <a>\n        <b/>\n    </a>\n    <p>x <i>y</i>\n z</p>\n</r>\n"},
        {QStringLiteral("\t"), "<r>\n\t<a>\n\t\t<b/>\n\t</a>\n\t<p>x <i>y</i>\n z</p>\n</r>\n"},
        {QStringLiteral(" \t"), "<r>\n \t<a>\n \t \t<b/>\n \t</a>\n \t<p>x <i>y</i>\n z</p>\n</r>\n"},
        {QString(), "<r>\n<a>\n<b/>\n</a>\n<p>x <i>y</i>\n z</p>\n</r>\n"},
        {QStringLiteral("--"), nullptr},
        {QStringLiteral("\u00a0"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indent.toStdString());
        const QString text =
            QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(input, true, nullptr, c.indent);
        if (!c.expected) {
            EXPECT_TRUE(text.isNull());
            continue;
        }
        EXPECT_EQ(text, declaration + QString::fromUtf8(c.expected));
    }
    // The HTML converter takes the same string.
    EXPECT_TRUE(QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(
                    QStringLiteral("<html><body><p>x</p></body></html>"), true, nullptr, QStringLiteral("\t"))
                    .contains(QStringLiteral("\n\t<body>")));
}

// "Format" leaves every element that holds text exactly as written, whatever is inside.
TEST(QVFormatter, FormatNeverChangesTheTextOfAnElementWithText)
{
    const QString element = QStringLiteral(
        "<p class=\"x\">  Odd   spacing,\n\t<b>inline</b> &amp; &lt;tags&gt; &#65;&#x42; &e; <![CDATA[ raw ]]>"
        "<!-- note --> <?pi d?>\n  <i> <u>nested</u> </i>  </p>");
    const QString input = QStringLiteral("<!DOCTYPE r [<!ENTITY e 'v'>]>\n<r>   <a>\n") + element
        + QStringLiteral("</a>\n  </r>");
    const Result formatted = format(input);
    EXPECT_TRUE(formatted.text.contains(QStringLiteral("\n        ") + element + QStringLiteral("\n    </a>")))
        << formatted.text.toStdString();
}

// References come out as written: predefined, character and entity references, declared or
// not, in content and in attribute values, without an error for the undeclared ones.
TEST(QVFormatter, ReferencesStayAsWritten)
{
    const QString input = QStringLiteral(
        "<!DOCTYPE r [<!ENTITY e 'v'>]><r a=\"&lt;&#10;&e;&amp;\"><t>&quot;&apos;&gt;&#x1F600;&#233;&e;&nope;</t></r>");
    const Result formatted = format(input);
    EXPECT_TRUE(formatted.error.isNull()) << formatted.problems().join('\n').toStdString();
    EXPECT_TRUE(formatted.text.contains(QStringLiteral("<r a=\"&lt;&#10;&e;&amp;\">"))) << formatted.text.toStdString();
    EXPECT_TRUE(formatted.text.contains(QStringLiteral("<t>&quot;&apos;&gt;&#x1F600;&#233;&e;&nope;</t>")))
        << formatted.text.toStdString();
}

// The references are protected in the text's UTF-8: multi-byte characters around them, "&"
// that opens no reference, and a private-use character in the text (another sentinel is then
// used) leave every one where it was written.
TEST(QVFormatter, ReferencesAmongOtherCharactersStayAsWritten)
{
    const QString privateUse = QString(QChar(0xE000)) + QChar(0xE001);
    const struct {
        QString input;
        QString kept;
    } cases[] = {
        {QStringLiteral("<r><t>\u00e9&amp;\U0001F600&e;\u4e2d&#233;</t></r>"),
         QStringLiteral("<t>\u00e9&amp;\U0001F600&e;\u4e2d&#233;</t>")},
        {QStringLiteral("<r><!--") + privateUse + QStringLiteral("--><t a=\"&lt;\u00e9&#x20AC;\">&e;") + privateUse
             + QStringLiteral("&gt;</t></r>"),
         QStringLiteral("<t a=\"&lt;\u00e9&#x20AC;\">&e;") + privateUse + QStringLiteral("&gt;</t>")},
        {QStringLiteral("<r a='1' a='2'><t>\u00e9 & &amp; &#1; &e;</t><u>&#x1F600; &e</u><v>&lt;</v></r>"),
         QStringLiteral("<v>&lt;</v>")},
        // Far into the text, after ASCII and characters above the private-use area.
        {QStringLiteral("<r><a>") + QString(5000, u'x') + QString(5000, QChar(0xFFFD)) + QStringLiteral("</a><b>")
             + privateUse + QStringLiteral("&amp;</b></r>"),
         QStringLiteral("<b>") + privateUse + QStringLiteral("&amp;</b>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const Result formatted = format(c.input);
        EXPECT_TRUE(formatted.text.contains(c.kept)) << formatted.text.toStdString();
        EXPECT_FALSE(formatted.text.contains(QChar(0xE002))) << formatted.text.toStdString();
    }
}

// libxml2's recovery drops every reference after the first error; the formatted text of a
// document with errors still holds them all, and comes with the error.
TEST(QVFormatter, RecoverableErrorsKeepTheReferencesThatFollow)
{
    const Result formatted = format(QStringLiteral("<r a='1' a='2'><t>&amp; &lt; &e; &#65;</t><u>&e;</u></r>"));
    ASSERT_FALSE(formatted.text.isNull()) << formatted.problems().join('\n').toStdString();
    EXPECT_TRUE(formatted.text.contains(QStringLiteral("<t>&amp; &lt; &e; &#65;</t>"))) << formatted.text.toStdString();
    EXPECT_TRUE(formatted.text.contains(QStringLiteral("<u>&e;</u>")));
    ASSERT_EQ(formatted.problems().size(), 1);
    EXPECT_TRUE(formatted.problems()[0].startsWith(QStringLiteral("Parse Error 1:"))) << formatted.problems()[0].toStdString();
}

// A text that holds every private-use character leaves no character to protect references
// with: after an error its formatted text is refused rather than possibly missing some.
TEST(QVFormatter, UnprotectableReferencesAfterAnErrorAreNotRisked)
{
    QString everyPrivateUseCharacter;
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c)
        everyPrivateUseCharacter += QChar(c);
    const QString clean = QStringLiteral("<r><!--") + everyPrivateUseCharacter + QStringLiteral("--><a>&amp;</a></r>");
    EXPECT_TRUE(format(clean).text.contains(QStringLiteral("<a>&amp;</a>")));
    const Result withError = format(QStringLiteral("<r a='1' a='2'><!--") + everyPrivateUseCharacter
                                    + QStringLiteral("--><a>&amp;</a></r>"));
    EXPECT_TRUE(withError.text.isNull());
    EXPECT_TRUE(withError.problems().last().startsWith(QStringLiteral("Format Error "))) << withError.problems().join('\n').toStdString();
}

// Each malformed text gives problems with a line and a column; where the parse broke off
// before the end (the rest would be missing), there is no formatted text.
TEST(QVFormatter, MalformedInput)
{
    struct Case {
        const char* name;
        const char* input;
        bool formatted;
        const char* firstProblem;  // start of the first problem line
    };
    const Case cases[] = {
        {"mismatched end tag, the rest read as content after the root", "<r>\n<a>x</b> y</a>\n</r>", false,
         "Parse Error 2:"},
        {"content after the root element", "<r/>\n<s/>", false, "Parse Error 2:"},
        {"one character after the root element", "<r/>\nx", false, "Parse Error 2:"},
        {"a bracket at the end of an unclosed root", "<r>\n<a/><", false, "Parse Error 2:"},
        {"unclosed root", "<r>\n<a>text", true, "Parse Error 2:"},
        {"bare ampersand", "<r>\n a & b</r>", true, "Parse Error 2:"},
        {"invalid character reference", "<r>&#1;</r>", true, "Parse Error 1:"},
        {"empty text", "", false, "Parse Error 1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result formatted = format(QString::fromUtf8(c.input));
        EXPECT_EQ(!formatted.text.isNull(), c.formatted) << formatted.text.toStdString();
        ASSERT_FALSE(formatted.problems().isEmpty());
        EXPECT_TRUE(formatted.problems()[0].startsWith(QString::fromUtf8(c.firstProblem)))
            << formatted.problems().join('\n').toStdString();
        for (const QString& problem : formatted.problems())
            EXPECT_FALSE(problem.contains(QStringLiteral(" -1:-1 "))) << problem.toStdString();
    }
}

// libxml2 writes a subset back from what it declared: parameter entity references would be
// gone (with everything an external one declares), a subset of comments only dropped, and
// the rest re-spelled. The subset comes back exactly as written instead.
TEST(QVFormatter, InternalSubsetStaysAsWritten)
{
    const char* const subsets[] = {
        "<!DOCTYPE r [\n  <!ENTITY % local SYSTEM \"local.ent\">\n  %local;\n]>",
        "<!DOCTYPE r [<!ENTITY % p \"<!ELEMENT r ANY>\"> %p;]>",
        "<!DOCTYPE r SYSTEM \"r.dtd\" [ <!-- only a comment --> <?pi ]?> ]>",
        "<!DOCTYPE r PUBLIC \"-//Q//R//EN\" \"r.dtd\" [<!ATTLIST r a CDATA 'x' b (y|z) #IMPLIED>\n<!ENTITY e \"]>\">]>",
        // The references a parameter entity declares are not counted twice.
        "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY x '&#60;&amp;'>\"> %p; <!ENTITY y '&#x3E;&x;'>]>",
    };
    for (const char* subset : subsets) {
        SCOPED_TRACE(subset);
        const QString doctype = QString::fromUtf8(subset);
        for (const bool checkForMarkup : {true, false}) {
            const Result formatted = format(QStringLiteral("<!-- <!DOCTYPE x [ ]> -->") + doctype
                                            + QStringLiteral("<r><a>&e;&x;</a></r>"), checkForMarkup);
            EXPECT_TRUE(formatted.error.isNull()) << formatted.problems().join('\n').toStdString();
            EXPECT_EQ(formatted.text, declaration + QStringLiteral("<!-- <!DOCTYPE x [ ]> -->\n") + doctype
                                          + QStringLiteral("\n<r>\n    <a>&e;&x;</a>\n</r>\n"));
        }
    }
}

// libxml2 collapses the blanks in the values of attributes declared with a type other than
// CDATA; formatting leaves them as written.
TEST(QVFormatter, DeclaredAttributeValuesStayAsWritten)
{
    const Result formatted = format(QStringLiteral(
        "<!DOCTYPE r [<!ATTLIST r id ID #IMPLIED t NMTOKENS #IMPLIED>]><r id=\" x \" t=\"  p   q \"><b/></r>"));
    EXPECT_TRUE(formatted.text.contains(QStringLiteral("<r id=\" x \" t=\"  p   q \">\n    <b/>\n</r>")))
        << formatted.text.toStdString();
}

// A default or fixed xml:space that the internal subset declares is respected like a written one.
TEST(QVFormatter, DeclaredSpacePreservationIsRespected)
{
    const QString input = QStringLiteral(
        "<!DOCTYPE r [<!ATTLIST pre xml:space (preserve) #FIXED 'preserve'><!ATTLIST d:code xml:space "
        "(default|preserve) 'preserve'><!ATTLIST p xml:space (default|preserve) #IMPLIED>]>"
        "<r xmlns:d='urn:d'><pre>  x <b/>\n  y</pre><d:code> <i/> </d:code><p> <i/> </p></r>");
    for (const bool checkForMarkup : {true, false}) {
        const Result formatted = format(input, checkForMarkup);
        EXPECT_TRUE(formatted.text.contains(QStringLiteral("\n    <pre>  x <b/>\n  y</pre>\n    <d:code> <i/> </d:code>\n"
                                                           "    <p>\n        <i/>\n    </p>\n")))
            << formatted.text.toStdString();
    }
}

// libxml2 reads every line end as "\n": a text written with "\r\n" throughout keeps them,
// also inside an element left as it stands and in the internal subset.
TEST(QVFormatter, CRLFLineEndsAreKept)
{
    const Result crlf = format(QStringLiteral("<!DOCTYPE r [\r\n<!ENTITY e 'v'>\r\n]>\r\n<r>\r\n<a>x\r\ny</a><b/></r>\r\n"));
    EXPECT_EQ(crlf.text, QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [\r\n<!ENTITY e 'v'>\r\n]>\r\n<r>\r\n"
                                        "    <a>x\r\ny</a>\r\n    <b/>\r\n</r>\r\n"));
    // Also inside CDATA sections, whose line ends libxml2 would hand over as written: one
    // "\r\n" each, however often the text is formatted.
    const QString cdata = QStringLiteral("<r>\r\n<a><![CDATA[x\r\ny\rz]]></a><b/></r>\r\n");
    const QString once = format(cdata).text;
    EXPECT_EQ(once, QStringLiteral("<?xml version=\"1.0\"?>\r\n<r>\r\n    <a><![CDATA[x\r\ny\r\nz]]></a>\r\n    <b/>\r\n"
                                   "</r>\r\n"));
    EXPECT_EQ(format(once).text, once);
    // Mixed line ends say nothing: the formatted text has "\n".
    const Result mixed = format(QStringLiteral("<r>\r\n<a>x\ny</a></r>"));
    EXPECT_EQ(mixed.text, declaration + QStringLiteral("<r>\n    <a>x\ny</a>\n</r>\n"));
}

// The declaration keeps its encoding, and every character stays as it is, wherever it
// stands: also one that the C library's converter of that name lacks (Shift_JIS "～", which
// the editor's converter reads as U+FF5E), in a comment and a CDATA section.
TEST(QVFormatter, DeclaredEncodingIsKept)
{
    struct Case {
        const char* encoding;
        const char* content;
        const char* formatted;  // the root's children as laid out
    };
    const Case cases[] = {
        {"ISO-8859-1", "<a>\u00e9l\u00e8ve</a>", "    <a>\u00e9l\u00e8ve</a>\n"},
        {"Shift_JIS", "<!--\uff5e--><b><![CDATA[\uff5e]]></b><c>\uff5e</c><d e=\"\uff5e\"/>",
         "    <!--\uff5e-->\n    <b><![CDATA[\uff5e]]></b>\n    <c>\uff5e</c>\n    <d e=\"\uff5e\"/>\n"},
        {"TIS-620", "<!--\u0e2a--><b><![CDATA[\u0e2a]]></b>", "    <!--\u0e2a-->\n    <b><![CDATA[\u0e2a]]></b>\n"},
        {"UTF-16", "<a>\u00e9l\u00e8ve</a>", "    <a>\u00e9l\u00e8ve</a>\n"},
        // Found by fuzzing: in UTF-7 the declaration itself is encoded, so a dump read back by
        // detection would give the bytes as text.
        {"UTF-7", "<a>\u00e9l\u00e8ve</a>", "    <a>\u00e9l\u00e8ve</a>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const Result formatted = format(
            QStringLiteral("<?xml version='1.0' encoding='%1'?><r>%2</r>").arg(c.encoding, QString::fromUtf8(c.content)));
        EXPECT_TRUE(formatted.error.isNull()) << formatted.problems().join('\n').toStdString();
        EXPECT_EQ(formatted.text, QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<r>\n%2</r>\n")
                                      .arg(c.encoding, QString::fromUtf8(c.formatted)));
    }
}

TEST(QVFormatter, TextTheDeclaredEncodingCannotHoldIsAnEncodingError)
{
    const Result formatted = format(QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?><r>\u20ac</r>"));
    EXPECT_TRUE(formatted.text.isNull());
    ASSERT_EQ(formatted.problems().size(), 1);
    EXPECT_TRUE(formatted.problems()[0].startsWith(QStringLiteral("Encoding Error 1:-1 ")));
    EXPECT_TRUE(formatted.problems()[0].contains(QStringLiteral("\"ISO-8859-1\" is unsupported")));
}

// The DTD and the entity named below exist and are broken: reading either would show.
TEST(QVFormatter, NothingExternalIsRead)
{
    QTemporaryDir folder;
    const QString dtd = folder.filePath(QStringLiteral("broken.dtd"));
    const QString entity = folder.filePath(QStringLiteral("broken.ent"));
    for (const QString& path : {dtd, entity}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!ELEMENT <<< broken & <a></b>");
    }
    const QString input = QStringLiteral("<!DOCTYPE r SYSTEM \"file://%1\" [<!ENTITY x SYSTEM \"file://%2\">]>"
                                         "<r><a>&x;</a></r>")
                              .arg(dtd, entity);
    const Result formatted = format(input);
    EXPECT_TRUE(formatted.error.isNull()) << formatted.problems().join('\n').toStdString();
    EXPECT_TRUE(formatted.text.contains(QStringLiteral("<a>&x;</a>"))) << formatted.text.toStdString();
}

TEST(QVFormatter, TooDeepADocumentIsRefused)
{
    const int depth = QVFormatter::MaximumDepth + 10;
    const QString input = QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    const Result formatted = format(input);
    EXPECT_TRUE(formatted.text.isNull());
    ASSERT_FALSE(formatted.problems().isEmpty());
    EXPECT_TRUE(formatted.problems()[0].contains(QStringLiteral("Excessive depth in document: 2048")));
}

// Beyond libxml2's ordinary limit of 10,000,000 bytes per text node.
TEST(QVFormatter, HugeTextNodesFormat)
{
    const QString text = QStringLiteral("word ").repeated(2'200'000);
    const Result formatted = format(QStringLiteral("<r><a>") + text + QStringLiteral("</a></r>"));
    EXPECT_TRUE(formatted.error.isNull()) << formatted.problems().join('\n').toStdString();
    EXPECT_EQ(formatted.text.size(), declaration.size() + text.size() + 21);
}

}  // namespace
