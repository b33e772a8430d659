// Node lookups at positions of marked-up texts, on both kinds of text: a markup's compact
// text and the platform attributed string a text view copies it into.
#include "MarkupTestSupport.h"

#include "../Model/ModelTestSupport.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

namespace {

using Lookup = QVAttributedStringExtensions;

template <class Text>
Text textOf(const QVXML& markup);
template <>
QVMarkedUpText textOf<QVMarkedUpText>(const QVXML& markup)
{
    return *markup.attributedString();
}
template <>
platform::AttributedString textOf<platform::AttributedString>(const QVXML& markup)
{
    return markup.attributedString()->attributedString();
}

// A text without any node value.
template <class Text>
Text unmarked(const QString& text);
template <>
QVMarkedUpText unmarked<QVMarkedUpText>(const QString& text)
{
    return QVMarkedUpText(text, std::nullopt, platform::Colour::black());
}
template <>
platform::AttributedString unmarked<platform::AttributedString>(const QString& text)
{
    return platform::AttributedString(text);
}

template <class Text>
class NodeLookup : public ::testing::Test {
protected:
    void SetUp() override { m_preferences = MarkupTest::installDistinctColours(); }

    // Marks `input` up and keeps the result alive for the test.
    Text markedUp(const char* input)
    {
        m_markups.push_back(std::make_unique<QVXML>());
        m_markups.back()->markupURLSupplementalDTDVersionVersionCheck(QString::fromUtf8(input), platform::URL(), nullptr,
                                                                      0, nullptr);
        return textOf<Text>(*m_markups.back());
    }
    static quint64 at(const Text& text, const char* fragment, int offset = 0)
    {
        return quint64(text.string().indexOf(QString::fromUtf8(fragment)) + offset);
    }
    static QString name(const QVXMLRef<QVXMLNode>& node) { return MarkupTest::describe(node.get()); }

    std::shared_ptr<QuorvelTest::TestPreferences> m_preferences;
    std::vector<std::unique_ptr<QVXML>> m_markups;
};

using TextKinds = ::testing::Types<QVMarkedUpText, platform::AttributedString>;
TYPED_TEST_SUITE(NodeLookup, TextKinds);

}  // namespace

TYPED_TEST(NodeLookup, PositionsAtOrPastTheEndAnswerTheInnermostIncompleteNode)
{
    const TypeParam empty;
    for (quint64 index : {quint64(0), quint64(5), platform::NotFound})
        EXPECT_EQ(Lookup::nodeAt(empty, index), nullptr);

    const TypeParam text = this->markedUp("<a><b>");
    for (quint64 index : {quint64(6), quint64(7), platform::NotFound})
        EXPECT_EQ(this->name(Lookup::nodeAt(text, index)), QStringLiteral("element b"));
    EXPECT_EQ(this->name(Lookup::nodeAtCursor(text, {6, 0})), QStringLiteral("element b"));
    EXPECT_EQ(this->name(Lookup::innermostIncompleteNode(text)), QStringLiteral("element b"));
}

TYPED_TEST(NodeLookup, ACharacterBeforeANodeBelongsToItWhenTheNodeClaimsIt)
{
    const TypeParam text = this->markedUp("<a x='1' xmlns:p='u'><b/>t<!--c--></a>");
    const struct {
        const char* fragment;
        int offset;
        const char* nodeAt;
        const char* nodeForCharacterAt;
    } cases[] = {
        {"<b/>", 0, "element a", "element b"},           // the "<" of an element
        {" x=", 0, "element a", "attr x"},               // the blank before an attribute
        {" xmlns:p", 0, "element a", "element a"},       // never a following namespace
        {"><b/>", 0, "element a", "element a"},          // ...nor a following text
        {"<!--c", 0, "text 't'", "comment"},             // the comment's "<", after a text
        {"<b/>", 1, "element b", "element b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fragment) + " +" + std::to_string(c.offset));
        const quint64 index = this->at(text, c.fragment, c.offset);
        EXPECT_EQ(this->name(Lookup::nodeAt(text, index)), QString::fromUtf8(c.nodeAt));
        EXPECT_EQ(this->name(Lookup::nodeForCharacterAt(text, index)), QString::fromUtf8(c.nodeForCharacterAt));
        EXPECT_EQ(this->name(Lookup::nodeAtCursor(text, {index, 0})), QString::fromUtf8(c.nodeAt));
        EXPECT_EQ(this->name(Lookup::nodeAtCursor(text, {index, 2})), QString::fromUtf8(c.nodeForCharacterAt));
    }
    // Climbing to elements.
    EXPECT_EQ(this->name(Lookup::elementAt(text, this->at(text, "x="))), QStringLiteral("element a"));
    EXPECT_EQ(this->name(Lookup::elementForCharacterAt(text, this->at(text, "<b/>"))), QStringLiteral("element b"));
    EXPECT_EQ(this->name(Lookup::elementAtCursor(text, {this->at(text, "c-->"), 0})), QStringLiteral("element a"));

    // At the last character, the next node is the innermost incomplete one.
    const TypeParam open = this->markedUp("<a><b/>");
    EXPECT_EQ(this->name(Lookup::nodeAt(open, 6)), QStringLiteral("element b"));
    EXPECT_EQ(this->name(Lookup::nodeForCharacterAt(open, 6)), QStringLiteral("element a"));
}

TYPED_TEST(NodeLookup, TagBracketHeuristics)
{
    const TypeParam text = this->markedUp("<r><a><b></b><c/></a><!-- > --></r>");
    const struct {
        const char* fragment;
        int offset;
        const char* element;
    } brackets[] = {
        {"<a>", 2, "element a"},        // an opening tag names the element it opens
        {"<a>", 0, "none"},             // an element's "<" is its parent's, outside the parent's tags
        {"<c/>", 3, "element a"},       // a self-closing tag names the enclosing element
        {"</b>", 3, "element a"},       // a closing tag names the element around the closed one
        {"</a>", 0, "element r"},
        {" > ", 1, "element r"},        // in a comment: the comment's parent
    };
    for (const auto& c : brackets) {
        SCOPED_TRACE(std::string(c.fragment) + " +" + std::to_string(c.offset));
        EXPECT_EQ(this->name(Lookup::elementUsingHeuristicsForTagBracketCharacterAt(text, this->at(text, c.fragment, c.offset))),
                  QString::fromUtf8(c.element));
    }
    const TypeParam topLevel = this->markedUp("<!-- > --><r/>");
    EXPECT_EQ(Lookup::elementUsingHeuristicsForTagBracketCharacterAt(topLevel, 5), nullptr);

    // Auto-closing looks at the nearest ">" before the position.
    const TypeParam open = this->markedUp("<a><b>");
    EXPECT_EQ(this->name(Lookup::elementForAutoCloseAt(open, 6)), QStringLiteral("element b"));
    EXPECT_EQ(Lookup::elementForAutoCloseAt(open, 0), nullptr);

    // The nearest bracket of either kind: an element's "<" names it; another "<" falls back
    // to the element at the position.
    const quint64 inComment = this->at(text, " > ");
    EXPECT_EQ(this->name(Lookup::elementUsingHeuristicsAt(text, inComment)), QStringLiteral("element r"));
    EXPECT_EQ(this->name(Lookup::elementUsingHeuristicsAt(text, this->at(text, "<c/>", 2))), QStringLiteral("element c"));
    EXPECT_EQ(this->name(Lookup::elementUsingHeuristicsAt(text, this->at(text, "<b>", 3))), QStringLiteral("element b"));
    EXPECT_EQ(Lookup::elementUsingHeuristicsAt(text, 0), nullptr);
}

TYPED_TEST(NodeLookup, MisuseIsReportedAndStillAnswered)
{
    ModelTest::InternalErrors errors;
    const TypeParam text = this->markedUp("<a>t</a>");
    EXPECT_EQ(this->name(Lookup::elementUsingHeuristicsForTagBracketCharacterAt(text, 3)), QStringLiteral("element a"));
    EXPECT_TRUE(errors.reported(QStringLiteral("character at location 3 expected to be a tag bracket (ie, either a "
                                               "'<' or a '>'); found 't'")));

    Lookup::assertInnermostIncompleteNodeAttributeExists(text);
    EXPECT_FALSE(errors.reported(QStringLiteral("inner-most")));
    const TypeParam bare = unmarked<TypeParam>(QStringLiteral("<a/>"));
    Lookup::assertInnermostIncompleteNodeAttributeExists(bare);
    EXPECT_TRUE(errors.reported(QStringLiteral("The inner-most XML attribute has not been set for text storage 0x")));

    const TypeParam other = this->markedUp("<b/>");
    EXPECT_EQ(Lookup::compare(text, other), -1);
    EXPECT_EQ(Lookup::compare(other, text), 1);
    EXPECT_EQ(Lookup::compare(text, text), 0);
}
