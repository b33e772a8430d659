// A text that parses cleanly is formatted while it is parsed, with no tree; the result, and
// the problems, are those of the route through the tree, in both modes: on a table of the
// spellings the layout and libxml2's serializer treat specially, and on every real file in
// the tests' data. Texts the tree builder acts on go through the tree.
#include "QVXML/Formatter/QVFormatter.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

namespace {

struct Outcome {
    QString text;
    platform::Error error;
    bool streamed = false;
};

Outcome formatted(const QString& input, bool checkForMarkup, bool streams, const QString& indent)
{
    QVFormatter formatter(checkForMarkup, indent);
    formatter.setStreams(streams);
    formatter.format(input);
    return {formatter.parseCompleted() ? formatter.formattedXMLString() : QString(), formatter.parseError(),
            formatter.wroteWhileParsing()};
}

// Both modes and two indent units: the same text and problems as through the tree. Answers
// whether every run was written while parsing.
bool expectSameAsTree(const QString& input)
{
    bool streamed = true;
    for (const QString& indent : {QStringLiteral("    "), QStringLiteral("\t")}) {
        for (bool checkForMarkup : {true, false}) {
            SCOPED_TRACE(checkForMarkup ? "format" : "force format");
            const Outcome tree = formatted(input, checkForMarkup, false, indent);
            const Outcome stream = formatted(input, checkForMarkup, true, indent);
            EXPECT_FALSE(tree.streamed);
            EXPECT_EQ(stream.text.toStdString(), tree.text.toStdString());
            EXPECT_EQ(stream.error.description().toStdString(), tree.error.description().toStdString());
            streamed = streamed && stream.streamed;
        }
    }
    return streamed;
}

struct Case {
    const char* name;
    const char* input;
    bool streams;  // written while parsing, or through the tree
};

const Case cases[] = {
    {"declaration, markup around the root, DOCTYPE with a subset holding comments and PIs",
     "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n<!-- a --><?b c?>\n"
     "<!DOCTYPE r [\n<!-- in the subset --><?pi in?>\n<!ENTITY e 'v'>\n<!ATTLIST r a CDATA 'd'>\n]>\n"
     "<?after doctype?><r>\n  <x/>\n</r>\n<!-- end -->",
     true},
    {"DOCTYPE without a subset", "<!DOCTYPE r SYSTEM \"r.dtd\"><r><x/> </r>", true},
    {"namespaces, quotes in their names, prefixed attributes, a defaulted xmlns",
     "<!DOCTYPE r [<!ATTLIST x xmlns:d CDATA #FIXED 'urn:d'>]>"
     "<r xmlns='u' xmlns:p=\"a'b\" p:x='1&#10;2&#9;3&quot;&lt;&gt;&amp;'><p:y xmlns=''/><x/></r>",
     true},
    {"escapes in text, references kept, characters beyond ASCII",
     "<r>\n  <a>x &lt;&gt;&amp; &#13; y &e; \xc3\xa9 \xf0\x9f\x98\x80</a>\n</r>", true},
    {"CDATA: adjacent sections are one, \"]]>\" split, an empty one",
     "<r>\n <b> <![CDATA[one]]]]><![CDATA[>two]]> <![CDATA[]]> </b>\n <c><![CDATA[a]]><![CDATA[b]]></c></r>", true},
    {"mixed content: text before, after and only between elements",
     "<r><m> text <i> <j/> </i> tail </m><n><i>x</i> after</n><o><i/>  <j/></o><p>  <i/></p></r>", true},
    {"blank, empty and text-only elements", "<r><e>   </e><f/><g></g><h> x </h>\n\n</r>", true},
    {"xml:space preserve and default",
     "<r><w xml:space='preserve'> <x>  <y/> </x><z xml:space='default'> <k/> </z></w><v xml:space='other'> <k/> </v></r>",
     true},
    {"line ends written as CRLF throughout", "<r>\r\n  <a>x</a>\r\n  <b/>\r\n</r>\r\n", true},
    {"deep nesting with text at the end of an outer element",
     "<r><a><b><c> <d/> </c></b> text</a><a><b><c> <d/> </c></b></a></r>", true},
    {"an error: through the tree", "<r><a></b></r>", false},
    {"text after the root: through the tree", "<r/>x", false},
    {"an xml:id attribute: through the tree", "<r><a xml:id='i'/><b xml:id='i'/></r>", false},
    {"ID attributes declared: through the tree",
     "<!DOCTYPE r [<!ATTLIST a id ID #IMPLIED>]><r><a id='i'/><a id='i'/></r>", false},
    {"xml:space declared: through the tree",
     "<!DOCTYPE r [<!ATTLIST p xml:space (default|preserve) 'preserve'>]><r><p> <a/> </p></r>", false},
};

TEST(QVFormatterStreaming, SameAsThroughTheTree)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expectSameAsTree(QString::fromUtf8(c.input)), c.streams);
    }
}

// The parser reads a long text's UTF-8 a piece at a time, each cut after a ">": references and
// characters beyond the BMP throughout, a text node far longer than a piece, and no ">" at
// all in its last stretch.
TEST(QVFormatterStreaming, LongTextReadInPiecesSameAsThroughTheTree)
{
    QString text = QStringLiteral("<r>\n");
    for (int i = 0; i < 6000; ++i)
        text += QStringLiteral("  <p n='%1'>a &amp; b &#x1F600; \U0001F600 &e;</p>\n").arg(i);
    text += QStringLiteral("  <t>");
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("x &lt; \u00e9 ");
    text += QStringLiteral("</t>\n</r>\n<!--")
        + QString(200000, u'-').replace(QStringLiteral("--"), QStringLiteral("- ")) + QStringLiteral("-->");
    EXPECT_TRUE(expectSameAsTree(text));
}

TEST(QVFormatterStreaming, RealFilesSameAsThroughTheTree)
{
    int streamed = 0;
    QDirIterator it(QuorvelTest::dataPath(QString()), {"*.xml", "*.xsd", "*.xsl", "*.xhtml", "*.svg", "*.dtd"},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        SCOPED_TRACE(path.toStdString());
        streamed += expectSameAsTree(QString::fromUtf8(file.readAll())) ? 1 : 0;
    }
    // Most are clean: the comparison is not only of the tree with itself.
    EXPECT_GT(streamed, 20);
}

}  // namespace
