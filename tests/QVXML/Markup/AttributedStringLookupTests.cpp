// Node and element lookups on a platform attributed string marked up from a parse: the node
// at an index and for a character, the cursor, gone documents, the innermost incomplete node
// and its setter, the tag-bracket heuristics and their internal errors.
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Markup/QVMutableAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLElement.h"

#include "../Model/ModelTestSupport.h"
#include "../Parser/ParserTestSupport.h"
#include "QVXML/Model/QVXMLStringAttribute.h"

#include <gtest/gtest.h>

namespace {

using Lookup = QVAttributedStringExtensions;
using platform::AttributedString;
using platform::Range;

// The node itself is tagged before its attributes and children, and a later value replaces an
// earlier one over the same characters, so the innermost node wins. In the sample text, index 8 is
// first given r, then c, then the text node d. Reversing the order would leave r everywhere.
void tag(AttributedString& text, const QVXMLNodePtr& node, const QVXMLStringAttributeLink& link)
{
    const Range range = node->range();
    // A node without a range, or with an empty one, has no characters to mark, but its attributes
    // and children are still visited.
    if (!range.isNotFound() && range.length > 0)
        text.addAttribute(QVXMLNodeAttributeName,
                          QVariant::fromValue(QVXMLStringAttribute::stringAttributeWithNodeLink(node, link)), range);
    for (const QVXMLNodePtr& attribute : node->attributes().value_or(QVXMLNodeArray()))
        tag(text, attribute, link);
    for (const QVXMLNodePtr& child : node->children().value_or(QVXMLNodeArray()))
        tag(text, child, link);
}

// A text marked up as the markup pass does: every character carries its innermost node.
struct Marked {
    // Kept for the lifetime of the text because element() and root() query the parser's document
    // later on.
    ParserTest::Parse parse;
    AttributedString text;
    // One link goes into all the tags, so changing its state affects the lookups for the whole
    // text at once. It has its value before the constructor body runs and uses it.
    QVXMLStringAttributeLink link = QVXMLStringAttributeLink::liveStringAttributeLink();

    // The parsed string and the marked string must be the same, since node ranges are offsets into
    // it.
    explicit Marked(const QString& xml) : parse(ParserTest::parse(xml)), text(xml)
    {
        for (const QVXMLNodePtr& child : parse.parser->document()->children().value_or(QVXMLNodeArray()))
            tag(text, child, link);
    }
    // Takes the first match anywhere in the document, or null when there is none.
    QVXMLNodePtr element(const QString& name) const
    {
        const auto found = parse.parser->document()->nodesForXPathError(QStringLiteral("//") + name, nullptr);
        return found && !found->empty() ? found->front() : nullptr;
    }
    QVXMLNodePtr root() const { return element(QStringLiteral("r")); }
    // The node whose string value is `value`, among the root's children.
    QVXMLNodePtr child(const QString& value) const
    {
        // Looks at direct children only and returns the first match, so the sample text gives each
        // child a different string value. For the CDATA section and the comment the value is the
        // content without the markup: x and k.
        for (const QVXMLNodePtr& node : root()->children().value_or(QVXMLNodeArray())) {
            if (node->stringValue() == value)
                return node;
        }
        return nullptr;
    }
};

// <r>ab<c>d</c><e/>f<![CDATA[x]]><!--k--></r>
//  0  3 5  8 9  13  1718           31      39
const QString text = QStringLiteral("<r>ab<c>d</c><e/>f<![CDATA[x]]><!--k--></r>");

TEST(QVAttributedStringExtensions, NodeAtAndForCharacter)
{
    Marked marked(text);
    // Needed for the last two cases, where no character exists at the index and the answer comes
    // from this node.
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(marked.text, marked.root());
    const QVXMLNodePtr ab = marked.child(QStringLiteral("ab"));
    const QVXMLNodePtr c = marked.element(QStringLiteral("c"));
    const QVXMLNodePtr e = marked.element(QStringLiteral("e"));
    const QVXMLNodePtr f = marked.child(QStringLiteral("f"));
    const QVXMLNodePtr cdata = marked.child(QStringLiteral("x"));
    const QVXMLNodePtr comment = marked.child(QStringLiteral("k"));
    // A null node here would equal the result of a failed lookup and let the cases below pass for
    // nothing.
    ASSERT_TRUE(ab && c && e && f && cdata && comment);
    struct Case {
        const char* name;
        quint64 index;
        QVXMLNodePtr nodeAt;
        QVXMLNodePtr nodeForCharacter;
    };
    // The two lookups part where the last character of a text or CDATA node is followed by markup
    // of another kind. Index 4 is the b of ab, and index 5 opens c, so nodeForCharacterAt moves on
    // to c while nodeAt stays with ab. Likewise index 30 ends the CDATA section and 31 opens the
    // comment. Index 17 is followed by CDATA, which counts as text, so both answer f.
    const Case cases[] = {
        {"inside one text node", 3, ab, ab},
        {"text before the < of a child element", 4, ab, c},
        {"text before another text node (CDATA) keeps its own", 17, f, f},
        {"a CDATA section before a comment", 30, cdata, comment},
        {"inside a tag", 6, c, c},
        {"an empty-element tag before text keeps its own", 16, e, e},
        {"at the end: the innermost incomplete node", quint64(text.size()), marked.root(), marked.root()},
        {"past the end", 100, marked.root(), marked.root()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Lookup::nodeAt(marked.text, k.index), k.nodeAt);
        EXPECT_EQ(Lookup::nodeForCharacterAt(marked.text, k.index), k.nodeForCharacter);
    }
    // The node at 4 is the text ab, so the answer is its parent element; the character lookup
    // gives c, which is already an element.
    EXPECT_EQ(Lookup::elementAt(marked.text, 4), marked.root());
    EXPECT_EQ(Lookup::elementForCharacterAt(marked.text, 4), c);
    // An empty range is a cursor between characters and agrees with nodeAt. A range with a length
    // agrees with nodeForCharacterAt for its first character, even when it covers just the b, as
    // with length 1 below.
    EXPECT_EQ(Lookup::nodeAtCursor(marked.text, Range{4, 0}), ab);
    EXPECT_EQ(Lookup::nodeAtCursor(marked.text, Range{4, 2}), c);
    EXPECT_EQ(Lookup::elementAtCursor(marked.text, Range{4, 0}), marked.root());
    EXPECT_EQ(Lookup::elementAtCursor(marked.text, Range{4, 1}), c);
}

TEST(QVAttributedStringExtensions, EmptyTextAndGoneDocuments)
{
    // The end of an empty text is index 0, and there is no character that could carry an
    // attribute, so each lookup has to answer null.
    const AttributedString empty;
    EXPECT_FALSE(Lookup::nodeAt(empty, 0));
    EXPECT_FALSE(Lookup::nodeForCharacterAt(empty, 0));
    EXPECT_FALSE(Lookup::elementAtCursor(empty, Range{0, 0}));
    EXPECT_FALSE(Lookup::innermostIncompleteNode(empty));
    EXPECT_FALSE(Lookup::elementForAutoCloseAt(empty, 0));

    Marked marked(text);
    // Shows that the node is found first, so that the null below can only come from the link.
    ASSERT_TRUE(Lookup::nodeAt(marked.text, 3));
    // The parser still holds the document and the tags are still in the text; the flag alone makes
    // the lookup give up its node.
    marked.link.setReferencedObjectIsLive(false);
    EXPECT_FALSE(Lookup::nodeAt(marked.text, 3));
}

TEST(QVAttributedStringExtensions, TagBracketHeuristics)
{
    Marked marked(text);
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(marked.text, marked.root());
    const QVXMLNodePtr c = marked.element(QStringLiteral("c"));
    struct Case {
        const char* name;
        quint64 index;
        QVXMLNodePtr forBracket;
    };
    // After a > the answer is the element that is open from there on, not always the one the
    // character is tagged with. Index 12 ends the closing tag of c and is tagged c, yet the result
    // is r; the same goes for 16 and 38. The < at 5 gives the element it opens.
    const Case cases[] = {
        {"> of an opening tag: its element", 7, c},
        {"< of an opening tag: its element", 5, c},
        {"> of a closing tag: the element around", 12, marked.root()},
        {"> of an empty-element tag: the element around", 16, marked.root()},
        {"> of a comment: the element around", 38, marked.root()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Lookup::elementUsingHeuristicsForTagBracketCharacterAt(marked.text, k.index), k.forBracket);
    }
    struct AtCase {
        const char* name;
        quint64 index;
        QVXMLNodePtr usingHeuristics;
        QVXMLNodePtr forAutoClose;
    };
    // The bracket that decides is the nearest one before the index. For 4 that is the > at 2,
    // giving r; for 13 it is the > at 12, also r. At 6 it is the < at 5: the tag of c is not
    // finished there, so auto-close must not pick c and takes r. At 0 nothing comes before, and
    // the < at 0 itself does not count, so the result is null although an incomplete node is set.
    const AtCase atCases[] = {
        {"right after an opening tag", 8, c, c},
        {"inside an opening tag, after its <", 6, c, marked.root()},
        {"right after a closing tag", 13, marked.root(), marked.root()},
        {"in text after the root's opening tag", 4, marked.root(), marked.root()},
        {"before any bracket", 0, nullptr, nullptr},
    };
    for (const AtCase& k : atCases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Lookup::elementUsingHeuristicsAt(marked.text, k.index), k.usingHeuristics);
        EXPECT_EQ(Lookup::elementForAutoCloseAt(marked.text, k.index), k.forAutoClose);
    }
}

TEST(QVAttributedStringExtensions, InternalErrorsAreReportedAndTheLookupGoesOn)
{
    Marked marked(text);
    ModelTest::InternalErrors errors;
    // Index 8 is the d inside c. The lookup reports the wrong character and still returns the
    // element there.
    EXPECT_EQ(Lookup::elementUsingHeuristicsForTagBracketCharacterAt(marked.text, 8),
              marked.element(QStringLiteral("c")));
    EXPECT_TRUE(errors.reported(QStringLiteral("character at location 8 expected to be a tag bracket (ie, either a '<' "
                                               "or a '>'); found 'd'")));
    // Marked tags only the nodes and does not set the innermost incomplete node, so the attribute
    // is missing here.
    Lookup::assertInnermostIncompleteNodeAttributeExists(marked.text);
    EXPECT_TRUE(errors.reported(QStringLiteral("The inner-most XML attribute has not been set for text storage 0x")));
    // The reports are shared and pile up, so the earlier ones have to go before the check for an
    // empty list.
    ModelTest::InternalErrors::reports().clear();
    // Setting null still puts the attribute in place. The assertion asks whether the attribute
    // exists, not whether it holds a node.
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(marked.text, nullptr);
    Lookup::assertInnermostIncompleteNodeAttributeExists(marked.text);
    EXPECT_TRUE(ModelTest::InternalErrors::reports().isEmpty());
}

// A second set changes the node of the value in place: its range, and copies of the text
// that share the value, follow.
TEST(QVAttributedStringExtensions, SettingTheInnermostIncompleteNodeAgainKeepsTheAttribute)
{
    Marked marked(text);
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(marked.text, marked.root());
    // The copy has to be taken between the two sets: only then does it share the value that the
    // second set changes.
    const AttributedString copy = marked.text;
    const QVXMLNodePtr c = marked.element(QStringLiteral("c"));
    QVMutableAttributedStringExtensions::setInnermostIncompleteNode(marked.text, c);
    EXPECT_EQ(Lookup::innermostIncompleteNode(marked.text), c);
    // The copy was not passed to the setter, so it can see c only through the shared value.
    EXPECT_EQ(Lookup::innermostIncompleteNode(copy), c);
    Range range;
    marked.text.attributeAtIndex(QVXMLInnermostIncompleteNodeAttributeName, 0, &range);
    // The attribute sits on the first character alone and has not grown with the second set. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(range, (Range{0, 1}));
}

TEST(QVAttributedStringExtensions, CompareComparesThePlainTexts)
{
    EXPECT_EQ(Lookup::compare(AttributedString("abc"), AttributedString("abd")), -1);
    EXPECT_EQ(Lookup::compare(AttributedString("abc"), AttributedString("abc")), 0);
    // The first differing character decides, not the length: b sorts after a, so the shorter text
    // is the greater one.
    EXPECT_EQ(Lookup::compare(AttributedString("b"), AttributedString("abc")), 1);
}

}  // namespace
