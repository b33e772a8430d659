// The caret classification of the completion engine on small documents: attribute values,
// opening tags (name, attributes, both), other tags, element content, document level, the
// empty document, unterminated tags; the filter text and the view's filter and replacement
// ranges before and after assembly.
#include "FakeCompletionView.h"

#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLCompletionContext.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"

#include <gtest/gtest.h>

namespace {

using platform::NotFound;
using platform::Range;
using PositionKind = QVXMLCompletionPositionKind;
using Grammar = QVXMLCompletionGrammar;
using Mode = QVXMLOpeningTagMode;

// What a range must equal once the classification has cleared it, and what it still equals
// wherever a step has nothing to report.
constexpr Range ContextUnset{NotFound, 0};

// The shared fake view, with filter and replacement ranges that start set, so that the
// classification's reset of them shows.
class FakeContextView : public FakeCompletionView {
public:
    FakeContextView(QVXMLRef<QVXMLDocument> document, QString text, Range selection)
        : FakeCompletionView(std::move(document), std::move(text), selection)
    {
        // No case expects {0, 1} in either range, so a value left over from here shows up as a
        // mismatch.
        setCompletionFilterRange(Range{0, 1});
        setCompletionReplacementRange(Range{0, 1});
    }
};

// One caret position with everything expected of it. The offsets count in the text after the caret
// marker is removed and, for the DTD cases, after the prefix is put in front.
struct ContextCase {
    const char* title;
    const char* text;  // "|" marks the caret
    QVXMLCompletionRequest request;
    PositionKind kind;
    Grammar grammar;
    // Compared with the node's own name, so an attribute value case gives the attribute's name,
    // not the element's. A missing node is compared as a null QString, which equals "".
    const char* nodeName;  // of the position's node; "" for none
    Mode mode;             // opening tags only
    // std::nullopt means there is no filter at all, while an empty string is a filter with nothing
    // typed yet and goes with a zero-length range at the caret.
    std::optional<QString> filter;
    Range filterRange;
    // Stays unset except in attribute values, where the classification already knows the range;
    // opening and other tags get theirs in finishAfterAssembly.
    Range replacementBeforeAssembly;
    Range replacementAfterAssembly;  // with at least one item produced
};

const QVXMLCompletionRequest PlainRequest{};
// Only the second flag, leading whitespace, is set. It turns a caret directly after a complete
// name into NameAndAttributes instead of Name.
const QVXMLCompletionRequest LeadingRequest{false, true, false};
// The expected DTD ranges are plain numbers that include this length, so a changed prefix shifts
// them all. It must not contain "|", because the caret search runs over prefix and text together.
const char* const ContextDTDPrefix = "<!DOCTYPE r [<!ELEMENT r (a)*><!ELEMENT a EMPTY>]>";  // 50 characters

// Texts without a DTD, where the expected grammar is Schema even though no schema is named, or
// None where there is nothing to complete from or the caret is in an end tag.
std::vector<ContextCase> contextCases()
{
    // In the first case the name starts at 4 and the caret is at 6, so the filter is "el" at {4,
    // 2}, while the replacement {4, 10} spans the name and its attribute, "elem a='1'", up to the
    // ">". With leading whitespace the filter is empty at {8, 0}, yet the name at {4, 4} is still
    // replaced. A caret directly before "<b/>" reports b as the node, not the surrounding r.
    return {
        {"on the name of a start tag with an attribute", "<r><el|em a='1'></elem></r>", PlainRequest,
         PositionKind::OpeningTag, Grammar::Schema, "elem", Mode::Name, QString("el"), Range{4, 2}, ContextUnset,
         Range{4, 10}},
        {"after the name of an empty-element tag", "<r><item|/></r>", PlainRequest, PositionKind::OpeningTag,
         Grammar::Schema, "item", Mode::Name, QString("item"), Range{4, 4}, ContextUnset, Range{4, 4}},
        {"after the space that follows a name", "<r><elem |></elem></r>", PlainRequest, PositionKind::OpeningTag,
         Grammar::Schema, "elem", Mode::Attributes, QString(""), Range{9, 0}, ContextUnset, Range{9, 0}},
        {"after an attribute", "<r><e a='1' |></e></r>", PlainRequest, PositionKind::OpeningTag, Grammar::Schema, "e",
         Mode::Attributes, QString(""), Range{12, 0}, ContextUnset, Range{12, 0}},
        {"right after a complete name with leading whitespace", "<r><elem|></elem></r>", LeadingRequest,
         PositionKind::OpeningTag, Grammar::Schema, "elem", Mode::NameAndAttributes, QString(""), Range{8, 0},
         ContextUnset, Range{4, 4}},
        {"a quoted > inside the start tag", "<r><a t='x > y' |></a></r>", PlainRequest, PositionKind::OpeningTag,
         Grammar::Schema, "a", Mode::Attributes, QString(""), Range{16, 0}, ContextUnset, Range{16, 0}},
        {"in a namespace declaration's value", "<r xmlns:p='ur|n:x'/>", PlainRequest, PositionKind::OpeningTag,
         Grammar::Schema, "r", Mode::Attributes, QString(""), Range{14, 0}, ContextUnset, Range{14, 0}},
        {"just after an attribute value's opening quote", "<r a='|xyz'/>", PlainRequest, PositionKind::AttributeValue,
         Grammar::Schema, "a", Mode::Name, QString(""), Range{6, 0}, Range{6, 3}, Range{6, 3}},
        {"just before an attribute value's closing quote", "<r a='xyz|'/>", PlainRequest, PositionKind::AttributeValue,
         Grammar::Schema, "a", Mode::Name, QString("xyz"), Range{6, 3}, Range{6, 3}, Range{6, 3}},
        {"on an attribute's name", "<r |a='xyz'/>", PlainRequest, PositionKind::Nothing, Grammar::None, "", Mode::Name,
         std::nullopt, ContextUnset, ContextUnset, ContextUnset},
        {"in text", "<r>he|llo</r>", PlainRequest, PositionKind::ElementContent, Grammar::Schema, "r", Mode::Name,
         std::nullopt, ContextUnset, ContextUnset, ContextUnset},
        {"directly before the next tag's <", "<r><a/>|<b/></r>", PlainRequest, PositionKind::ElementContent,
         Grammar::Schema, "b", Mode::Name, std::nullopt, ContextUnset, ContextUnset, ContextUnset},
        {"inside an end tag without a DTD", "<r><a></|a></r>", PlainRequest, PositionKind::OtherTag, Grammar::None, "a",
         Mode::Name, std::nullopt, ContextUnset, ContextUnset, Range{6, 4}},
    };
}

// The same kinds of position after the 50-character prefix. Inside other tags the DTD adds a
// filter, which the end tag case without a DTD lacks.
std::vector<ContextCase> contextCasesWithDTD()
{
    // In the first case "</a>" starts at 56, so the replacement {56, 4} takes in both brackets,
    // and the filter {57, 2} is "/a", the whole text between them and not just the part before the
    // caret. The comment case works alike: nine characters replaced, the inner seven as filter. In
    // a start tag the brackets stay, so only the name at {54, 1} is replaced.
    return {
        {"after </ with a DTD", "<r><a></|a></r>", PlainRequest, PositionKind::OtherTag, Grammar::DTD, "a", Mode::Name,
         QString("/a"), Range{57, 2}, ContextUnset, Range{56, 4}},
        {"inside a comment with a DTD", "<r><a><!--h|i--></a></r>", PlainRequest, PositionKind::OtherTag, Grammar::DTD,
         "a", Mode::Name, QString("!--hi--"), Range{57, 7}, ContextUnset, Range{56, 9}},
        {"on the name of a start tag with a DTD", "<r><|a></a></r>", PlainRequest, PositionKind::OpeningTag, Grammar::DTD,
         "a", Mode::Name, QString(""), Range{54, 0}, ContextUnset, Range{54, 1}},
        {"in text with a DTD", "<r><a></a>|</r>", PlainRequest, PositionKind::ElementContent, Grammar::DTD, "r",
         Mode::Name, std::nullopt, ContextUnset, ContextUnset, ContextUnset},
    };
}

class CompletionContext : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }

    // Runs one case through both steps on the same view: classify, compare, then finish as if
    // items had been found and compare the replacement again. A failed ASSERT leaves only this
    // call, so the caller's loop goes on with the next case.
    void check(const ContextCase& c, const QString& prefix)
    {
        SCOPED_TRACE(c.title);
        QString text = prefix + QString::fromUtf8(c.text);
        // Taken before the marker is removed, so the index is also the caret's offset in the
        // cleaned text that both the parser and the view receive.
        const qsizetype caret = text.indexOf(u'|');
        text.remove(caret, 1);
        const auto document = GrammarTest::parsedDocument(text);
        ASSERT_TRUE(document);
        FakeContextView view(document, text, Range{quint64(caret), 0});
        const QVXMLCompletionPosition position = QVXMLCompletionContext::positionAtCursor(view, c.request);
        EXPECT_EQ(position.kind, c.kind);
        EXPECT_EQ(position.grammar, c.grammar);
        EXPECT_EQ(position.node ? position.node->name() : QString(), QString::fromUtf8(c.nodeName));
        // Other kinds carry Mode::Name in the table merely as a filler.
        if (c.kind == PositionKind::OpeningTag) {
            EXPECT_EQ(position.mode, c.mode);
        }
        EXPECT_EQ(position.filter, c.filter);
        EXPECT_EQ(view.completionFilterRange(), c.filterRange);
        EXPECT_EQ(view.completionReplacementRange(), c.replacementBeforeAssembly);
        QVXMLCompletionContext::finishAfterAssembly(view, position, true);
        EXPECT_EQ(view.completionReplacementRange(), c.replacementAfterAssembly);
    }
};

TEST_F(CompletionContext, PositionsFilterAndRangesWithoutDTD)
{
    for (const ContextCase& c : contextCases())
        check(c, QString());
}

TEST_F(CompletionContext, PositionsFilterAndRangesWithDTD)
{
    // Stops here if the prefix length changes, rather than letting the cases fail one by one with
    // shifted ranges.
    ASSERT_EQ(QString::fromUtf8(ContextDTDPrefix).size(), 50);
    for (const ContextCase& c : contextCasesWithDTD())
        check(c, QString::fromUtf8(ContextDTDPrefix));
}

TEST_F(CompletionContext, EmptyAndBlankTextsWithoutNode)
{
    // Spaces, tabs and line breaks count as empty, but any other text without a node gives
    // Nothing.
    for (const auto& [text, kind] : std::vector<std::pair<QString, PositionKind>>{
             {"", PositionKind::EmptyDocument},
             {" \n\t\r\n", PositionKind::EmptyDocument},
             {"abc", PositionKind::Nothing}}) {
        // The document is new and has no content; the text reaches the view separately and is
        // never parsed.
        FakeContextView view(QVXMLDocument::document(), text, Range{0, 0});
        EXPECT_EQ(QVXMLCompletionContext::positionAtCursor(view, PlainRequest).kind, kind) << text.toStdString();
        EXPECT_EQ(view.completionFilterRange(), ContextUnset);
        EXPECT_EQ(view.completionReplacementRange(), ContextUnset);
    }
}

TEST_F(CompletionContext, UnterminatedTagEndsWithNothing)
{
    // The view's text has a "<" at 4 that no ">" closes, so it cannot be parsed. The model comes
    // from a well-formed text instead, and the node at the caret is set by hand.
    const auto document = GrammarTest::parsedDocument("<r>ab</r>");
    FakeContextView view(document, "<r>a<bc", Range{6, 0});
    view.forcedNodeAtCursor = document->rootElement();
    const QVXMLCompletionPosition position = QVXMLCompletionContext::positionAtCursor(view, PlainRequest);
    EXPECT_EQ(position.kind, PositionKind::Nothing);
    // Even when told that items were produced, finishing must not invent a replacement for a
    // position of kind Nothing.
    QVXMLCompletionContext::finishAfterAssembly(view, position, true);
    EXPECT_EQ(view.completionFilterRange(), ContextUnset);
    EXPECT_EQ(view.completionReplacementRange(), ContextUnset);
}

TEST_F(CompletionContext, EndOfAnUnclosedElementAndDocumentLevel)
{
    const auto document = GrammarTest::parsedDocument("<!--c-->\n<r><e></e></r>");
    // The caret at 15 is the end of the text, right after "<e>", with neither element closed. The
    // node forced below is e, taken from the well-formed model.
    FakeContextView unclosed(document, "<!--c-->\n<r><e>", Range{15, 0});
    unclosed.forcedNodeAtCursor = document->rootElement()->childAtIndex(0);
    const QVXMLCompletionPosition content = QVXMLCompletionContext::positionAtCursor(unclosed, PlainRequest);
    EXPECT_EQ(content.kind, PositionKind::ElementContent);
    EXPECT_EQ(content.node->name(), "e");

    // Offset 8 lies between the comment and the line break, outside the root, so the document
    // itself stands in as the node.
    FakeContextView between(document, "<!--c-->\n<r><e></e></r>", Range{8, 0});
    between.forcedNodeAtCursor = document;
    const QVXMLCompletionPosition level = QVXMLCompletionContext::positionAtCursor(between, PlainRequest);
    EXPECT_EQ(level.kind, PositionKind::DocumentLevel);
    EXPECT_EQ(level.node, document);
}

TEST_F(CompletionContext, NoReplacementWithoutItems)
{
    const QString text = "<r><el></el></r>";
    FakeContextView view(GrammarTest::parsedDocument(text), text, Range{5, 0});
    const QVXMLCompletionPosition position = QVXMLCompletionContext::positionAtCursor(view, PlainRequest);
    // Other kinds can leave the replacement unset as well, so without this check the test could
    // pass for the wrong reason.
    ASSERT_EQ(position.kind, PositionKind::OpeningTag);
    // With no items the replacement stays unset, but the filter "e" at {4, 1} from the
    // classification is kept.
    QVXMLCompletionContext::finishAfterAssembly(view, position, false);
    EXPECT_EQ(view.completionReplacementRange(), ContextUnset);
    EXPECT_EQ(view.completionFilterRange(), (Range{4, 1}));
}

}  // namespace
