#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLTextNode.h"

using platform::NotFound;
using platform::Range;

namespace {

QVRange insertion(quint64 at, qint32 count) { return QVMakeRange(at, count); }

}  // namespace

// Nodes of the three merge behaviours, stored at {10, 5} before an edit at the range's
// start or just past its end.
TEST(QVXMLNodeRanges, EditsAtTheEdgesFollowTheKindOfNode)
{
    struct Case {
        const char* name;
        QVXMLNodePtr node;
        QVRange edit;
        Range expected;
    };
    const auto text = [] { return QVXMLAbstractNode::textWithStringValue(QStringLiteral("t")); };
    const auto comment = [] { return QVXMLAbstractNode::commentWithStringValue(QStringLiteral("c")); };
    const auto attribute = [] { return QVXMLAbstractNode::attributeWithNameStringValue("a", "v"); };
    Case cases[] = {
        {"text grows at its start", text(), insertion(10, 3), {10, 8}},
        {"text grows at its end", text(), insertion(15, 3), {10, 8}},
        {"comment moves at its start", comment(), insertion(10, 3), {13, 5}},
        {"comment stays at its end", comment(), insertion(15, 3), {10, 5}},
        {"attribute grows at its start", attribute(), insertion(10, 3), {10, 8}},
        {"attribute stays at its end", attribute(), insertion(15, 3), {10, 5}},
        {"element moves at its start", QVXMLElement::elementWithName("e"), insertion(10, 3), {13, 5}},
        {"removal across the end takes the overlap only", text(), QVMakeRange(12, -10), {10, 2}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = QVXMLDocument::document();
        c.node->setRangeUnadjustedForDocument(Range{10, 5}, document.get());
        document->addRangeAdjustment(c.edit);
        EXPECT_EQ(c.node->rangeAdjustedForDocument(document.get()), c.expected);
    }
}

TEST(QVXMLNodeRanges, StampsAndDocuments)
{
    auto document = QVXMLDocument::document();
    auto text = QVXMLAbstractNode::textWithStringValue(QStringLiteral("t"));
    EXPECT_EQ(text->rangeAdjustedForDocument(document.get()), (Range{NotFound, 0}));

    // A change of 0 makes no log; two edits before the range was stored do not move it.
    document->addRangeAdjustment(QVMakeRange(0, 0));
    EXPECT_EQ(document->rangeAdjustments(), nullptr);
    document->addRangeAdjustment(insertion(0, 4));
    document->addRangeAdjustment(insertion(0, 4));
    text->setRangeUnadjustedForDocument(Range{20, 2}, document.get());
    EXPECT_EQ(text->storedRange().firstAdjustment, 2);
    EXPECT_EQ(text->rangeAdjustedForDocument(document.get()), (Range{20, 2}));
    document->addRangeAdjustment(insertion(0, 1));
    EXPECT_EQ(text->rangeAdjustedForDocument(document.get()), (Range{21, 2}));

    // Stored without a document, a range keeps the document and stamp it had, so later
    // reads still apply the edits made after the old stamp.
    text->setRangeUnadjustedForDocument(Range{30, 2}, nullptr);
    EXPECT_EQ(text->storedRange().document, document.get());
    EXPECT_EQ(text->rangeAdjustedForDocument(document.get()), (Range{31, 2}));

    // A range of another document is bound to this one as it stands: no edit applies.
    auto other = QVXMLDocument::document();
    const QVRange bound = document->adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(
        other->unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVMakeRange(5, 1), false, false), true,
        true);
    EXPECT_EQ(bound.document, document.get());
    EXPECT_EQ(bound.location, 5u);
    EXPECT_EQ(bound.firstAdjustment, 3);
    EXPECT_EQ(other->adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVMakeRange(5, 1), 0, 0)
                  .firstAdjustment,
              0);  // no log: stamp 0
}

// A record names its document by serial number: once that document goes, the record has
// no document, and no later document (wherever it is made) takes its edits for its own.
TEST(QVXMLNodeRanges, ARecordOutlivesItsDocumentUnbound)
{
    auto text = QVXMLAbstractNode::textWithStringValue(QStringLiteral("t"));
    auto element = QVXMLElement::elementWithName("e");
    {
        auto gone = QVXMLDocument::document();
        for (int i = 0; i < 3; ++i)
            gone->addRangeAdjustment(insertion(0, 1));
        text->setRangeUnadjustedForDocument(Range{10, 2}, gone.get());
        element->setOpeningTagRangeUnadjustedForDocument(Range{20, 3}, gone.get());
        EXPECT_EQ(text->storedRange().document, gone.get());
    }
    EXPECT_EQ(text->storedRange().document, nullptr);
    EXPECT_EQ(text->storedRange().firstAdjustment, 3);
    EXPECT_EQ(element->storedOpeningTagRange().document, nullptr);

    // Read through a new document with a log of its own: taken as standing in its current
    // text, not shifted by the new log's first records.
    auto later = QVXMLDocument::document();
    for (int i = 0; i < 5; ++i)
        later->addRangeAdjustment(insertion(0, 1));
    EXPECT_EQ(text->rangeAdjustedForDocument(later.get()), (Range{10, 2}));
    EXPECT_EQ(element->openingTagRangeAdjustedForDocument(later.get()), (Range{20, 3}));
}

TEST(QVXMLNodeRanges, OverflowChecksReportButNeverChangeTheRange)
{
    ModelTest::InternalErrors errors;
    auto comment = QVXMLAbstractNode::commentWithStringValue(QStringLiteral("c"));
    QVXMLRangeChecksEnabled = true;
    comment->setRangeUnadjustedForDocument(Range{NotFound, 0}, nullptr);
    EXPECT_TRUE(errors.reports().isEmpty());
    comment->setRangeUnadjustedForDocument(Range{NotFound - 100000000ULL, 1}, nullptr);
    QVXMLRangeChecksEnabled = false;
    EXPECT_TRUE(errors.reported("range before being adjusted for node's document.location appears to have overflowed"));
    EXPECT_EQ(comment->rangeAdjustedForDocument(nullptr), (Range{NotFound - 100000000ULL, 1}));
}

// A stored location takes 32 bits: the text's locations and those near NotFound (the values
// the overflow checks report) read back as stored, either side of each limit; a location
// between them (a text over 2^31 units) reads as NotFound.
TEST(QVXMLNodeRanges, StoredLocationsReadBackAtEitherSideOfTheirLimits)
{
    constexpr quint64 half = quint64(1) << 31;
    const struct {
        quint64 stored;
        quint64 read;
    } cases[] = {
        {0, 0},
        {half - 1, half - 1},
        {half, NotFound},
        {quint64(1) << 40, NotFound},
        {NotFound - half, NotFound},
        {NotFound - (half - 1), NotFound - (half - 1)},
        {NotFound - 5, NotFound - 5},
        {NotFound, NotFound},
        {~quint64(0), NotFound},
    };
    auto element = QVXMLElement::elementWithName("e");
    for (const auto& c : cases) {
        element->setRangeUnadjustedForDocument(Range{c.stored, 3}, nullptr);
        element->setOpeningTagRangeUnadjustedForDocument(Range{c.stored, 1}, nullptr);
        EXPECT_EQ(element->rangeAdjustedForDocument(nullptr), (Range{c.read, 3})) << c.stored;
        EXPECT_EQ(element->openingTagRangeAdjustedForDocument(nullptr), (Range{c.read, 1})) << c.stored;
    }
}

TEST(QVXMLElementRanges, TagRangesNeverWidenAndBindOnFirstRead)
{
    auto document = QVXMLDocument::document();
    auto element = QVXMLElement::elementWithName("x:item");
    document->addChild(element);
    element->setRange(Range{10, 20});
    element->setOpeningTagRange(Range{10, 8});
    element->setClosingTagRange(Range{22, 8});

    // Tag tests are about caret positions strictly inside the tag.
    for (quint64 l : {quint64(11), quint64(17)})
        EXPECT_TRUE(element->locationIsInOpeningTag(l)) << l;
    for (quint64 l : {quint64(10), quint64(18), NotFound})
        EXPECT_FALSE(element->locationIsInOpeningTag(l)) << l;
    EXPECT_TRUE(element->locationIsInClosingTag(25));
    EXPECT_EQ(element->nameRangeIncludingPrefix(true), (Range{11, 6}));
    EXPECT_EQ(element->nameRangeIncludingPrefix(false), (Range{13, 4}));

    // An insertion at the start tag's first location moves the element; one at its end
    // leaves the end tag's range as it is.
    document->addRangeAdjustment(insertion(10, 2));
    document->addRangeAdjustment(insertion(32, 5));
    EXPECT_EQ(element->range(), (Range{12, 20}));
    EXPECT_EQ(element->openingTagRange(), (Range{12, 8}));
    EXPECT_EQ(element->closingTagRange(), (Range{24, 8}));

    // A tag range stored without a stamp binds to the text of its first read.
    auto loose = QVXMLElement::elementWithName("loose");
    loose->setOpeningTagRangeUnadjustedForDocument(Range{40, 3}, nullptr);
    EXPECT_EQ(loose->storedOpeningTagRange().firstAdjustment, -1);
    EXPECT_EQ(loose->openingTagRangeAdjustedForDocument(document.get()), (Range{40, 3}));
    EXPECT_EQ(loose->storedOpeningTagRange().firstAdjustment, 2);
    document->addRangeAdjustment(insertion(0, 1));
    EXPECT_EQ(loose->openingTagRangeAdjustedForDocument(document.get()), (Range{41, 3}));

    // Without a document a store keeps the record's document and stamp, set or not.
    loose->setClosingTagRangeUnadjustedForDocument(Range{50, 4}, nullptr);
    EXPECT_EQ(loose->storedClosingTagRange().firstAdjustment, -1);

    // Copies keep the flags and all three records.
    element->setSelfClosing(true);
    auto copy = QVXMLStaticCast<QVXMLElement>(element->copy());
    EXPECT_TRUE(copy->isSelfClosing());
    EXPECT_EQ(copy->flags(), element->flags());
    EXPECT_EQ(copy->storedOpeningTagRange(), element->storedOpeningTagRange());
    EXPECT_EQ(copy->openingTagRangeAdjustedForDocument(document.get()), (Range{13, 8}));
}

// The tag records are kept as two lengths while they stand at the element's edges with its
// document and stamp: each of the three must still read back as stored, whatever order they
// are stored in and whatever the others do afterwards.
TEST(QVXMLNodeRanges, TagRecordsStayApartFromTheElementRecord)
{
    auto document = QVXMLDocument::document();
    auto other = QVXMLDocument::document();
    struct Case {
        const char* name;
        Range element, opening, closing;
    };
    const Case cases[] = {
        {"tags at the edges", {10, 20}, {10, 5}, {24, 6}},
        {"one tag for an empty element", {10, 5}, {10, 5}, {10, 5}},
        {"opening tag elsewhere", {10, 20}, {11, 5}, {24, 6}},
        {"closing tag short of the end", {10, 20}, {10, 5}, {23, 6}},
        {"no closing tag", {10, 20}, {10, 5}, {NotFound, 0}},
        {"nothing stored", {NotFound, 0}, {NotFound, 0}, {NotFound, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Element record first (as a parse stores it) and last (as the colouring completes it).
        for (bool elementFirst : {true, false}) {
            auto element = QVXMLElement::elementWithName("e");
            if (elementFirst)
                element->setRangeUnadjustedForDocument(c.element, document.get());
            element->setOpeningTagRangeUnadjustedForDocument(c.opening, document.get());
            element->setClosingTagRangeUnadjustedForDocument(c.closing, document.get());
            if (!elementFirst)
                element->setRangeUnadjustedForDocument(c.element, document.get());
            EXPECT_EQ(element->rangeAdjustedForDocument(document.get()), c.element);
            EXPECT_EQ(element->openingTagRangeAdjustedForDocument(document.get()), c.opening);
            EXPECT_EQ(element->closingTagRangeAdjustedForDocument(document.get()), c.closing);

            // The element's record changes alone: to the end of the text, to another
            // document, to another stamp.
            element->setRangeUnadjustedForDocument(Range{10, 40}, document.get());
            EXPECT_EQ(element->openingTagRangeAdjustedForDocument(document.get()), c.opening);
            EXPECT_EQ(element->closingTagRangeAdjustedForDocument(document.get()), c.closing);
            const auto copy = QVXMLStaticCast<QVXMLElement>(element->copy());
            element->replaceRangeDocument(document.get(), other.get());
            EXPECT_EQ(element->storedOpeningTagRange().document, other.get());
            EXPECT_EQ(element->storedClosingTagRange().document, other.get());
            EXPECT_EQ(copy->openingTagRangeAdjustedForDocument(document.get()), c.opening);
            EXPECT_EQ(copy->closingTagRangeAdjustedForDocument(document.get()), c.closing);
        }
    }

    // Joining a document binds all three records to it, tags never stored included.
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "tags apart" : "tags at the edges");
        auto joining = QVXMLElement::elementWithName("j");
        joining->setRangeUnadjustedForDocument(Range{10, 20}, nullptr);
        if (apart)
            joining->setOpeningTagRangeUnadjustedForDocument(Range{11, 5}, nullptr);
        joining->documentDidChangeTo(document.get());
        for (const QVRange& record : {joining->storedRange(), joining->storedOpeningTagRange(),
                                      joining->storedClosingTagRange()}) {
            EXPECT_EQ(record.document, document.get());
            EXPECT_EQ(record.firstAdjustment, 0);
        }
        EXPECT_EQ(joining->openingTagRangeAdjustedForDocument(document.get()),
                  apart ? (Range{11, 5}) : (Range{NotFound, 0}));
        EXPECT_EQ(joining->closingTagRangeAdjustedForDocument(document.get()), (Range{NotFound, 0}));
    }

    // A tag stored under another stamp follows its own edits.
    auto element = QVXMLElement::elementWithName("e");
    element->setRangeUnadjustedForDocument(Range{10, 20}, document.get());
    element->setOpeningTagRangeUnadjustedForDocument(Range{10, 5}, document.get());
    element->setClosingTagRangeUnadjustedForDocument(Range{24, 6}, document.get());
    document->addRangeAdjustment(insertion(0, 3));
    element->setOpeningTagRangeUnadjustedForDocument(Range{13, 5}, document.get());
    EXPECT_EQ(element->storedOpeningTagRange().firstAdjustment, 1);
    EXPECT_EQ(element->storedClosingTagRange().firstAdjustment, 0);
    EXPECT_EQ(element->rangeAdjustedForDocument(document.get()), (Range{13, 20}));
    EXPECT_EQ(element->openingTagRangeAdjustedForDocument(document.get()), (Range{13, 5}));
    EXPECT_EQ(element->closingTagRangeAdjustedForDocument(document.get()), (Range{27, 6}));
}

TEST(QVXMLTextNode, ContentRangeAndCDATA)
{
    struct Case {
        bool CDATA;
        Range range;
        Range content;
    } cases[] = {
        {true, {20, 14}, {29, 2}},
        {true, {20, 12}, {29, 0}},
        {true, {20, 11}, {NotFound, 0}},
        {true, {20, 0}, {20, 0}},
        {false, {20, 14}, {20, 14}},
    };
    for (const Case& c : cases) {
        auto text = QVXMLAbstractNode::textWithStringValueIsCDATA(QStringLiteral("ab"), c.CDATA);
        text->setRange(c.range);
        EXPECT_EQ(text->contentRange(), c.content) << c.range.location << "," << c.range.length;
    }
    // Without the flag the serialisation decides; the flag overrides it.
    auto parsed = ModelTest::parse("<a><![CDATA[x]]></a>");
    auto section = QVXMLDynamicCast<QVXMLTextNode>(parsed->rootElement()->childAtIndex(0));
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->isCDATA());
    section->setIsCDATA(false);
    EXPECT_FALSE(section->isCDATA());
    EXPECT_FALSE(parsed->rootElement()->isCDATA());
}

TEST(QVXMLNodeRanges, RemovingAllRangesOfASubtreeStopsAtItsEnd)
{
    auto document = ModelTest::parse("<r><a><b/></a><c/></r>");
    auto a = document->rootElement()->childAtIndex(0);
    auto b = a->childAtIndex(0);
    auto c = document->rootElement()->childAtIndex(1);
    for (const QVXMLNodePtr& n : {a, b, c})
        n->setRange(Range{1, 1});
    // b has no next sibling: the walk ends with its subtree all the same.
    b->removeAllRanges();
    EXPECT_EQ(b->range(), (Range{NotFound, 0}));
    EXPECT_EQ(c->range(), (Range{1, 1}));
    EXPECT_EQ(a->range(), (Range{1, 1}));
}
