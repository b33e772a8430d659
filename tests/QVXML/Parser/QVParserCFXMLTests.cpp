// The event-parser back-end: the node model and its ranges from the event parser's
// locations, the XML declaration, DOCTYPE declarations, errors and encodings.
#include "QVXML/Parser/QVParserCFXML.h"

#include "ParserTestSupport.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Feeds strings to the event-based parser and looks at four results: whether it succeeded, the
// dumped tree, the recorded problems and the document itself. parse() gathers them in one value,
// so that a test can go on asking the document after the parser, a local of that function, is
// gone. The table test compares trees and ranges, and the tests after it look at the declaration,
// a DTD read from disk and the two kinds of failure.
struct Parsed {
    bool parsed = false;
    QStringList dump;
    QStringList problems;
    QVXMLRef<QVXMLDocument> document;
};

Parsed parse(const QString& text)
{
    // Neither a document nor a base URL is given, so the document in the result is one that the
    // parser made itself.
    QVParserCFXML parser(nullptr, platform::URL());
    Parsed result;
    result.parsed = parser.parseAsDocumentKind(text, nullptr);
    result.document = parser.document();
    // There may be no document: text that its declared encoding cannot hold is refused without
    // one. The dump then stays empty.
    if (result.document)
        result.dump = ParserTest::dump(*result.document);
    result.problems = ParserTest::problems(parser.parseError());
    return result;
}

TEST(QVParserCFXML, NodesAndRanges)
{
    struct Case {
        const char* name;
        // Ranges without a marker are written out as {location,length}. In the case with
        // references the parts after the start tag measure 2, 5, 3, 3 and 6 units, so the end tag
        // starts at 3 + 19 = 22 and the element is 26 long.
        const char* marked;  // ranges marked ⟦…⟧, numbered by their opening marker
        const char* dump;
    };
    // This back-end's model differs from the one in the position corpus: attributes have no range,
    // a namespace declaration is dumped as an attribute, and a reference splits the text around it
    // into separate nodes.
    const Case cases[] = {
        {"elements, attributes, text and an empty-element tag",
         "⟦⟦<r a='1' xmlns='u'>⟧\n  ⟦⟦<b>⟧⟦x y⟧⟦</b>⟧⟧⟦⟦<c/>⟧⟧⟦</r>⟧⟧",
         "element r #0 open #1 close #8\n  attr a='1' {-}\n  attr xmlns='u' {-}\n  element b #2 open #3 close #5\n"
         "    text 'x y' #4\n  element c #6 open #6 close #6 self-closing"},
        {"references: predefined ones as their character, others by name, character ones in the text",
         "<r>⟦x ⟧⟦&amp;⟧⟦ y ⟧⟦&e;⟧⟦ &#65;⟧</r>",
         "element r {0,26} open {0,3} close {22,4}\n  text 'x ' #0\n  text '&' #1\n  text ' y ' #2\n  text 'e' #3\n"
         "  text ' A' #4"},
        {"comments, instructions and CDATA sections, in the prolog too",
         "⟦<!-- c -->⟧\n⟦<?pi a=\"1\"?>⟧\n<r>⟦<![CDATA[<z>]]>⟧⟦<!--d-->⟧</r>",
         "comment ' c ' #0\npi pi 'a=\"1\"' #1\nelement r {24,30} open {24,3} close {50,4}\n  text '<z>' #2 cdata\n"
         "  comment 'd' #3"},
        {"the XML declaration",
         "⟦<?xml version='1.0' encoding='UTF-8' standalone='yes'?>⟧<r/>",
         "xml 'version='1.0' encoding='UTF-8' standalone='yes'' #0\nelement r {55,4} open {55,4} close {55,4} self-closing"},
        {"the DOCTYPE and its element and attribute-list declarations",
         "⟦<!DOCTYPE r [\n⟦<!ELEMENT r (#PCDATA)>⟧\n⟦<!ATTLIST r a CDATA #IMPLIED b CDATA 'x'>⟧\n<!ENTITY e 'v'>\n"
         "⟦<!-- in -->⟧\n]>⟧\n<r/>",
         "dtd r #0\n  decl <!ELEMENT r (#PCDATA)> #1\n  decl <!ATTLIST r a CDATA #IMPLIED> #2\n  comment ' in ' #3\n"
         "element r {110,4} open {110,4} close {110,4} self-closing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParserTest::MarkedText text(QString::fromUtf8(c.marked));
        const Parsed result = parse(text.text());
        // An entity reference without a declaration does not fail the parse; its name becomes the
        // text.
        EXPECT_TRUE(result.parsed) << result.problems.join('\n').toStdString();
        EXPECT_EQ(result.dump.join('\n'), text.expand(QString::fromUtf8(c.dump)));
    }
}

TEST(QVParserCFXML, DocumentFromTheDeclaration)
{
    // The input is a QString and so already decoded. The declared encoding is kept as the
    // document's property, and the text must fit it, which U+00E9 does in ISO-8859-1.
    const Parsed result = parse(QStringLiteral("<?xml version='1.1' encoding='ISO-8859-1' standalone='yes'?><r>\u00e9</r>"));
    ASSERT_TRUE(result.document);
    EXPECT_EQ(result.document->version(), QStringLiteral("1.1"));
    EXPECT_EQ(result.document->characterEncoding(), QStringLiteral("ISO-8859-1"));
    EXPECT_TRUE(result.document->isStandalone());
    EXPECT_EQ(result.document->rootElement()->stringValue(), QStringLiteral("\u00e9"));
}

// The DOCTYPE's DTD is read (here a local file); its declarations take the DOCTYPE's range.
TEST(QVParserCFXML, DTDFromTheDoctype)
{
    QVParser::initialize();  // the node model reads DTDs through the parser, as at launch
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("b.dtd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!ENTITY publisher \"Q\">\n");
    // Closing flushes QFile's buffer; the parser opens the file by its URL and would otherwise
    // find it without the declaration.
    file.close();
    const QString doctype = QStringLiteral("<!DOCTYPE book PUBLIC \"-//Q//DTD B//EN\" \"%1\">")
                                .arg(QUrl::fromLocalFile(path).toString());
    const Parsed result = parse(doctype + QStringLiteral("<book/>"));
    // Stops the test here, because the lines below dereference both the document and its DTD.
    ASSERT_TRUE(result.document && result.document->DTD());
    const QVXMLRef<QVXMLDTD> DTD = result.document->DTD();
    EXPECT_EQ(DTD->name(), QStringLiteral("book"));
    EXPECT_EQ(DTD->publicID(), QStringLiteral("-//Q//DTD B//EN"));
    EXPECT_EQ(DTD->systemID(), QUrl::fromLocalFile(path).toString());
    const platform::Range whole{0, quint64(doctype.size())};
    EXPECT_EQ(DTD->rangeAdjustedForDocument(nullptr), whole);
    ASSERT_EQ(DTD->childCount(), 1u);
    EXPECT_EQ(DTD->childAtIndex(0)->name(), QStringLiteral("publisher"));
    EXPECT_EQ(DTD->childAtIndex(0)->rangeAdjustedForDocument(nullptr), whole);
}

// Only the first error is recorded, at its line and character; the parse stops there.
TEST(QVParserCFXML, FirstErrorStopsTheParse)
{
    const Parsed result = parse(QStringLiteral("<r>\n<a></b>\n<c/></r>"));
    EXPECT_FALSE(result.parsed);
    ASSERT_EQ(result.problems.size(), 1);
    // The 11 matches a count from the start of the text, not within the line: the first line has 4
    // units with its line feed and the second has 7. The message gives the same place counted from
    // one, hence 12.
    EXPECT_TRUE(result.problems[0].startsWith(QStringLiteral("Parse Error 2:11 "))) << result.problems[0].toStdString();
    EXPECT_TRUE(result.problems[0].endsWith(QStringLiteral(" on line 2, character 12"))) << result.problems[0].toStdString();
    // The element c comes after the mismatched end tag, so its absence shows that no later event
    // reached the tree.
    EXPECT_FALSE(result.dump.join('\n').contains(QStringLiteral("element c")));
}

TEST(QVParserCFXML, TextTheDeclaredEncodingCannotHoldIsAnEncodingError)
{
    const Parsed result = parse(QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?><r>\u20ac</r>"));
    EXPECT_FALSE(result.parsed);
    EXPECT_FALSE(result.document);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems[0].startsWith(QStringLiteral("Encoding Error 1:-1 ")));
}

}  // namespace
