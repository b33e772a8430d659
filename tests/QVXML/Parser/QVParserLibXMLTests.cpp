// The parse driver: the encoding check, document kinds, the problems it places itself, the
// XML declaration, processing-instruction pseudo-attributes, the kinds of libxml2's problems,
// and the node model's parsing constructor.
#include "ParserTestSupport.h"

#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVParserLibXML.h"

#include <gtest/gtest.h>

namespace {

using ParserTest::dump;
using ParserTest::parse;
using ParserTest::problems;
using platform::URL;

// Exercises the libxml2 back-end from its first check of the text to the finished node model.
// Tests either create a parser and call it step by step or use the support function that does
// both, then read two textual views: problems as kind, line, column and message, and the tree as
// dump lines with {location,length} ranges. Text passes the encoding check before a tree is built,
// and the document kind decides which parse follows. The last tests compare namespace problems
// with those the formatter reports and enter through the document's own parsing constructor.
TEST(QVParserLibXML, TextTheDeclaredEncodingCannotHoldIsNotParsed)
{
    const QVXMLRef<QVXMLDocument> given = QVXMLDocument::document();
    // One parser serves the whole test, so the parses below also show that a later call is not
    // affected by what an earlier one left behind.
    const std::unique_ptr<QVParser> parser = QVParser::create(given, URL(), 0, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    EXPECT_FALSE(parser->parseAsDocumentKindOptions(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u20ac</r>"), &kind, 0));
    EXPECT_EQ(problems(parser->parseError()),
              QStringList{"Encoding Error 1:-1 Either the specified encoding \"ISO-8859-1\" is unsupported, or else "
                          "the document cannot be converted to this encoding without losing data."});
    // A refused text leaves the parser with the document it was created with; a successful parse,
    // further down, replaces it with another one.
    EXPECT_EQ(parser->document(), given);

    // Every encoding ICU converts is one a text may declare, also those without a name in the
    // standard lists.
    for (const char* text : {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u00e9</r>",
                             "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\u20ac\U0001F600</r>", "<r>\u20ac</r>",
                             "<?xml version=\"1.0\" encoding=\"TIS-620\"?><r>\u0e2a\u0e27\u0e31\u0e2a</r>",
                             "<?xml version=\"1.0\" encoding=\"windows-874\"?><r>\u0e2a\u0e27\u0e31\u0e2a</r>",
                             "<?xml version=\"1.0\" encoding=\"ISO-8859-11\"?><r>\u0e2a\u0e27\u0e31\u0e2a</r>",
                             "<?xml version=\"1.0\" encoding=\"EUC-TW\"?><r>\u4e2d\u6587\u7e41\u9ad4</r>",
                             "<?xml version=\"1.0\" encoding=\"windows-949\"?><r>\ud55c\uad6d\uc5b4 \ub611</r>",
                             "<?xml version=\"1.0\" encoding=\"CP949\"?><r>\ud55c\uad6d\uc5b4 \ub611</r>",
                             "<?xml version=\"1.0\" encoding=\"x-mac-cyrillic\"?><r>\u041f\u0440\u0438</r>"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parser->parseAsDocumentKindOptions(QString::fromUtf8(text), &kind, 0));
        // The first text left an Encoding Error in this parser, so a null error here means that a
        // new parse starts with a clear record.
        EXPECT_TRUE(parser->parseError().isNull());
        EXPECT_NE(parser->document(), given);
    }
    // An encoding nobody knows is named as declared.
    EXPECT_FALSE(parser->parseAsDocumentKindOptions(QStringLiteral("<?xml version=\"1.0\" encoding=\"x-none\"?><r/>"),
                                                    &kind, 0));
    // Asking for value(0) gives an empty string when there is no problem, so a missing error fails
    // the expectation instead of reading outside the list. The same idiom is used in the tests
    // below.
    EXPECT_TRUE(problems(parser->parseError()).value(0).contains(QStringLiteral("\"x-none\"")));
}

// A Unicode encoding holds every character, but not a broken surrogate pair: the check looks
// at the text four code units at a time, so the cases put the surrogates on both sides of
// such a block's edges.
TEST(QVParserLibXML, BrokenSurrogatePairsAreNotParsed)
{
    // Together the two units are the pair for U+1F600; either alone, or the two in reverse order,
    // is not a character.
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;
    // The start tag takes units 0 to 2, so a pair right after it has its high half at 3, the last
    // unit of the first block, and its low half at 4, the first of the next. With "ab" in between,
    // the pair sits at 5 and 6, inside the second block. After the seven units of an empty r
    // element, a lone high surrogate is unit 7: it ends both a block and the text, with nothing
    // behind it to look at.
    struct Case {
        QString text;
        bool parsed;
    } cases[] = {
        {QStringLiteral("<r>") + QChar(high) + QChar(low) + QStringLiteral("</r>"), true},
        {QStringLiteral("<r>ab") + QChar(high) + QChar(low) + QStringLiteral("</r>"), true},
        {QStringLiteral("<r>") + QChar(high) + QStringLiteral("</r>"), false},
        {QStringLiteral("<r>") + QChar(low) + QStringLiteral("</r>"), false},
        {QStringLiteral("<r>") + QChar(low) + QChar(high) + QStringLiteral("</r>"), false},
        {QStringLiteral("<r>") + QChar(high) + QChar(high) + QChar(low) + QStringLiteral("</r>"), false},
        {QStringLiteral("<r></r>") + QChar(high), false},
        {QStringLiteral("<r></r>") + QChar(high) + QChar(low), true},
    };
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    for (const Case& c : cases) {
        // The trace gives the length in code units, since a broken pair has no faithful UTF-8 form
        // to print. A length of 8 stands for the three cases with a lone surrogate.
        SCOPED_TRACE(c.text.toStdU16String().size());
        const std::unique_ptr<QVParser> parser = QVParser::create(nullptr, URL(), 0, nullptr);
        EXPECT_EQ(parser->parseAsDocumentKindOptions(c.text, &kind, 0), c.parsed);
        // Ties the two results together: a text that is refused must be refused by the encoding
        // check. A failure from libxml2 itself would not satisfy this.
        EXPECT_EQ(problems(parser->parseError()).value(0).startsWith(QStringLiteral("Encoding Error")), !c.parsed);
    }
}

TEST(QVParserLibXML, DocumentKinds)
{
    const QString DTDText = QStringLiteral("<!ENTITY e \"v\">\n<!-- c -->");
    const QString XMLText = QStringLiteral("<r>a</r>");

    // Detect: a DTD text with declarations stays a DTD...
    ParserTest::Parse detected = parse(DTDText, QVXMLDocumentKindDetect);
    EXPECT_TRUE(detected.parser->parseError().isNull());
    // The DTD node of a DTD text has neither name nor range, as no DOCTYPE stands in the text. The
    // entity takes the first 15 units, the line feed is unit 15, and the comment follows at 16.
    EXPECT_EQ(dump(*detected.document()), (QStringList{"dtd  {-}", "  entity e 'v' {0,15}", "  comment ' c ' {16,10}"}));
    EXPECT_TRUE(detected.document()->isDTD());

    // ... an XML text is parsed again as XML, without the problems of the DTD attempt...
    detected = parse(XMLText, QVXMLDocumentKindDetect);
    EXPECT_TRUE(detected.parser->parseError().isNull());
    EXPECT_EQ(dump(*detected.document()), (QStringList{"element r {0,8} open {0,3} close {4,4}", "  text 'a' {3,1}"}));

    // ... and so is a DTD text without declarations, with the XML parse's problems.
    detected = parse(QStringLiteral("<!-- only a comment -->"), QVXMLDocumentKindDetect);
    EXPECT_EQ(problems(detected.parser->parseError()).size(), 1);
    // The document comes from the second parse, so the DTD node of the first attempt must not
    // survive in it.
    EXPECT_FALSE(detected.document()->DTD());

    // A DTD parse of an XML text: an empty DTD node and the DTD parser's problems.
    const ParserTest::Parse asDTD = parse(XMLText, QVXMLDocumentKindDTD);
    EXPECT_FALSE(asDTD.parser->parseError().isNull());
    EXPECT_EQ(dump(*asDTD.document()), QStringList{"dtd  {-}"});

    // An unknown kind parses nothing.
    const std::unique_ptr<QVParser> parser = QVParser::create(nullptr, URL(), 0, nullptr);
    const auto unknown = static_cast<QVXMLDocumentKind>(7);
    // True here means only that nothing failed. No document was given and none was made, so a
    // caller cannot take the result as a promise that document() is set.
    EXPECT_TRUE(parser->parseAsDocumentKindOptions(XMLText, &unknown, 0));
    EXPECT_EQ(parser->document(), nullptr);
}

TEST(QVParserLibXML, AnElementOpenAtTheEndIsOneProblem)
{
    const ParserTest::Parse p = parse(QStringLiteral("<r>\n<a>\n<b>"));
    // Three elements are open at the end, but only the innermost, b, is reported, at the last line
    // and without a column. The filter keeps just the problems with this wording, so the test says
    // nothing about others that may stand beside them.
    const QStringList found = problems(p.parser->parseError()).filter(QStringLiteral("Missing closing tag"));
    EXPECT_EQ(found, QStringList{"Parse Error 3:-1 Missing closing tag for element b"});
}

TEST(QVParserLibXML, LineAndColumnOfARange)
{
    const std::unique_ptr<QVParser> parser = QVParser::create(nullptr, URL(), 0, nullptr);
    // Setting the text is enough: places are worked out from the string, and no parse has to run
    // first.
    parser->setXMLString(QStringLiteral("ab\ncd\r\nef\rgh"));
    // The unchecked cast is valid only as long as create() returns the libxml2 back-end;
    // lineColumnForRange is called on that class.
    const auto& libxml = static_cast<const QVParserLibXML&>(*parser);
    const struct {
        quint64 location;
        qint64 line, column;
    } cases[] = {{0, 1, 1}, {1, 1, 2}, {3, 2, 1}, {4, 2, 2}, {7, 3, 1}, {10, 4, 1}, {12, 4, 3}};
    for (const auto& c : cases) {
        qint64 line = 0, column = 0;
        EXPECT_TRUE(libxml.lineColumnForRange(&line, &column, platform::Range{c.location, 0}));
        EXPECT_EQ(std::make_pair(line, column), std::make_pair(c.line, c.column)) << c.location;
    }
    // Both calls must fail before they write anything, as there is nowhere to write. The second
    // one is a single unit past the last location accepted above.
    EXPECT_FALSE(libxml.lineColumnForRange(nullptr, nullptr, platform::Range{platform::NotFound, 0}));
    EXPECT_FALSE(libxml.lineColumnForRange(nullptr, nullptr, platform::Range{13, 0}));
}

TEST(QVParserLibXML, XMLDeclaration)
{
    const struct {
        const char* text;
        // The node's value is put together anew rather than copied: it begins with a space, and
        // single quotes in the source come out as double quotes.
        const char* value;  // null: no declaration node
        const char* version;
        const char* encoding;
        bool standalone;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?><r/>",
         " version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"", "1.0", "UTF-8", true},
        {"<?xml version=\"1.0\" standalone=\"no\"?>\n<r/>", " version=\"1.0\" standalone=\"no\"", "1.0", "", false},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><r/>", " version=\"1.0\" encoding=\"ISO-8859-1\"", "1.0",
         "ISO-8859-1", false},
        {"<r/>", nullptr, "1.0", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const ParserTest::Parse p = parse(text);
        const QVXMLDocument& document = *p.document();
        EXPECT_EQ(document.version(), QString::fromUtf8(c.version));
        EXPECT_EQ(document.characterEncoding(), QString::fromUtf8(c.encoding));
        EXPECT_EQ(document.isStandalone(), c.standalone);
        const QVXMLNodePtr declaration = document.XMLProcessingInstruction();
        // The assertion compares presence on both sides, so a declaration node that appears for a
        // text without one fails as much as a missing node does. After it, a null declaration is
        // known to be expected.
        ASSERT_EQ(declaration != nullptr, c.value != nullptr);
        if (!declaration)
            continue;
        EXPECT_EQ(declaration->name(), QStringLiteral("xml"));
        EXPECT_EQ(declaration->stringValue(), QString::fromUtf8(c.value));
        // The range runs from the start of the text through the closing mark, whose two units the
        // addition covers. In the second case that mark is found at 35, giving {0,37}, and the
        // line feed after it is left out.
        EXPECT_EQ(declaration->rangeAdjustedForDocument(nullptr),
                  (platform::Range{0, quint64(text.indexOf(QStringLiteral("?>")) + 2)}));
        // The declaration is not a child of the document and has no parent, so the way from the
        // node to its document is this lookup and not a walk upwards.
        EXPECT_EQ(QVXMLNode::documentForProcessingInstruction(declaration.get()), &document);
        EXPECT_EQ(declaration->parent(), nullptr);
    }
}

TEST(QVParserLibXML, ProcessingInstructionsCarryTheirPseudoAttributes)
{
    const ParserTest::Parse p = parse(QStringLiteral("<?p a=\"1\" b='2'?><r><?q?></r>"));
    const QVXMLNodePtr withData = p.document()->childAtIndex(0);
    QStringList pairs;
    // attributes() may hold no array at all, and value_or turns that into an empty one. It also
    // returns an array of its own, which the loop keeps alive after the temporary optional is
    // gone.
    for (const QVXMLNodePtr& attribute : withData->attributes().value_or(QVXMLNodeArray()))
        pairs << attribute->name() + u'=' + attribute->stringValue();
    EXPECT_EQ(pairs, (QStringList{"a=1", "b=2"}));
    const QVXMLNodePtr withoutData = p.document()->rootElement()->childAtIndex(0);
    EXPECT_TRUE(withoutData->attributes().value_or(QVXMLNodeArray()).empty());
}

TEST(QVParserLibXML, EntityDeclarations)
{
    // The first declaration of a name binds, the second still makes a node; an empty entity
    // is answered from its node; general and parameter entities are names apart.
    const ParserTest::Parse p = parse(QStringLiteral("<!DOCTYPE r [<!ENTITY e \"first\"><!ENTITY e \"second\">"
                                                     "<!ENTITY z \"\"><!ENTITY % p \"x\">]><r>&e;&z;</r>"));
    EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
    // The DOCTYPE opens with 13 units, and the declarations of 19, 20, 14 and 17 units follow
    // without gaps up to 83; the two closing units make 85. The text is "first", but its range has
    // six units, because the reference to the empty entity beside it belongs to the text as well.
    EXPECT_EQ(dump(*p.document()),
              (QStringList{"dtd r {0,85}", "  entity e 'first' {13,19}", "  entity e 'second' {32,20}",
                           "  entity z '' {52,14}", "  entity p 'x' {66,17}", "element r {85,13} open {85,3} close {94,4}",
                           "  text 'first' {88,6}"}));
    const QVXMLRef<QVXMLDTD> DTD = p.document()->DTD();
    EXPECT_EQ(DTD->entityDeclarationForName(QStringLiteral("e"))->stringValue(), QStringLiteral("first"));
    EXPECT_TRUE(DTD->entityDeclarationForName(QStringLiteral("e"))->isDeclaredInInternalSubset());

    const ParserTest::Parse parameter = parse(QStringLiteral("<!DOCTYPE r [<!ENTITY % p \"x\">]><r>&p;</r>"));
    // The subset takes 32 units, the start tag 3 and the reference 3, so column 39 is the place
    // right after the reference. Taking the first three words leaves libxml2's wording out of the
    // comparison.
    EXPECT_EQ(problems(parameter.parser->parseError()).value(0).section(u' ', 0, 2), QStringLiteral("Parse Error 1:39"));
}

TEST(QVParserLibXML, AttributeValuesHoldWhatTheyRead)
{
    // libxml2 leaves ampersands as "&#38;" and the document's own entities as written; the
    // tree holds the value itself. White space in replacement text becomes spaces, character
    // references stay what they name.
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"a&amp;b", "a&b"},
        {"&#38;&#x26;", "&&"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"1&e;2", "1E&V2"},
        {"&n;", "n&"},
        {"&ws;", "a b&#10;c"},
        {"x&#10;y", "x\ny"},
    };
    // References in an entity's value are resolved in two rounds. For e, reading the declaration
    // turns &#38; into an ampersand and leaves E&#38;V as replacement text; the reference to e
    // then gives E&V. For ws, the first round leaves a real line feed after a, which becomes a
    // space in the attribute, and &#38;#10; after b, which becomes the five characters &#10; and
    // is not read again.
    const QString subset = QStringLiteral("<!DOCTYPE r [<!ENTITY e \"E&#38;#38;V\"><!ENTITY n \"&#38;#110;&amp;\">"
                                          "<!ENTITY ws \"a&#10;b&#38;#38;#10;c\">]>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The same value is placed in an ordinary attribute and in a namespace declaration,
        // because both must go through the same decoding. The parse's problems are not looked at
        // here.
        const ParserTest::Parse p = parse(subset + QStringLiteral("<r a=\"%1\" xmlns:p=\"%1\"/>").arg(c.value));
        ASSERT_NE(p.document(), nullptr);
        const QVXMLRef<QVXMLElement> root = p.document()->rootElement();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->attributeForName(QStringLiteral("a"))->stringValue(), QString::fromUtf8(c.expected));
        EXPECT_EQ(root->namespaceForPrefix(QStringLiteral("p"))->stringValue(), QString::fromUtf8(c.expected));
    }
}

TEST(QVParserLibXML, ProblemKindsFollowLibxml2Levels)
{
    const ParserTest::Parse warning = parse(QStringLiteral("<?xml version=\"1.1\"?><r/>"));
    EXPECT_EQ(problems(warning.parser->parseError()).value(0).section(u' ', 0, 2), QStringLiteral("Parse Warning 1:20"));
    const ParserTest::Parse error = parse(QStringLiteral("<r>\n</s>"));
    EXPECT_EQ(problems(error.parser->parseError()).value(0).section(u' ', 0, 2), QStringLiteral("Parse Error 2:5"));
    // A problem names the document it was found in.
    const ParserTest::Parse named =
        parse(QStringLiteral("<r>"), QVXMLDocumentKindXML, URL::URLWithString(QStringLiteral("file:///tmp/d.xml")));
    // The recorded error is a container: its user info holds a list of errors, and the URL belongs
    // to each problem in that list. If the list were empty, the chain would end in an empty URL
    // and fail the comparison without a crash.
    const auto first = named.parser->parseError().userInfo.value(QVValidationErrorKeyErrors).toList().value(0);
    EXPECT_EQ(first.value<platform::Error>().userInfo.value(QVValidationErrorKeyURL).value<URL>().absoluteString(),
              QStringLiteral("file:///tmp/d.xml"));
}

// Namespace problems: the parse resolves namespaces itself, and finds what libxml2's
// namespace-aware reading finds, with its words and places; the formatter, which reads
// through libxml2 (and calls every problem an error), must place the same problems alike.
TEST(QVParserLibXML, NamespaceProblemsReadAsLibxml2ReadsThem)
{
    struct Case {
        const char* input;
        std::vector<const char*> problems;
        bool formatterExpands = true;  // the formatter expands no entity
    };
    // Places are just past what was read: a prefix problem on an attribute comes after the tag's
    // last attribute, as with q at 1:38 (19 units for the first tag, 18 for the second). Columns
    // count characters, not UTF-16 units: in the name with an accent and an emoji, the first
    // declaration ends after 16 characters, hence 17, although it takes 17 code units. A problem
    // inside replacement text stands at the start of the reference, 2:4.
    const Case cases[] = {
        {"<a>\n  <p:b/></a>", {"Parse Error 2:7 Namespace prefix p on b is not defined"}},
        {"<a xmlns:p=\"\"><p:b/></a>",
         {"Parse Error 1:14 xmlns:p: Empty XML namespace is not allowed",
          "Parse Error 1:19 Namespace prefix p on b is not defined"}},
        {"<a xmlns:p='urn:p'><b p:x='1' q:y='2'/></a>", {"Parse Error 1:38 Namespace prefix q for y on b is not defined"}},
        {"<a xmlns:p='urn:u' xmlns:q='urn:u' p:x='1' q:x='2'/>",
         {"Parse Error 1:51 Namespaced Attribute x in 'urn:u' redefined"}},
        {"<a xmlns:xml='urn:x' xmlns:y='http://www.w3.org/XML/1998/namespace'\n   xmlns:xmlns='urn:z'/>",
         {"Parse Error 1:21 xml namespace prefix mapped to wrong URI",
          "Parse Error 1:68 xml namespace URI mapped to wrong prefix",
          "Parse Error 2:23 redefinition of the xmlns prefix is forbidden"}},
        {"<a xmlns='rel/ative'><b xmlns='http://www.w3.org/2000/xmlns/'/></a>",
         {"Parse Warning 1:21 xmlns: URI rel/ative is not absolute",
          "Parse Error 1:62 reuse of the xmlns namespace name is forbidden"}},
        {"<a xmlns:p='urn:p' p:x='1' xml:lang='en'><p:b/><b xmlns:p=''><p:c/></b></a>",
         {"Parse Error 1:61 xmlns:p: Empty XML namespace is not allowed"}},
        {"<a\u00e9\U0001F600 xmlns='a b' xmlns:p='c d'/>",
         {"Parse Error 1:17 xmlns: 'a b' is not a valid URI", "Parse Error 1:31 xmlns:p: 'c d' is not a valid URI"}},
        {"<!DOCTYPE a [<!ENTITY e '<p:b/>'>]>\n<a>&e;</a>", {"Parse Error 2:4 Namespace prefix p on b is not defined"},
         false},
    };
    // Drops the first two words, the kind, and keeps place and message. Without this a warning
    // such as the one for the relative URI could not match, since the formatter reports it as an
    // error.
    const auto places = [](const QStringList& problems) {
        QStringList lines;
        for (const QString& problem : problems)
            lines << problem.section(u' ', 2);
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        QStringList expected;
        for (const char* problem : c.problems)
            expected << QString::fromUtf8(problem);
        const QString input = QString::fromUtf8(c.input);
        // Here the kinds are compared too, so a warning that turned into an error would be noticed
        // even though the formatter comparison below cannot see it.
        EXPECT_EQ(problems(parse(input).parser->parseError()), expected);
        if (!c.formatterExpands)
            continue;
        platform::Error formatterError;
        // Only the error is of interest; the formatted text is discarded.
        QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(input, true, &formatterError);
        EXPECT_EQ(places(problems(formatterError)), places(expected));
    }
}

TEST(QVParserLibXML, TheModelParsesThroughTheParser)
{
    // Comes before the first use of the parsing constructor, which reaches the parser through the
    // node model.
    QVParser::initialize();
    platform::Error error;
    const QVXMLRef<QVXMLDocument> clean =
        QVXMLDocument::documentWithXMLStringOptionsError(QStringLiteral("<r>a</r>"), 0, &error);
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(clean->rootElement()->rangeAdjustedForDocument(clean.get()), (platform::Range{0, 8}));

    // By default a text with problems gives no document, only the error. The same text with the
    // option to keep on errors, below, gives both.
    EXPECT_EQ(QVXMLDocument::documentWithXMLStringOptionsError(QStringLiteral("<r><a></r>"), 0, &error), nullptr);
    EXPECT_FALSE(error.isNull());

    // The error still holds the previous failure. Without clearing it, the last expectation would
    // pass even if the next call reported nothing.
    error = platform::Error();
    const QVXMLRef<QVXMLDocument> kept = QVXMLDocument::documentWithXMLStringOptionsError(
        QStringLiteral("<r><a></r>"), QVXMLDocument::OptionKeepOnErrors, &error);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->rootElement()->name(), QStringLiteral("r"));
    EXPECT_FALSE(error.isNull());
}

}  // namespace
