// The window's document search: the field's placeholder and the toolbar label, match
// sequences with wrapping in both directions, regular expressions and their errors, the
// node-kind filter, the keys in the field and the find buffer.
#include "WindowTestSupport.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVFindBuffer.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVPathControl.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include "QVXML/Model/QVXMLNode.h"

#include <QAction>
#include <QLabel>
#include <QTest>

using platform::NotFound;
using platform::Range;

namespace {

constexpr Range None{NotFound, 0};

class DocumentSearchTest : public WindowTest::WindowFixture {
protected:
    QVDocumentWindowController& searchWindow(const QString& text, bool regex = false, qint32 mask = 15)
    {
        QVDocumentWindowController& controller = openWindow(text);
        controller.window()->show();
        controller.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.window()));
        controller.markupDocumentSynchronously();
        controller.setSearchUsesRegex(regex);
        controller.setSearchFilterMask(mask);
        controller.textView()->setFocus();
        controller.textView()->setSelectedRange(Range{0, 0});
        controller.resetSearch(false);
        return controller;
    }
    // Return in the field with `string` typed into it.
    static Range returnInField(QVDocumentWindowController& controller, const QString& string)
    {
        controller.searchField()->setText(string);
        QTest::keyClick(controller.searchField(), Qt::Key_Return);
        return controller.textView()->selectedRange();
    }
    static QString label(QVDocumentWindowController& controller) { return controller.searchToolbarItem()->text(); }
    static QString headerMessage(QVDocumentWindowController& controller)
    {
        return controller.documentHeaderDocumentPath()->text();
    }
};

TEST_F(DocumentSearchTest, PlaceholderAndLabelNameWhatIsSearched)
{
    struct Case {
        qint32 mask;
        bool regex;
        const char* placeholder;
        const char* label;
    };
    const Case cases[] = {
        {15, false, "All", "Search All"},
        {15, true, "All", "Regex Search All"},
        {0, false, "All", "Search All"},
        {0, true, "All", "Regex Search All"},
        {2, false, "Elements", "Search Elements"},
        {4, true, "Other", "Regex Search Other"},
        {3, false, "Elements & Attributes", "Search Elements & Attributes"},
        {12, false, "Text & Other", "Search Text & Other"},
        {11, true, "Elements, Attributes & Text", "Regex Search Elements, Attributes & Text"},
        {13, false, "Attributes, Text & Other", "Search Attributes, Text & Other"},
    };
    QVDocumentWindowController& controller = searchWindow("<r/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.regex);
        controller.setSearchUsesRegex(c.regex);
        controller.setSearchFilterMask(c.mask);
        EXPECT_EQ(controller.searchField()->placeholderText(), c.placeholder);
        EXPECT_EQ(label(controller), c.label);
    }
    // Only a filter without the empty-means-all rule can have no category.
    controller.setSearchUsesRegex(false);
    controller.searchFilter().setEmptyFilterMaskIsEquivalentToAll(false);
    controller.setSearchFilterMask(0);
    EXPECT_EQ(controller.searchField()->placeholderText(), "Please select a search category.");
    EXPECT_EQ(label(controller), "Please select a search category.");
}

TEST_F(DocumentSearchTest, SwitchingEveryCategoryOffSearchesAll)
{
    QVDocumentWindowController& controller = searchWindow("<r/>");
    controller.qvSetSearchElements();
    EXPECT_EQ(headerMessage(controller), "Search Attributes, Text & Other");
    EXPECT_FALSE(controller.searchMenuItem("elements")->isChecked());
    controller.qvSetSearchAttributes();
    controller.qvSetSearchText();
    controller.qvSetSearchOther();
    EXPECT_EQ(controller.searchFilterMask(), 0);
    EXPECT_EQ(label(controller), "Search All");
    EXPECT_EQ(headerMessage(controller), "Search All");
    controller.qvSetRegexSearch();
    EXPECT_TRUE(controller.searchUsesRegex());
    EXPECT_EQ(headerMessage(controller), "Regex Search All");
    // Picking an item in the field's menu does the same.
    controller.searchMenuItem("text")->trigger();
    EXPECT_EQ(controller.searchFilterMask(), QVSearchFilter::Text);
    EXPECT_EQ(label(controller), "Regex Search Text");
}

// "item" at 10 and 50.
const QString TwoItems = "<r>......." "item" "...................................." "item" "</r>";

TEST_F(DocumentSearchTest, MatchSequencesWrapInBothDirections)
{
    QVDocumentWindowController& controller = searchWindow(TwoItems);
    ASSERT_EQ(TwoItems.indexOf("item"), 10);
    ASSERT_EQ(TwoItems.lastIndexOf("item"), 50);
    EXPECT_EQ(returnInField(controller, "item"), (Range{10, 4}));
    EXPECT_EQ(label(controller), "Search All");
    EXPECT_EQ(returnInField(controller, "item"), (Range{50, 4}));
    EXPECT_EQ(controller.previousSearchRange().location, 11u);
    EXPECT_EQ(returnInField(controller, "ITEM"), (Range{10, 4}));  // another string: a new search from 0
    EXPECT_EQ(returnInField(controller, "ITEM"), (Range{50, 4}));
    EXPECT_EQ(returnInField(controller, "ITEM"), (Range{10, 4}));
    EXPECT_EQ(label(controller), "Search wrapped.");
    EXPECT_EQ(headerMessage(controller), "Search wrapped.");

    // Backwards right after the match at 10: from 9, nothing before it, wrap to the end.
    QTest::keyClick(controller.searchField(), Qt::Key_S, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));
    EXPECT_EQ(label(controller), "Search wrapped.");
    QTest::keyClick(controller.searchField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{10, 4}));
    EXPECT_EQ(label(controller), "Search All");
    QTest::keyClick(controller.searchField(), Qt::Key_S, Qt::MetaModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));
    EXPECT_EQ(QVFindBuffer::sharedFindBuffer().string(), "ITEM");
}

TEST_F(DocumentSearchTest, BackwardsFromAMatchAtZeroWrapsToTheLast)
{
    const QString text = "item <r>item</r> item";
    QVDocumentWindowController& controller = searchWindow(text);
    EXPECT_EQ(returnInField(controller, "item"), (Range{0, 4}));
    QTest::keyClick(controller.searchField(), Qt::Key_S, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{17, 4}));
    EXPECT_EQ(label(controller), "Search wrapped.");
}

TEST_F(DocumentSearchTest, NotFoundKeepsThePreviousMatch)
{
    QVDocumentWindowController& controller = searchWindow(TwoItems);
    EXPECT_EQ(returnInField(controller, "item"), (Range{10, 4}));
    EXPECT_EQ(returnInField(controller, "absent"), (Range{10, 4}));
    EXPECT_EQ(label(controller), "Not found.");
    EXPECT_EQ(headerMessage(controller), "Not found.");
    EXPECT_EQ(QVFindBuffer::sharedFindBuffer().string(), "absent");
}

TEST_F(DocumentSearchTest, RegularExpressionsAreMultiLineAndZeroLengthMatchesAreNone)
{
    const QString text = "<a>\n  <b/>\n</a>";
    QVDocumentWindowController& controller = searchWindow(text, true);
    controller.textView()->setSelectedRange(Range{1, 0});
    controller.resetSearch(false);
    EXPECT_EQ(returnInField(controller, "^\\s*<"), (Range{4, 3}));
    EXPECT_EQ(label(controller), "Regex Search All");

    controller.setSearchUsesRegex(false);
    returnInField(controller, "^\\s*<!");
    EXPECT_EQ(label(controller), "Not found.");

    // "x*" only matches the empty string here: the search wraps, then finds nothing.
    controller.setSearchUsesRegex(true);
    EXPECT_EQ(returnInField(controller, "x*"), (Range{4, 3}));  // the previous match again
    EXPECT_EQ(label(controller), "Not found.");
}

TEST_F(DocumentSearchTest, AnInvalidPatternTurnsTheFieldOrangeAndSearchesNothing)
{
    QVDocumentWindowController& controller = searchWindow("<a>f(x)</a>", true);
    QVFindBuffer::sharedFindBuffer().setString("before");
    returnInField(controller, "(");
    EXPECT_EQ(controller.searchField()->textColour(), QColor(255, 128, 0));
    EXPECT_EQ(label(controller), "Invalid regular expression.");
    EXPECT_EQ(headerMessage(controller), "Invalid regular expression.");
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{0, 0}));
    EXPECT_EQ(QVFindBuffer::sharedFindBuffer().string(), "before");

    controller.setSearchUsesRegex(false);
    EXPECT_EQ(returnInField(controller, "("), (Range{4, 1}));
    EXPECT_EQ(controller.searchField()->textColour(), QColor(Qt::black));
    EXPECT_EQ(QVFindBuffer::sharedFindBuffer().string(), "(");
}

// The filter stops only where the match's first character belongs to an allowed kind; a
// scan over rejected matches ends at the first rejected one met again.
TEST_F(DocumentSearchTest, TheFilterSkipsRejectedKinds)
{
    // val as attribute value (6), text (11), comment (18) and element name (25).
    const QString text = "<r a=\"val\">val<!--val--><val/></r>";
    struct Case {
        const char* name;
        qint32 mask;
        quint64 caret;
        bool backwards;
        Range expected;
    };
    const Case cases[] = {
        {"attributes", QVSearchFilter::Attributes, 0, false, {6, 3}},
        {"text", QVSearchFilter::Text, 0, false, {11, 3}},
        {"other", QVSearchFilter::Other, 0, false, {18, 3}},
        {"elements", QVSearchFilter::Elements, 0, false, {25, 3}},
        {"elements or text", QVSearchFilter::Elements | QVSearchFilter::Text, 12, false, {25, 3}},
        {"wraps past its origin", QVSearchFilter::Attributes, 20, false, {6, 3}},
        {"backwards", QVSearchFilter::Text, 20, true, {11, 3}},
        {"backwards wraps", QVSearchFilter::Elements, 20, true, {25, 3}},
    };
    QVDocumentWindowController& controller = searchWindow(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.setSearchFilterMask(c.mask);
        EXPECT_EQ(controller.searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFromUsingFilter(
                      "val", controller.textView()->textStorage().string(), c.backwards, true, false, true, c.caret,
                      controller.searchFilter()),
                  c.expected);
    }
}

TEST_F(DocumentSearchTest, AFilteredSearchWithOnlyRejectedMatchesEndsNotFound)
{
    // "word" in a text node and in an element name; "zzz" only in text nodes.
    QVDocumentWindowController& controller = searchWindow("<r>word zzz<word/>zzz</r>", false,
                                                          QVSearchFilter::Elements);
    EXPECT_EQ(returnInField(controller, "word"), (Range{12, 4}));
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        for (const quint64 from : {0u, 9u, 25u})
            EXPECT_EQ(controller.searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFromUsingFilter(
                          "zzz", controller.textView()->textStorage().string(), backwards, true, false, true, from,
                          controller.searchFilter()),
                      None);
    }
    returnInField(controller, "zzz");
    EXPECT_EQ(label(controller), "Not found.");
}

// The view holds node tags only where text has been shown: far from the top the filter
// reads the markup result's, also after an edit before the match has moved it.
TEST_F(DocumentSearchTest, TheFilterJudgesMatchesInTextNeverShown)
{
    QString text = "<r>\n";
    for (int i = 0; i < 3000; ++i)
        text += "<e>zqx</e>\n";
    text += "<last at=\"zqx\"/>\n</r>\n";
    const quint64 attribute = quint64(text.indexOf("\"zqx\"")) + 1;
    QVDocumentWindowController& controller = searchWindow(text, false, QVSearchFilter::Attributes);
    EXPECT_EQ(returnInField(controller, "zqx"), (Range{attribute, 3}));

    controller.textView()->setSelectedRange(Range{4, 0});
    QTest::keyClick(controller.textView(), Qt::Key_Space);
    controller.textView()->setSelectedRange(Range{0, 0});
    controller.searchField()->setFocus();
    EXPECT_EQ(returnInField(controller, "zqx"), (Range{attribute + 1, 3}));
    controller.setSearchFilterMask(QVSearchFilter::Elements);
    returnInField(controller, "zqx");
    EXPECT_EQ(label(controller), "Not found.");
}

TEST_F(DocumentSearchTest, TheOutlineAndThePathFollowAFarMatch)
{
    // Many siblings of two names between texts; matches far in, back near the start, then a
    // neighbour of the far one: each time the outline's current row and the path are the
    // caret's element.
    QVPreferences::setShowDocumentTree(true);
    QString text = "<r>\n";
    for (int i = 0; i < 3000; ++i)
        text += i % 3 == 0 ? QStringLiteral("<f>%1</f>\n").arg(i) : QStringLiteral("<e>%1</e>\n").arg(i);
    text += "</r>\n";
    QVDocumentWindowController& controller = searchWindow(text);
    controller.searchField()->setFocus();
    const struct Step {
        const char* string;
        const char* path;
        int row;  // among the root's children (white space between them is no node)
    } steps[] = {
        {">2900<", "/r[1]/e[1934]", 2900},
        {">4<", "/r[1]/e[3]", 4},
        {">2902<", "/r[1]/e[1935]", 2902},
        {">2902<", "/r[1]/e[1935]", 2902},  // wrapped to the same match
        {">2898<", "/r[1]/f[967]", 2898},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.string);
        ASSERT_FALSE(returnInField(controller, QString::fromLatin1(step.string)).isNotFound());
        QCoreApplication::processEvents();
        const QModelIndex current = controller.outline()->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(current.row(), step.row);
        EXPECT_EQ(current.parent().row(), 0);
        const QVXMLNode* node = controller.XMLDocumentDataSource()->nodeForIndex(current);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->stringValue(), QString::fromLatin1(step.string).mid(1).chopped(1));
        ASSERT_FALSE(controller.xpathControl()->cells().empty());
        EXPECT_EQ(controller.xpathControl()->cells().back().XPath, step.path);
    }
}

TEST_F(DocumentSearchTest, TheSearchKeysInTheTextGoTheirWay)
{
    QVDocumentWindowController& controller = searchWindow(TwoItems);
    controller.searchField()->setText("item");
    controller.textView()->setFocus();
    controller.textView()->setSelectedRange(Range{60, 0});
    QTest::keyClick(controller.textView(), Qt::Key_S, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));
    EXPECT_EQ(controller.window()->focusWidget(), controller.searchField());
    // From the text again, the caret still on the match: the search goes on, either way.
    controller.textView()->setFocus();
    QTest::keyClick(controller.textView(), Qt::Key_S, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{10, 4}));
    controller.textView()->setFocus();
    QTest::keyClick(controller.textView(), Qt::Key_S, Qt::MetaModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));
    // Meta+G in the text: no search field being edited, nothing happens.
    controller.textView()->setFocus();
    QTest::keyClick(controller.textView(), Qt::Key_G, Qt::MetaModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));
    EXPECT_EQ(controller.textView()->string(), TwoItems);
}

TEST_F(DocumentSearchTest, KeysInTheField)
{
    QVDocumentWindowController& controller = searchWindow(TwoItems);
    controller.searchField()->setText("item");
    controller.searchField()->setFocus();
    QTest::keyClick(controller.searchField(), Qt::Key_S, Qt::MetaModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{10, 4}));
    QTest::keyClick(controller.searchField(), Qt::Key_F3);  // back to the text, no search
    EXPECT_EQ(controller.window()->focusWidget(), controller.textView());
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{10, 4}));

    // Back in the field with the caret still on the match: the search goes on.
    controller.searchField()->setFocus();
    QTest::keyClick(controller.searchField(), Qt::Key_S, Qt::MetaModifier);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));
    QTest::keyClick(controller.searchField(), Qt::Key_G, Qt::MetaModifier);
    EXPECT_EQ(controller.window()->focusWidget(), controller.textView());

    // The caret moved first: a new search from the caret.
    controller.textView()->setSelectedRange(Range{20, 0});
    controller.searchField()->setFocus();
    EXPECT_EQ(controller.initialSearchRange(), (Range{20, quint64(TwoItems.size()) - 20}));
    QTest::keyClick(controller.searchField(), Qt::Key_Return);
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));

    // The menu command only takes the user to the field.
    controller.textView()->setFocus();
    QAction menuItem;
    controller.qvSearch(&menuItem);
    EXPECT_EQ(controller.window()->focusWidget(), controller.searchField());
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{50, 4}));
}

TEST_F(DocumentSearchTest, TheFindBufferFillsTheField)
{
    QVDocumentWindowController& controller = searchWindow(TwoItems);
    EXPECT_EQ(returnInField(controller, "item"), (Range{10, 4}));
    QVFindBuffer::sharedFindBuffer().setString("ITEM");
    controller.setSearchStringFromFindPasteboard();
    EXPECT_EQ(controller.searchField()->text(), "ITEM");
    EXPECT_EQ(controller.previousMatchRange(), None);
    // A new search from the selection's start.
    EXPECT_EQ(returnInField(controller, "ITEM"), (Range{10, 4}));
    // An empty buffer leaves the field's text.
    QVFindBuffer::sharedFindBuffer().setString(QString());
    controller.setSearchStringFromFindPasteboard();
    EXPECT_EQ(controller.searchField()->text(), "ITEM");
}

}  // namespace
