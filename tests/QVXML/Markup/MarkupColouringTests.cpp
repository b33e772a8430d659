// The colour and the node of every character of small marked-up documents. Colour letters
// and node marks are explained in MarkupTestSupport.h: E element, N/V attribute name/value,
// M/U namespace name/value, P processing instruction, C comment, T text, D directive,
// X invalid XML; nodes are numbered by first appearance.
#include "MarkupTestSupport.h"

#include "../Model/ModelTestSupport.h"

#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVRange.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"

#include <gtest/gtest.h>

namespace {

// One expected markup, with one mark in `colours` and one in `nodes` for each character of
// `input`. In <a x='1'>t</a> the colours at 9 and 10 are T and E, yet both node marks are 3,
// because the '<' of the closing tag keeps the value of the text before it.
struct Case {
    const char* name;
    const char* input;
    const char* colours;
    const char* nodes;
    // One line for each number used in `nodes`: the number, then the description of the node it
    // stands for.
    std::vector<const char*> legend;
    // The description of the innermost incomplete node. Where nothing was left open, the parsed
    // cases expect the document itself here.
    const char* innermost;
};

// Inputs the parser reads into complete trees (or, for the unclosed ones, trees whose open
// elements and DOCTYPE have no end).
const Case parsedCases[] = {
    {"an element with an attribute and text: the '<' of each tag keeps what lies before it",
     "<a x='1'>t</a>",
     "EEENNVVVETEEEE",
     "01122222133111", {"0 document", "1 element a", "2 attr x", "3 text 't'"}, "document"},
    {"namespaces before attributes; blanks between them belong to the element",
     "<p:r xmlns:p=\"u\" xmlns='d' p:a='v'/>",
     "EEEEEMMMMMMMMUUUEMMMMMMUUUENNNNVVVEE",
     "011112222222222213333333331444444411",
     {"0 document", "1 element p:r", "2 ns p", "3 ns ", "4 attr p:a"}, "document"},
    {"the value part runs from its opening quote, references in it included",
     "<a x=\"&#65;\" y = 'a&amp;b'/>",
     "EEENNVVVVVVVENNNNVVVVVVVVVEE",
     "0112222222221333333333333311", {"0 document", "1 element a", "2 attr x", "3 attr y"}, "document"},
    {"references in text are directives, from '&' to ';'",
     "<a>x &amp; y &#65;z</a>",
     "EEETTDDDDDTTTDDDDDTEEEE",
     "01122222222222222222111", {"0 document", "1 element a", "2 text 'x & y Az'"}, "document"},
    {"CDATA delimiters are directives and the section's text is text",
     "<a><![CDATA[x&amp;]]></a>",
     "EEEDDDDDDDDDTTTTTTDDDEEEE",
     "0112222222222222222222111", {"0 document", "1 element a", "2 cdata 'x&amp;'"}, "document"},
    {"XML declaration, DOCTYPE with declarations, comments inside and outside, and a PI",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY e \"v\">\n<!-- c -->\n]>\n<!--o--><r/><?p?>",
     "PPPPPPPPPPPPPPPPPPPPPXDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDCCCCCCCCCCDDDXCCCCCCCCEEEEPPPPP",
     "01111111111111111111100222222222222223333333333333322444444444222005555555066607777",
     {"0 document", "1 pi xml", "2 dtd r", "3 decl e", "4 comment", "5 comment", "6 element r", "7 pi p"},
     "document"},
    {"elements left open run to the end; the innermost one is the last",
     "<r>\n  <a>text</a>\n  <b>",
     "EEEXXXEEETTTTEEEEXXXEEE",
     "01111112233333222111144",
     {"0 document", "1 element r", "2 element a", "3 text 'text'", "4 element b"}, "element b"},
    {"a DOCTYPE left open runs to the end and is the innermost node",
     "<!DOCTYPE r [ <!ENTITY e 'v'>",
     "DDDDDDDDDDDDDDDDDDDDDDDDDDDDD",
     "01111111111111111111111111111", {"0 document", "1 dtd r"}, "dtd r"},
    {"text after the root element makes no node and stays invalid",
     "<r/>\ntext",
     "EEEEXXXXX",
     "011100000", {"0 document", "1 element r"}, "document"},
};

// The checks are EXPECTs, so a wrong colour map still lets the node marks, the legend and the
// innermost node report their own differences. The markup must already have its text when it comes
// here.
void expectMarkup(const Case& c, const QVXML& markup)
{
    const QVMarkedUpText& text = *markup.attributedString();
    EXPECT_EQ(MarkupTest::colourMap(text), QString::fromUtf8(c.colours));
    const MarkupTest::NodeMap nodes = MarkupTest::nodeMap(text);
    EXPECT_EQ(nodes.marks, QString::fromUtf8(c.nodes));
    QStringList legend;
    for (const char* line : c.legend)
        legend << QString::fromUtf8(line);
    EXPECT_EQ(nodes.legend, legend);
    EXPECT_EQ(MarkupTest::describe(markup.innermostIncompleteNode().get()), QString::fromUtf8(c.innermost));
}

class MarkupColouring : public ::testing::Test {
protected:
    // The colour map turns colours back into letters, so each letter needs a colour of its own.
    // The member keeps the preferences for as long as the test runs.
    void SetUp() override { m_preferences = MarkupTest::installDistinctColours(); }
    std::shared_ptr<QuorvelTest::TestPreferences> m_preferences;
};

// A document built by hand: <a> at 0 with its opening tag (0, 3), left open, and one text
// node over `textRange`.
QVXMLRef<QVXMLDocument> openElementWithText(const QString& value, platform::Range textRange, bool CDATA = false)
{
    // The element gets a range of length 0 and no closing tag, which is how it stays open for the
    // markup. The text range counts source characters and can be longer than `value`: x & y &lt
    // has 9 characters but covers 13 in the source.
    auto document = QVXMLDocument::document();
    auto a = QVXMLElement::elementWithName(QStringLiteral("a"));
    document->addChild(a);
    a->setRangeUnadjustedForDocument({0, 0}, document.get());
    a->setOpeningTagRangeUnadjustedForDocument({0, 3}, document.get());
    auto text = QVXMLAbstractNode::textWithStringValueIsCDATA(value, CDATA);
    a->addChild(text);
    text->setRangeUnadjustedForDocument(textRange, document.get());
    return document;
}

}  // namespace

TEST_F(MarkupColouring, EveryCharacterOfParsedDocuments)
{
    for (const Case& c : parsedCases) {
        SCOPED_TRACE(c.name);
        QVXML markup;
        // The empty URL does not end in .dtd, so the kind is left to the text. No version counter
        // is passed, so the markup cannot be abandoned halfway.
        markup.markupURLSupplementalDTDVersionVersionCheck(QString::fromUtf8(c.input), platform::URL(), nullptr, 0,
                                                           nullptr);
        ASSERT_NE(markup.document(), nullptr);
        expectMarkup(c, markup);
    }
}

TEST_F(MarkupColouring, TextNodesReachingTheEndAndUnfinishedReferences)
{
    // Trees as a parser leaves them for texts that stop inside an element.
    const struct {
        // The first three cases turn on where the text ends, which is at 7 in each. With lengths 7
        // and 8 it counts as reaching the end and is the innermost node. With length 9 it does
        // not: element a is innermost, and the text's value runs on over index 7, one past its
        // range.
        Case expected;
        // What the text node holds, with references already resolved. The colours still follow the
        // source, where &amp; takes five characters of directive colour.
        QString value;
        platform::Range range;
        // Makes the node a CDATA section. Its range covers the delimiters as well: 9 characters to
        // open, 3 of text and 3 to close give the length 15.
        bool CDATA;
    } cases[] = {
        {{"a text running to the end is the innermost node and its value stops at the end", "<a>text", "EEETTTT",
          "0112222", {"0 document", "1 element a", "2 text 'text'"}, "text 'text'"},
         QStringLiteral("text"), {3, 4}, false},
        {{"one character after a text still counts as its reaching the end", "<a>text<", "EEETTTTX", "01122221",
          {"0 document", "1 element a", "2 text 'text'"}, "text 'text'"},
         QStringLiteral("text"), {3, 4}, false},
        {{"two characters after it do not: its value takes the next one", "<a>text<x", "EEETTTTXX", "011222221",
          {"0 document", "1 element a", "2 text 'text'"}, "element a"},
         QStringLiteral("text"), {3, 4}, false},
        {{"an '&' without a later ';' in its text node stays text, and so does the rest", "<a>x &amp; y &lt</a>",
          "EEETTDDDDDTTTTTTXXXX", "01122222222222222111",
          {"0 document", "1 element a", "2 text 'x & y &lt'"}, "element a"},
         QStringLiteral("x & y &lt"), {3, 13}, false},
        {{"no reference search inside a CDATA section", "<a><![CDATA[&a;]]>", "EEEDDDDDDDDDTTTDDD",
          "011222222222222222", {"0 document", "1 element a", "2 cdata '&a;'"}, "cdata '&a;'"},
         QStringLiteral("&a;"), {3, 15}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.name);
        QVXML markup;
        // The three steps that the combined call would do after parsing, in the order they need:
        // the tree, the text, then the walk that lays the tree's ranges on that text.
        markup.setDocument(openElementWithText(c.value, c.range, c.CDATA));
        markup.initialiseAttributedStringWithString(QString::fromUtf8(c.expected.input));
        markup.markup(nullptr);
        expectMarkup(c.expected, markup);
    }
}

TEST_F(MarkupColouring, OpenElementsAndDOCTYPEAreStretchedInTheTree)
{
    QVXML markup;
    // The internal subset is never closed, so the tags after the line feed fall inside the
    // DOCTYPE. It is stretched over the whole text: 13 characters, the line feed and 6 more make
    // the range {0, 20}.
    const QString text = QStringLiteral("<!DOCTYPE r [\n<r><a>");
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    ASSERT_NE(markup.document(), nullptr);
    const QVXMLRef<QVXMLDTD> DTD = markup.document()->DTD();
    ASSERT_NE(DTD, nullptr);
    EXPECT_EQ(DTD->range(), (platform::Range{0, quint64(text.size())}));
    EXPECT_EQ(markup.document()->range(), (platform::Range{0, quint64(text.size())}));

    QVXML elements;
    elements.markupURLSupplementalDTDVersionVersionCheck(QStringLiteral("<r>\n<a><b/>"), platform::URL(), nullptr, 0,
                                                         nullptr);
    const auto r = elements.document()->rootElement();
    // The line feed before <a> makes no node, so a is the first child of r.
    const auto a = QVXMLNodeAs<QVXMLElement>(r->childAtIndex(0));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(r->isIncomplete());
    EXPECT_TRUE(a->isIncomplete());
    // b closes itself, so it is complete although both elements around it are open.
    EXPECT_FALSE(QVXMLNodeAs<QVXMLElement>(a->childAtIndex(0))->isIncomplete());
    // The text has 11 characters. Both open elements are stretched to its end: r from 0 with
    // length 11, a from 4 with length 7.
    EXPECT_EQ(r->range(), (platform::Range{0, 11}));
    EXPECT_EQ(a->range(), (platform::Range{4, 7}));
    // Both r and a are open; the deeper one is the answer.
    EXPECT_EQ(elements.innermostIncompleteNode(), a);
}

TEST_F(MarkupColouring, ValuesInsideTheInternalSubsetUseTheDTDsLink)
{
    QVXML markup;
    markup.markupURLSupplementalDTDVersionVersionCheck(
        QStringLiteral("<!DOCTYPE r [<!ENTITY e 'v'><!--in-->]><!--out--><r/>"), platform::URL(), nullptr, 0, nullptr);
    const QVMarkedUpText& text = *markup.attributedString();
    const auto valueAt = [&](quint64 index) { return text.nodeValueAtIndex(index); };
    const QVXMLStringAttributeLink documentLink = markup.document()->attributeLink();
    const QVXMLStringAttributeLink DTDLink = markup.document()->DTD()->attributeLink();
    // If the two links were equal, the checks below would pass whichever one the markup had used.
    ASSERT_NE(documentLink, DTDLink);

    EXPECT_EQ(valueAt(15)->link(), DTDLink);       // the entity declaration
    EXPECT_EQ(valueAt(32)->link(), DTDLink);       // the comment inside the subset
    // Index 13 is the '<' of the entity declaration, which keeps the value laid before it. That is
    // why it answers for the DOCTYPE, while index 15 in the same declaration answers for the
    // entity.
    EXPECT_EQ(valueAt(13)->link(), documentLink);  // the DOCTYPE itself belongs to its document
    EXPECT_EQ(valueAt(43)->link(), documentLink);  // the comment outside
    EXPECT_EQ(MarkupTest::describe(valueAt(13)->node().get()), QStringLiteral("dtd r"));
    EXPECT_EQ(MarkupTest::describe(valueAt(43)->node().get()), QStringLiteral("comment"));
}

TEST_F(MarkupColouring, AnEmptyTextAndAnUnparsableOne)
{
    MarkupTest::ProgressRecorder progress;
    QVXML empty(&progress);
    empty.setDocument(QVXMLDocument::document());
    empty.initialiseAttributedStringWithString(QStringLiteral(""));
    // Called directly, the walk gives only its own reports. The reports 0/5 and 1/5 come from the
    // combined call, which the second half of this test uses.
    empty.markup(nullptr);
    EXPECT_EQ(empty.document()->range(), (platform::Range{0, 0}));
    EXPECT_EQ(empty.attributedString()->innermostIncompleteValue(), nullptr);
    // The document alone: one node, three stages.
    EXPECT_EQ(progress.reports, QStringList({"2/3", "3/3"}));

    // No document (a text its declared encoding cannot hold): the whole text in the editor
    // font and the invalid colour, without values.
    QVXML nothing(&progress);
    // Both markups share the recorder, so the reports of the first must go before the second
    // starts.
    progress.reports.clear();
    // The declaration names US-ASCII, which has no é, so the parser returns an error and no
    // document.
    nothing.markupURLSupplementalDTDVersionVersionCheck(QStringLiteral("<?xml version='1.0' encoding='US-ASCII'?>\u00e9"),
                                                        platform::URL(), nullptr, 0, nullptr);
    EXPECT_EQ(nothing.document(), nullptr);
    EXPECT_FALSE(nothing.documentParseError().isNull());
    // The two reports counted in five stages still come, but with no tree there is no walk and so
    // no later stage.
    EXPECT_EQ(progress.reports, QStringList({"0/5", "1/5"}));
    const QVMarkedUpText& text = *nothing.attributedString();
    // A single run means that font and colour are the same from the first character to the last.
    EXPECT_EQ(text.runCount(), 1);
    EXPECT_EQ(MarkupTest::colourMap(text), QString(qsizetype(text.length()), u'X'));
    EXPECT_EQ(text.attributesAtIndex(0).value(platform::FontAttributeName).value<platform::Font>(),
              MarkupTest::editorFont());
    // A dot marks a character that has no node value.
    EXPECT_EQ(MarkupTest::nodeMap(text).marks, QString(qsizetype(text.length()), u'.'));
    EXPECT_EQ(text.innermostIncompleteValue(), nullptr);
}

TEST_F(MarkupColouring, ATagRangeOutsideTheTextIsReportedAndTheWalkGoesOn)
{
    // <a><b/>t</a> with b's closing tag placed far outside the text, as an overflowed range.
    ModelTest::InternalErrors errors;
    // The switch is global, so its old state is kept here and put back after the markup; otherwise
    // the tests that run later would inherit the checks.
    const bool checks = QVXMLRangeChecksEnabled.exchange(true);
    auto document = QVXMLDocument::document();
    auto a = QVXMLElement::elementWithName(QStringLiteral("a"));
    document->addChild(a);
    // Positions in <a><b/>t</a>: a covers 0 to 11, b covers 3 to 6, t is at 7, and the closing tag
    // of a starts at 8.
    a->setRangeUnadjustedForDocument({0, 12}, document.get());
    a->setOpeningTagRangeUnadjustedForDocument({0, 3}, document.get());
    a->setClosingTagRangeUnadjustedForDocument({8, 4}, document.get());
    auto b = QVXMLElement::elementWithName(QStringLiteral("b"));
    a->addChild(b);
    b->setRangeUnadjustedForDocument({3, 4}, document.get());
    b->setOpeningTagRangeUnadjustedForDocument({3, 4}, document.get());
    // The location lies just below NotFound: it is not that value itself, but it is far beyond the
    // 12 characters of the text. Only this one range of the tree is wrong.
    b->setClosingTagRangeUnadjustedForDocument({platform::NotFound - 5, 4}, document.get());
    auto t = QVXMLAbstractNode::textWithStringValue(QStringLiteral("t"));
    a->addChild(t);
    t->setRangeUnadjustedForDocument({7, 1}, document.get());

    QVXML markup;
    markup.setDocument(document);
    markup.initialiseAttributedStringWithString(QStringLiteral("<a><b/>t</a>"));
    markup.markup(nullptr);
    QVXMLRangeChecksEnabled = checks;

    // The bad range is reported twice over: as a location that seems to have overflowed, and as
    // out of bounds when it is used on the text.
    EXPECT_TRUE(errors.reported(QStringLiteral("closing tag range.location appears to have overflowed")));
    EXPECT_TRUE(errors.reported(QStringLiteral("out of bounds")));
    // b keeps what was laid before the failure; the text after it is marked up.
    EXPECT_EQ(MarkupTest::colourMap(*markup.attributedString()), QStringLiteral("EEEEEEETEEEE"));
    // Index 3, the '<' of b, still carries the value of a, and index 8, the '<' of </a>, carries
    // that of t. The failure inside b therefore leaves the usual pattern around it unchanged.
    EXPECT_EQ(MarkupTest::nodeMap(*markup.attributedString()).marks, QStringLiteral("011122233111"));
}
