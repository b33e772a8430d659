// Malformed, hostile and huge inputs: every one gives problems with a line (and, where
// libxml2 knows it, a column) and the tree built up to the problem; none crashes or hangs.
#include "ParserTestSupport.h"

#include "QVXML/Model/QVXMLElement.h"
#include "platform/UTF8Text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;
using ParserTest::dump;
using ParserTest::parse;
using ParserTest::problems;

struct Case {
    const char* name;
    std::string_view input;  // UTF-8, NUL characters included
    std::vector<const char*> problems;  // "kind line:column" of each problem, in order
    std::vector<const char*> tree;
};

// libxml2's own messages are not compared: only kinds and places.
QStringList placesOf(const QStringList& problems)
{
    QStringList places;
    for (const QString& problem : problems)
        places << problem.section(u' ', 0, 2);
    return places;
}

const Case cases[] = {
    {"elements left open at the end",
     "<r>\n  <a>text</a>\n  <b>",
     {"Parse Error 3:6", "Parse Error 3:-1"},
     {"element r {0,0} open {0,3} close {-}", "  element a {6,11} open {6,3} close {13,4}", "    text 'text' {9,4}",
      "  element b {20,0} open {20,3} close {-}"}},
    {"an end tag that matches no start tag",
     "<r>\n<a>\n</b></r>",
     {"Parse Error 3:5"},
     {"element r {0,0} open {0,3} close {-}", "  element a {4,0} open {4,3} close {-}"}},
    {"an attribute value that runs into the next tag",
     "<r>\n<a b=\"1></a></r>",
     {"Parse Error 2:9", "Parse Error 2:9", "Parse Error 2:9", "Parse Error 2:9", "Parse Error 2:9",
      "Parse Error 2:9"},
     {"element r {0,0} open {0,3} close {-}"}},
    {"an unquoted attribute value",
     "<r><a b=1/><c/></r>",
     {"Parse Error 1:9", "Parse Error 1:9", "Parse Error 1:9", "Parse Error 1:9", "Parse Error 1:9",
      "Parse Error 1:9"},
     {"element r {0,0} open {0,3} close {-}"}},
    {"an attribute given twice",
     "<r><a x=\"1\" x=\"2\"/></r>",
     {"Parse Error 1:18"},
     {"element r {0,0} open {0,3} close {-}"}},
    {"text cut off inside a start tag",
     "<?xml version=\"1.0\"?>\n<r><a x='1'>t</a><b",
     {"Parse Error 2:20"},
     {"xml ' version=\"1.0\"' {0,21}", "element r {22,0} open {22,3} close {-}",
      "  element a {25,14} open {25,9} close {35,4}", "    attr x='1' {28,5}", "    text 't' {34,1}",
      "  element b {39,0} open {39,2} close {-}"}},
    {"a reference to an undeclared entity: the text before it stays",
     "<r>a &undefined; b</r>",
     {"Parse Error 1:17"},
     {"element r {0,0} open {0,3} close {-}", "  text 'a' {3,2}"}},
    {"an ampersand that starts no reference",
     "<r>AT&T</r>",
     {"Parse Error 1:8"},
     {"element r {0,0} open {0,3} close {-}", "  text 'AT' {3,2}"}},
    {"text at the end of an element left open",
     "<r><a/>tail",
     {"Parse Error 1:12", "Parse Error 1:-1"},
     {"element r {0,0} open {0,3} close {-}", "  element a {3,4} open {3,4} close {3,4} self-closing",
      "  text 'tail' {7,4}"}},
    {"text before a mismatched end tag",
     "<r>text</b>",
     {"Parse Error 1:12"},
     {"element r {0,0} open {0,3} close {-}", "  text 'text' {3,4}"}},
    {"a character reference to a character XML forbids",
     "<r>&#0;</r>",
     {"Parse Error 1:8"},
     {"element r {0,0} open {0,3} close {-}"}},
    {"an entity whose replacement text is not balanced: its problems stand at the reference, not in the entity's text",
     "<!DOCTYPE r [<!ENTITY e \"<a>\">]>\n\n<r>&e;</r>",
     {"Parse Error 3:4", "Parse Error 3:7"},
     {"dtd r {0,32}", "  entity e '<a>' {13,17}", "element r {34,0} open {34,3} close {-}",
      "  element a {37,3} open {37,3} close {-}"}},
    {"text after the root element",
     "<r/>\ntext",
     {"Parse Error 2:1"},
     {"element r {0,4} open {0,4} close {0,4} self-closing"}},
    // The text is what libxml2 reads, whatever its first characters look like: not UTF-16
    // ("<", NUL, "?", NUL, ...), and a U+FEFF at its start is a character, not a mark (a
    // file with two marks), which no document may start with.
    {"characters alternating with NUL, as UTF-16 read as single bytes",
     "<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0'\0\x31\0.\0\x30\0'\0?\0>\0<\0r\0/\0>\0"sv,
     {"Parse Error 1:2", "Parse Error 1:2"},
     {}},
    {"a U+FEFF before the XML declaration", "\xEF\xBB\xBF<?xml version=\"1.0\"?><r/>", {"Parse Error 1:1"}, {}},
    {"a U+FEFF before the root element", "\xEF\xBB\xBF<r>x</r>", {"Parse Error 1:1"}, {}},
};

TEST(MalformedDocuments, ProblemsWithPlacesAndTheTreeUpToThem)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParserTest::Parse p = parse(platform::stringFromUTF8(QByteArrayView(c.input.data(), c.input.size())));
        QStringList expectedProblems, expectedTree;
        for (const char* line : c.problems)
            expectedProblems << QString::fromUtf8(line);
        for (const char* line : c.tree)
            expectedTree << QString::fromUtf8(line);
        EXPECT_EQ(placesOf(problems(p.parser->parseError())), expectedProblems);
        ASSERT_NE(p.document(), nullptr);
        EXPECT_EQ(dump(*p.document()), expectedTree);
    }
}

// A new untitled document is an empty text: it has an empty document beside the problem,
// as a DTD would, read as XML or with the kind left to the parser.
TEST(MalformedDocuments, AnEmptyTextGivesAProblemAndAnEmptyDocument)
{
    for (const QVXMLDocumentKind kind : {QVXMLDocumentKindXML, QVXMLDocumentKindDetect}) {
        SCOPED_TRACE(kind);
        const ParserTest::Parse p = parse(QString(), kind);
        EXPECT_EQ(placesOf(problems(p.parser->parseError())), QStringList{"Parse Error 1:1"});
        ASSERT_NE(p.document(), nullptr);
        EXPECT_EQ(dump(*p.document()), QStringList());
    }
}

TEST(MalformedDocuments, EntityBombsStopWithAProblem)
{
    // The exponential "billion laughs" and an entity loop, stopped by libxml2's own checks,
    // and a large entity referenced many times, stopped by the parser's limit on the
    // replacement text of one parse.
    QString laughs = QStringLiteral("<!DOCTYPE r [<!ENTITY l0 \"lol\">");
    for (int i = 1; i <= 9; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
    laughs += QStringLiteral("]>\n<r>&l9;</r>");
    const QString loop = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\n<r>&a;</r>");
    const QString wide = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"%1\">]>\n<r>%2</r>")
                             .arg(QString(100'000, u'x'), QStringLiteral("&a;").repeated(1'000));
    for (const QString& text : {laughs, loop, wide}) {
        SCOPED_TRACE(text.left(60).toStdString());
        const ParserTest::Parse p = parse(text);
        const QStringList found = problems(p.parser->parseError());
        ASSERT_FALSE(found.isEmpty());
        EXPECT_TRUE(found.last().startsWith(QStringLiteral("Parse Error 2:"))) << found.last().toStdString();
        const QVXMLRef<QVXMLElement> root = p.document()->rootElement();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->childCount(), 0u);
    }

    // The same entity named in attribute values, which libxml2 leaves to us to expand: the
    // parse stops once their replacement text passes the limit.
    const QString attributes = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"%1\">]>\n<r>%2</r>")
                                   .arg(QString(100'000, u'x'), QStringLiteral("<e v='&a;'/>").repeated(1'000));
    const ParserTest::Parse p = parse(attributes);
    const QStringList found = problems(p.parser->parseError());
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Parse Error 2:"))) << found[0].toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("Entity expansion stopped"))) << found[0].toStdString();
    EXPECT_LE(p.document()->rootElement()->childCount(), 101u);
}

TEST(MalformedDocuments, NestingDeeperThanLibxml2BuildsStopsThere)
{
    const int levels = 100'000;
    const QString text = QStringLiteral("<a>").repeated(levels) + u'x' + QStringLiteral("</a>").repeated(levels);
    const ParserTest::Parse p = parse(text);
    EXPECT_EQ(placesOf(problems(p.parser->parseError())), QStringList{"Parse Error 1:769"});
    int depth = 0;
    for (QVXMLNodePtr node = p.document()->rootElement(); node; node = node->childAtIndex(0))
        ++depth;
    EXPECT_EQ(depth, 256);
}

}  // namespace
