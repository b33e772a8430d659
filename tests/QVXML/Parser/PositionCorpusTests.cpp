// Every node's ranges on small documents, with the expected ranges marked inside the input
// (see ParserTestSupport.h: "#n" is range n). The documents of the first table are
// well-formed and the ranges of their nodes must also tile the text.
#include "ParserTestSupport.h"

#include "QVXML/Model/QVXMLDocument.h"

#include <gtest/gtest.h>

namespace {

using ParserTest::MarkedText;

// Runs small marked documents through the parser and compares the whole node tree, ranges
// included, with expected dump lines. Each case goes through check(), which takes the plain text
// out of the marked input, parses it, expands the expected lines with the marked ranges and
// compares; what it returns is the separate result of the tiling check. Two of the three tables
// demand that result to be empty, and the table of entity expansions does not. Ranges are numbered
// from zero by their opening markers, so adding a marker to an input renumbers the later ranges in
// its expected lines.
struct Case {
    const char* name;
    // A UTF-16 literal ended by a zero unit, which is how fromUtf16 finds its length, so an input
    // cannot hold U+0000. Positions in the resulting QString count code units, and an astral
    // character takes two: the empty element named with an emoji and an x spans six units, one for
    // the opening bracket, three for the name and two for the end of the tag.
    const char16_t* input;
    // One line per node, two spaces of indent per level, with an element's attributes and
    // namespace declarations before its children. The dump writes a line feed inside a value as a
    // backslash and an n, so that a node stays on one line; the tables therefore spell it with a
    // doubled backslash, while a tab stands as itself.
    std::vector<const char*> expected;
};

// Returns the tiling problems instead of expecting none, because one table does not demand tiling.
// The rest is checked here with EXPECT, which records a failure and goes on, so one run can report
// parse problems and a wrong dump together. The document is dereferenced without a test: an input
// must produce one, even when its case fails.
QString check(const Case& c)
{
    const MarkedText marked{QString::fromUtf16(c.input)};
    const ParserTest::Parse parse = ParserTest::parse(marked.text());
    // Even a warning fails a case, since warnings are recorded in the same error as fatal problems
    // and the error must be null.
    EXPECT_TRUE(parse.parser->parseError().isNull()) << ParserTest::problems(parse.parser->parseError()).join(u'\n').toStdString();
    QStringList expected;
    // The expected lines are narrow literals read as UTF-8, so characters beyond ASCII in them
    // rely on a UTF-8 execution character set. Expanding turns #2 into the range begun by the
    // third opening marker. A form such as {$4,0} takes only the start of range 4 and gives the
    // length itself, and {-} stands for a node without a range.
    for (const char* line : c.expected)
        expected << marked.expand(QString::fromUtf8(line));
    // Joined into one string, the lines are compared for number, order and text at once, and a
    // missing node shows up as a missing line rather than as a shifted index.
    EXPECT_EQ(ParserTest::dump(*parse.document()).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    return ParserTest::tilingProblems(*parse.document()).join(u'\n');
}

// The markers nest as the nodes do: a pair round the element, one round its start tag, one per
// attribute and one round its end tag. An empty-element tag has a single range for element, open
// and close. Where the attribute value is U+FEFF, the tag is 17 units long, so range 0 is {0,17};
// the attribute starts after three units and has 12, giving {3,12}. White space outside the
// markers, such as a line feed after the prolog or the blank between two attributes, belongs to no
// node, and the tiling check accepts it.
const Case tilingCases[] = {
    {"ASCII: declaration, attributes in either quote, text, an empty-element tag",
     u"⟦<?xml version=\"1.0\" encoding=\"UTF-8\"?>⟧\n⟦⟦<r ⟦a=\"1\"⟧ ⟦b='x'⟧>⟧⟦text⟧⟦<e/>⟧⟦</r>⟧⟧\n",
     {"xml ' version=\"1.0\" encoding=\"UTF-8\"' #0", "element r #1 open #2 close #7", "  attr a='1' #3",
      "  attr b='x' #4", "  text 'text' #5", "  element e #6 open #6 close #6 self-closing"}},
    {"accented and astral characters in names, values and text",
     u"⟦⟦<é ⟦ä = \"ö😀\"⟧>⟧⟦x😀y é⟧⟦<😀x/>⟧⟦</é>⟧⟧",
     {"element é #0 open #1 close #5", "  attr ä='ö😀' #2", "  text 'x😀y é' #3",
      "  element 😀x #4 open #4 close #4 self-closing"}},
    {"CR LF line ends: the text keeps its source range, the value its normalised line ends",
     u"⟦⟦<r\r\n ⟦a='1'⟧\r\n>⟧⟦\r\n  a\r\nb\r\n⟧⟦<e\r\n/>⟧⟦\r\n⟧⟦</r\r\n>⟧⟧",
     {"element r #0 open #1 close #6", "  attr a='1' #2", "  text 'a\\nb' #3",
      "  element e #4 open #4 close #4 self-closing"}},
    {"character and predefined references stay inside the text's range as written",
     u"⟦⟦<r>⟧⟦a&amp;b&#233;c&#x1F600;&lt;&gt;&quot;&apos;&#10;⟧⟦</r>⟧⟧",
     {"element r #0 open #1 close #3", "  text 'a&béc😀<>\"'\\n' #2"}},
    {"an attribute value holds what it means: \"&amp;lt;\" is the four characters \"&lt;\"",
     u"⟦⟦<r ⟦a=\"&amp;lt;&#65;\"⟧ ⟦b='&apos;\"'⟧>⟧⟦</r>⟧⟧",
     {"element r #0 open #1 close #4", "  attr a='&lt;A' #2", "  attr b=''\"' #3"}},
    {"CDATA sections between texts",
     u"⟦⟦<r>⟧⟦a⟧⟦<![CDATA[x<y]]>⟧⟦ b ⟧⟦</r>⟧⟧",
     {"element r #0 open #1 close #5", "  text 'a' #2", "  text 'x<y' #3 cdata", "  text 'b' #4"}},
    {"comments and processing instructions, in the prolog, the content and after the root",
     u"⟦<!--c-->⟧\n⟦<?p a=\"1\"?>⟧\n⟦⟦<r>⟧⟦<?q?>⟧⟦<!---->⟧⟦<!-- <a> -->⟧⟦</r>⟧⟧\n⟦<!--end-->⟧",
     {"comment 'c' #0", "pi p 'a=\"1\"' #1", "element r #2 open #3 close #7", "  pi q '' #4", "  comment '' #5",
      "  comment ' <a> ' #6", "comment 'end' #8"}},
    {"namespace declarations and prefixed names; xmlnsx is an attribute",
     u"⟦⟦<p:r ⟦xmlns:p=\"u\"⟧ ⟦xmlns='urn:d'⟧ ⟦p:a=\"1\"⟧ ⟦xmlnsx=\"2\"⟧>⟧⟦<p:c/>⟧⟦</p:r>⟧⟧",
     {"element p:r #0 open #1 close #7", "  ns p='u' #2", "  ns ='urn:d' #3", "  attr p:a='1' #4", "  attr xmlnsx='2' #5",
      "  element p:c #6 open #6 close #6 self-closing"}},
    {"white space makes no node unless xml:space preserves it",
     u"⟦⟦<r>⟧ ⟦⟦<a ⟦xml:space=\"preserve\"⟧>⟧⟦ \r\n ⟧⟦⟦<b>⟧⟦</b>⟧⟧⟦\t⟧⟦</a>⟧⟧\n⟦⟦<c>⟧⟦</c>⟧⟧⟦</r>⟧⟧",
     {"element r #0 open #1 close #14", "  element a #2 open #3 close #10", "    attr xml:space='preserve' #4",
      "    text ' \\n ' #5", "    element b #6 open #7 close #8", "    text '\t' #9",
      "  element c #11 open #12 close #13"}},
    {"DOCTYPE with an internal subset: declarations, comment and processing instruction",
     u"⟦<?xml version=\"1.0\"?>⟧\n"
     u"⟦<!DOCTYPE r [\n  ⟦<!ENTITY e \"v>\">⟧\n  ⟦<!-- <!ENTITY -->⟧\n  ⟦<!ENTITY % p 'x'>⟧ ⟦<?t d?>⟧\n]>⟧\n"
     u"⟦⟦<r>⟧⟦&e;&amp;⟧⟦</r>⟧⟧",
     {"xml ' version=\"1.0\"' #0", "dtd r #1", "  entity e 'v>' #2", "  comment ' <!ENTITY ' #3",
      "  entity p 'x' #4", "  pi t 'd' #5", "element r #6 open #7 close #9", "  text 'v>&' #8"}},
    {"DOCTYPE without an internal subset",
     u"⟦<!DOCTYPE r>⟧\n⟦<r/>⟧", {"dtd r #0", "element r #1 open #1 close #1 self-closing"}},
    // Only XML's white space is layout, and only as written: other spaces, and whatever a
    // reference gives, are content.
    {"a no-break space given by reference", u"⟦⟦<a>⟧⟦&#160;⟧⟦</a>⟧⟧",
     {"element a #0 open #1 close #3", "  text '\u00a0' #2"}},
    {"a line feed given by reference", u"⟦⟦<d>⟧⟦&#10;⟧⟦</d>⟧⟧", {"element d #0 open #1 close #3", "  text '\\n' #2"}},
    {"no-break spaces written around a word", u"⟦⟦<b>⟧⟦\u00a0x\u00a0⟧⟦</b>⟧⟧",
     {"element b #0 open #1 close #3", "  text '\u00a0x\u00a0' #2"}},
    {"an ideographic space before a word", u"⟦⟦<c>⟧⟦&#x3000;y⟧⟦</c>⟧⟧",
     {"element c #0 open #1 close #3", "  text '\u3000y' #2"}},
    {"written white space around referenced white space", u"⟦⟦<e>⟧⟦ &#32;x&#9; \n⟧⟦</e>⟧⟧",
     {"element e #0 open #1 close #3", "  text ' x\t' #2"}},
    // U+FEFF inside a text is a character (a zero-width no-break space), never a mark.
    {"a text that starts with U+FEFF", u"⟦⟦<e>⟧⟦&#xFEFF;z⟧⟦</e>⟧⟧",
     {"element e #0 open #1 close #3", "  text '\uFEFFz' #2"}},
    {"an attribute value that is U+FEFF", u"⟦<f ⟦v=\"&#xFEFF;\"⟧/>⟧",
     {"element f #0 open #0 close #0 self-closing", "  attr v='\uFEFF' #1"}},
    {"CR LF and CR line ends inside a CDATA section are read as line feeds",
     u"⟦⟦<r>⟧⟦<![CDATA[a\r\nb\rc]]>⟧⟦</r>⟧⟧", {"element r #0 open #1 close #3", "  text 'a\\nb\\nc' #2 cdata"}},
    {"a reference to an empty entity belongs to the text that follows it",
     u"⟦<!DOCTYPE r [⟦<!ENTITY z \"\">⟧]>⟧⟦⟦<r>⟧⟦&z;a⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity z '' #1", "element r #2 open #3 close #5", "  text 'a' #4"}},
};

// Ranges measure the source, not the value. In the CR LF case the text covers ten units, two line
// ends and two spaces around "a", CR LF and "b" included, while its value has three characters:
// the outer white space is trimmed and the inner line end becomes one line feed.
TEST(PositionCorpus, WellFormedDocumentsTileTheirText)
{
    for (const Case& c : tilingCases) {
        // A failure inside check() is reported at the same line for every case; the trace is what
        // tells which document caused it.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c).toStdString(), "");
    }
}

// Ranges that the parts of a document do not tile: the replacement text of entities is
// placed at the reference that brought it in, and empty or blank CDATA sections make no node.
const Case expansionCases[] = {
    {"text around a reference, nested and empty entities",
     u"⟦<!DOCTYPE r [⟦<!ENTITY e \"word\">⟧⟦<!ENTITY n \"a&e;b\">⟧⟦<!ENTITY z \"\">⟧]>⟧"
     u"⟦⟦<r>⟧⟦x&e;y⟧⟦⟦<s>⟧⟦&n;⟧⟦</s>⟧⟧⟦⟦<s>⟧&z;⟦</s>⟧⟧⟦⟦<s>⟧⟦a&z;⟧⟦</s>⟧⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity e 'word' #1", "  entity n 'a&e;b' #2", "  entity z '' #3", "element r #4 open #5 close #18",
      "  text 'xwordy' #6", "  element s #7 open #8 close #10", "    text 'awordb' #9",
      "  element s #11 open #12 close #13", "  element s #14 open #15 close #17", "    text 'a' #16"}},
    {"an element from replacement text stands at the reference; its attributes and comments have no range",
     u"⟦<!DOCTYPE r [⟦<!ENTITY m \"x<b c='1'><!--k--></b>y\">⟧]>⟧⟦⟦<r>⟧⟦&m;⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity m 'x<b c='1'><!--k--></b>y' #1", "element r #2 open #3 close #5", "  text 'x' #4",
      "  element b #4 open #4 close {$4,0}", "    attr c='1' {-}", "    comment 'k' {-}", "  text 'y' #4"}},
    {"blank and empty CDATA sections", u"⟦⟦<r>⟧<![CDATA[ ]]><![CDATA[]]>⟦</r>⟧⟧",
     {"element r #0 open #1 close #2"}},
    // White space from an entity is content, except where it meets the entity's own markup.
    {"an entity that stands for a line feed, as stylesheets write them",
     u"⟦<!DOCTYPE r [⟦<!ENTITY RE \"&#10;\">⟧]>⟧⟦⟦<r>⟧⟦⟦<t>⟧⟦&RE;⟧⟦</t>⟧⟧ ⟦⟦<t>⟧⟦ &RE; ⟧⟦</t>⟧⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity RE '\\n' #1", "element r #2 open #3 close #12", "  element t #4 open #5 close #7",
      "    text '\\n' #6", "  element t #8 open #9 close #11", "    text '\\n' #10"}},
    {"an entity of indented markup gives no white-space text",
     u"⟦<!DOCTYPE r [⟦<!ENTITY m \"\n  <b/>\n\">⟧]>⟧⟦⟦<r>⟧\n  ⟦&m;⟧\n⟦</r>⟧⟧",
     {"dtd r #0", "  entity m '\\n  <b/>\\n' #1", "element r #2 open #3 close #5",
      "  element b #4 open #4 close {$4,0}"}},
};

// A reference whose replacement text holds markup: its nodes at the reference's level, and the
// texts that join its text to the written text beside it, share one range (the reference with
// that written text), so that sibling ranges never overlap and every text's range holds all
// it came from. What is deeper in the replacement text stands at the reference.
const Case referenceGroupCases[] = {
    {"markup first, text last, text on either side",
     u"⟦<!DOCTYPE r [⟦<!ENTITY e \"<b/>tail\">⟧]>⟧⟦⟦<r>⟧⟦&e;y⟧⟦⟦<s>⟧⟦x⟧⟦&e;y⟧⟦</s>⟧⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity e '<b/>tail' #1", "element r #2 open #3 close #10",
      "  element b #4 open {$4,3} close {$4,0}", "  text 'taily' #4", "  element s #5 open #6 close #9",
      "    text 'x' #7", "    element b #8 open {$8,3} close {$8,0}", "    text 'taily' #8"}},
    {"text first, markup last",
     u"⟦<!DOCTYPE r [⟦<!ENTITY e \"t<b/>\">⟧]>⟧⟦⟦<r>⟧⟦x⟦&e;⟧⟧⟦y⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity e 't<b/>' #1", "element r #2 open #3 close #7", "  text 'xt' #4",
      "  element b #4 open #5 close {$5,0}", "  text 'y' #6"}},
    {"markup only, text on either side",
     u"⟦<!DOCTYPE r [⟦<!ENTITY e \"<b/>\">⟧]>⟧⟦⟦<r>⟧⟦x⟧⟦&e;⟧⟦y⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity e '<b/>' #1", "element r #2 open #3 close #7", "  text 'x' #4",
      "  element b #5 open #5 close {$5,0}", "  text 'y' #6"}},
    {"text, markup, text: both texts run out of the reference",
     u"⟦<!DOCTYPE r [⟦<!ENTITY e \"t<b>in</b>u\">⟧]>⟧⟦⟦<r>⟧⟦x⟦&e;⟧y⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity e 't<b>in</b>u' #1", "element r #2 open #3 close #6", "  text 'xt' #4",
      "  element b #4 open #5 close {$5,0}", "    text 'in' {-}", "  text 'uy' #4"}},
    {"repeated references that a text joins are one group; markup between them parts them",
     u"⟦<!DOCTYPE r [⟦<!ENTITY e \"t<b/>u\">⟧⟦<!ENTITY m \"<b/>t\">⟧]>⟧"
     u"⟦⟦<r>⟧⟦⟦&e;⟧ ⟦&e;⟧⟧⟦⟦<s>⟧⟦&m;⟧⟦&m;⟧⟦</s>⟧⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity e 't<b/>u' #1", "  entity m '<b/>t' #2", "element r #3 open #4 close #13", "  text 't' #5",
      "  element b #5 open #6 close {$6,0}", "  text 'u t' #5", "  element b #5 open #7 close {$7,0}", "  text 'u' #5",
      "  element s #8 open #9 close #12", "    element b #10 open #10 close {$10,0}", "    text 't' #10",
      "    element b #11 open #11 close {$11,0}", "    text 't' #11"}},
    {"a nested reference, a comment, an instruction and a CDATA section at the reference's level",
     u"⟦<!DOCTYPE r [⟦<!ENTITY f \"<c/>b\">⟧⟦<!ENTITY e \"a&f;<!--k--><?p?><![CDATA[d]]>\">⟧]>⟧"
     u"⟦⟦<r>⟧⟦x⟦&e;⟧⟧⟦<q/>⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity f '<c/>b' #1", "  entity e 'a&f;<!--k--><?p?><![CDATA[d]]>' #2",
      "element r #3 open #4 close #8", "  text 'xa' #5", "  element c #5 open #6 close {$6,0}", "  text 'b' #5",
      "  comment 'k' #5", "  pi p '' #5", "  text 'd' #5 cdata", "  element q #7 open #7 close #7 self-closing"}},
    {"an empty entity beside one with markup",
     u"⟦<!DOCTYPE r [⟦<!ENTITY z \"\">⟧⟦<!ENTITY e \"<b/>t\">⟧]>⟧⟦⟦<r>⟧⟦&z;x⟧⟦⟦&e;⟧&z;⟧⟦</r>⟧⟧",
     {"dtd r #0", "  entity z '' #1", "  entity e '<b/>t' #2", "element r #3 open #4 close #8", "  text 'x' #5",
      "  element b #6 open #7 close {$7,0}", "  text 't' #6"}},
};

// Tiling is demanded here as well, so siblings with one shared range must pass that check. Take
// two references to t, an empty b and u, with a blank between them: the middle text "u t" runs out
// of the first reference into the second and joins them, so all five siblings carry range 5, seven
// units long (3 + 1 + 3). Each b still has its own reference as its open range and an empty close
// range at that reference's start.
TEST(PositionCorpus, NodesOfAReferenceShareOneRange)
{
    for (const Case& c : referenceGroupCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c).toStdString(), "");
    }
}

// A value can be longer than its range: x, a reference to "word" and y are five units of source,
// while the text "xwordy" has six characters.
TEST(PositionCorpus, EntityExpansionsAndSectionsWithoutNodes)
{
    for (const Case& c : expansionCases) {
        SCOPED_TRACE(c.name);
        // Only the expectations inside check() count here; the returned tiling problems are
        // ignored. With blank and empty CDATA sections, for example, 13 + 12 = 25 units between
        // the start tag and the end tag belong to no node.
        check(c);
    }
}

}  // namespace
