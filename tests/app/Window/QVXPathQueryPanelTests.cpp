// The XPath query panel: node results listed one coloured line each with bounded progress
// repaints, scalar results, errors, the history, the select buttons and what an edit does.
#include "WindowTestSupport.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVXPathQueryPanel.h"

#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

using platform::Range;

namespace {

// Runs XPath queries through a real document window and checks what the panel shows and what the
// controller keeps. The fixture opens a generated text, marks it up synchronously, puts an
// expression into the panel and starts the query on the controller; the tests then read the
// message, the results text, the buttons and the history from the panel, and the node results from
// the controller. Markup has to come before the query, as in queryWindow. A node result stays with
// the controller until another query, an edit or showing the panel drops it, and the select
// commands depend on it.
QString itemsDocument(int count)
{
    // The numbers start at 1 so that n equals the item's XPath position: with a count of 3,
    // //item[2]/@n is "2". Each item takes a line of its own, which keeps its text range easy to
    // find by search.
    QString text = "<list>\n";
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("<item n=\"%1\">x</item>\n").arg(i);
    return text + "</list>\n";
}

class XPathQueryPanelTest : public WindowTest::WindowFixture {
protected:
    QVDocumentWindowController& queryWindow(const QString& text)
    {
        QVDocumentWindowController& controller = openWindow(text);
        controller.window()->show();
        // The model is built before returning, so a query run straight afterwards works on this
        // text without the test having to process events.
        controller.markupDocumentSynchronously();
        return controller;
    }
    static QVXPathQueryPanel& run(QVDocumentWindowController& controller, const QString& expression)
    {
        // This is the controller's own panel, the same object on each run, so a reference kept
        // from the first run shows the state of the latest one.
        QVXPathQueryPanel& panel = *controller.xpathQueryWindow();
        panel.setExpression(expression);
        // Reset just before the query, so the counter covers this run alone and a test may compare
        // exact numbers after several runs.
        panel.resetProgressRedraws();
        controller.qvXPathQuery();
        return panel;
    }
    static QString results(QVXPathQueryPanel& panel) { return panel.resultsTextView()->toPlainText(); }
    static QStringList history(QVXPathQueryPanel& panel)
    {
        QStringList items;
        for (int i = 0; i < panel.comboBox()->count(); ++i)
            items.append(panel.comboBox()->itemText(i));
        return items;
    }
    // The formats of the results text's first line.
    static QList<QTextLayout::FormatRange> firstLineFormats(QVXPathQueryPanel& panel)
    {
        // These are the formats laid over the block by its layout, where the panel's colours are
        // expected. Colours stored as character formats in the document itself would not turn up
        // here.
        return panel.resultsTextView()->document()->firstBlock().layout()->formats();
    }
};

TEST_F(XPathQueryPanelTest, NodeResultsAreListedOneColouredLineEach)
{
    // 250 is large enough for the repaint step to exceed one: 250 / 100 is 2 in whole numbers, and
    // 250 / 2 gives the 125 repaints checked below.
    QVDocumentWindowController& controller = queryWindow(itemsDocument(250));
    QVXPathQueryPanel& panel = run(controller, "//item");
    EXPECT_EQ(panel.message()->text(), "250 results found.");
    const QStringList lines = results(panel).split('\n');
    // The break after the last result leaves an empty 251st string when split, so the last result
    // is at index 249. ASSERT is needed because that index is read next.
    ASSERT_EQ(lines.size(), 251);  // a line break after each result
    EXPECT_EQ(lines.front(), "<item n=\"1\">x</item>");
    EXPECT_EQ(lines[249], "<item n=\"250\">x</item>");
    // A set counts each colour once, however many ranges of the line use it.
    QSet<QRgb> colours;
    for (const QTextLayout::FormatRange& range : firstLineFormats(panel))
        colours.insert(range.format.foreground().color().rgb());
    EXPECT_GE(colours.size(), 3);  // tag, attribute name and value, text
    // Every second result repaints the message and the progress bar.
    EXPECT_EQ(panel.progressRedraws(), 125);
    // isHidden looks at the bar's own flag. isVisible would also be false whenever the panel
    // around it is not on screen, and so would prove nothing here.
    EXPECT_TRUE(panel.progress()->isHidden());
    ASSERT_TRUE(controller.xpathQueryResults());
    EXPECT_EQ(controller.xpathQueryResults()->size(), 250u);
    // The results remember the model they came from, and it must be the very document the window
    // holds now.
    EXPECT_EQ(controller.xpathQueryResultsDocument(), controller.XML()->document());
    for (QPushButton* button : {panel.selectFirstResult(), panel.selectAllResults()}) {
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(button->isHidden());
    }
    EXPECT_EQ(panel.selectFirstResult()->toolTip(), "Click to select the first query result in the document window");
    EXPECT_EQ(panel.selectAllResults()->toolTip(), "Click to select all query results in the document window");

    // The step is the count divided by 100 (whole): 199 results repaint at each one, 251 at every second.
    run(controller, "//item[position() <= 199]");
    // 199 / 100 is 1, so no result is skipped.
    EXPECT_EQ(panel.progressRedraws(), 199);
    run(controller, "//item | /list");
    EXPECT_EQ(panel.message()->text(), "251 results found.");
    // 250 items and the list element make 251. The step is again 2, and the odd last result brings
    // no repaint of its own: 251 / 2 is 125.
    EXPECT_EQ(panel.progressRedraws(), 125);
}

TEST_F(XPathQueryPanelTest, HistoryHoldsEachExpressionThatRanOnce)
{
    QVDocumentWindowController& controller = queryWindow(itemsDocument(3));
    QVXPathQueryPanel& panel = run(controller, "//item");
    run(controller, "count(//item)");
    // Running an expression again neither adds a second entry nor moves the first one: it stays
    // ahead of count(//item).
    run(controller, "//item");
    // An expression that does not parse never ran, so it is left out. The next one is valid and
    // finds nothing, which is enough to be kept.
    run(controller, "//item[");
    run(controller, "//nothing");
    EXPECT_EQ(history(panel), (QStringList{"//item", "count(//item)", "//nothing"}));
    EXPECT_EQ(panel.expression(), "//nothing");
}

TEST_F(XPathQueryPanelTest, ScalarResults)
{
    struct Case {
        const char* expression;
        const char* text;
    };
    // Numbers print without needless decimals (3, but 3 / 8 as 0.375), and booleans print as 1 or
    // 0. No item holds 'y', so the last comparison is false.
    const Case cases[] = {
        {"count(//item)", "3\n"},
        {"count(//item) div 8", "0.375\n"},
        {"string(//item[2]/@n)", "2\n"},
        {"count(//item) > 2", "1\n"},
        {"//item = 'y'", "0\n"},
    };
    QVDocumentWindowController& controller = queryWindow(itemsDocument(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        QVXPathQueryPanel& panel = run(controller, c.expression);
        EXPECT_EQ(results(panel), c.text);
        // A scalar counts as one result even when its value is false or zero.
        EXPECT_EQ(panel.message()->text(), "1 result found.");
        // There are no nodes to select, so the controller keeps no result set and the buttons stay
        // in place but disabled.
        EXPECT_FALSE(controller.xpathQueryResults());
        EXPECT_FALSE(panel.selectFirstResult()->isEnabled());
        EXPECT_FALSE(panel.selectAllResults()->isHidden());
    }
}

TEST_F(XPathQueryPanelTest, ErrorsAndEmptyResults)
{
    QVDocumentWindowController& controller = queryWindow(itemsDocument(3));
    QVXPathQueryPanel& panel = run(controller, "//item[");
    EXPECT_EQ(panel.message()->text(), "This XPath query is not valid for this document.");
    EXPECT_FALSE(results(panel).isEmpty());
    const QList<QTextLayout::FormatRange> formats = firstLineFormats(panel);
    // front() is read next and needs at least one format.
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_TRUE(formats.front().format.font().italic());
    EXPECT_EQ(formats.front().format.foreground().color(), QVXMLConstants::invalidXMLColour().toQColor());
    EXPECT_FALSE(controller.xpathQueryResults());

    // Run in the same panel after the error, so the empty results text also shows that the error
    // text was cleared.
    run(controller, "//nothing");
    EXPECT_EQ(panel.message()->text(), "0 results found.");
    EXPECT_TRUE(results(panel).isEmpty());
    for (QPushButton* button : {panel.selectFirstResult(), panel.selectAllResults()}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->isHidden());
    }
}

TEST_F(XPathQueryPanelTest, SelectingTheResultsInTheText)
{
    const QString text = itemsDocument(4);
    QVDocumentWindowController& controller = queryWindow(text);
    std::vector<Range> expected;
    // The 7 is the length of "</item>", so each range runs to the end of the closing tag. The
    // first item starts after "<list>\n" at 7 and is 20 long, giving {7, 20}; the next starts at
    // 28. A closing tag is not found by the search because of its slash.
    for (qsizetype at = text.indexOf("<item"); at >= 0; at = text.indexOf("<item", at + 1))
        expected.push_back(Range{quint64(at), quint64(text.indexOf("</item>", at) + 7 - at)});
    ASSERT_EQ(expected.size(), 4u);

    run(controller, "//item");
    controller.qvSelectAllXPathQueryResults();
    EXPECT_EQ(controller.textView()->selectedRanges(), expected);
    // Replaces the four ranges selected before by the first one alone.
    controller.qvSelectFirstXPathQueryResult();
    EXPECT_EQ(controller.textView()->selectedRanges(), std::vector<Range>{expected.front()});

    // An edit makes the results stale: the buttons say so and select nothing.
    QVXPathQueryPanel& panel = *controller.xpathQueryWindow();
    controller.textView()->setSelectedRange(Range{0, 0});
    // A zero-length range makes this an insertion at the start. Each result moves by one, so a
    // selection from the old positions would be off.
    controller.textView()->changeTextInRangeReplacementString(Range{0, 0}, " ");
    // Checked with no event processing in between: the results are dropped by the edit itself, not
    // by a later markup.
    EXPECT_FALSE(controller.xpathQueryResults());
    for (QPushButton* button : {panel.selectFirstResult(), panel.selectAllResults()}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->toolTip(), "The document has been modified since the query was last executed. Re-run the "
                                     "query to bring the results up to date.");
    }
    // Read after the edit, which may move the caret itself; the comparison then sees only what the
    // select command does.
    const Range caret = controller.textView()->selectedRange();
    controller.qvSelectFirstXPathQueryResult();
    EXPECT_EQ(controller.textView()->selectedRange(), caret);
}

TEST_F(XPathQueryPanelTest, NamespaceStepsSelectTheDeclarations)
{
    const QString text = "<r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><a:e/><a:e/></r>";
    QVDocumentWindowController& controller = queryWindow(text);
    // Of the two declarations the second is asked for, so selecting the whole start tag or the
    // first declaration would fail.
    QVXPathQueryPanel& panel = run(controller, "/r/namespace::b");
    EXPECT_EQ(panel.message()->text(), "1 result found.");
    ASSERT_TRUE(controller.xpathQueryResults());
    controller.qvSelectAllXPathQueryResults();
    const Range selected = controller.textView()->selectedRange();
    EXPECT_EQ(text.mid(qsizetype(selected.location), qsizetype(selected.length)), "xmlns:b=\"urn:b\"");
}

TEST_F(XPathQueryPanelTest, ShowingThePanelTakesTheXPathAtTheCaret)
{
    QVDocumentWindowController& controller = queryWindow(itemsDocument(3));
    QVXPathQueryPanel& panel = run(controller, "//item");
    // One past the ">" is the place before the first item's "x": 18 + 1 = 19. The caret therefore
    // stands in the item's text, not in its tag.
    controller.textView()->setSelectedRange(Range{quint64(itemsDocument(3).indexOf(">x<")) + 1, 0});
    controller.qvShowHideXPathQuery();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowTitle(), "XPath for " + controller.displayName());
    EXPECT_EQ(panel.expression(), controller.textView()->nodeAtCursor()->XPath());
    // The expression has been replaced, so the list and the node results of //item no longer
    // belong to it and are cleared.
    EXPECT_TRUE(results(panel).isEmpty());
    EXPECT_FALSE(controller.xpathQueryResults());
    EXPECT_FALSE(panel.selectAllResults()->isEnabled());
    // The same command is a toggle: the second call hides what the first one showed.
    controller.qvShowHideXPathQuery();
    EXPECT_FALSE(panel.isVisible());
}

}  // namespace
