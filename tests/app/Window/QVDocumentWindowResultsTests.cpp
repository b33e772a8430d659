// The window's results: outline and its expansions, the selected node, errors and status, the
// gutter highlight, the cursor pop-up and the XPath path.
#include "WindowTestSupport.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVGutterView.h"
#include "app/Window/QVMessagesTableModel.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVPathControl.h"
#include "app/Window/QVTableView.h"
#include "app/Window/QVTextFieldCell.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using platform::Error;
using platform::NotFound;
using platform::Range;

namespace {

// Drives a document window through text, caret and selection changes and reads back what it shows:
// outline rows, status button, message list, gutter, cursor pop-up and XPath path. Window tests
// open their text with shownWindow or openWindow; shownWindow and replaceText mark it up before
// returning, so results can be checked without waiting for a timer. Outline rows are named by
// index paths of row numbers from the top, so {0, 1} is the second child of the first top row. A
// few tests need no window and call static functions or a bare control.
class WindowResultsTest : public WindowTest::WindowFixture {
protected:
    // Stores the pane settings before the window is created, so that it opens with the tree and
    // the messages showing. The window is shown and its events run before the markup, so a caller
    // can expand rows, move the caret or measure widgets as soon as this returns.
    QVDocumentWindowController& shownWindow(const QString& text)
    {
        QVPreferences::setShowDocumentTree(true);
        QVPreferences::setDocumentTreeWidth(220);
        QVPreferences::setShowDocumentMessages(true);
        QVDocumentWindowController& controller = openWindow(text);
        controller.window()->show();
        QCoreApplication::processEvents();
        controller.markupDocumentSynchronously();
        return controller;
    }
    // Replaces the whole text and marks it up at once. The markup brings a new tree, so tests look
    // rows up again by path afterwards and do not hold a node or model index across this call.
    static void replaceText(QVDocumentWindowController& controller, const QString& text)
    {
        controller.setXMLText(text);
        controller.markupDocumentSynchronously();
    }
    // Follows the path one row number at a time, each index becoming the parent of the next; an
    // empty path gives the invalid index, which stands for the invisible root. The steps before
    // the last must name existing rows, because an invalid index as parent would start again at
    // the top level.
    static QModelIndex row(QVDocumentWindowController& controller, const QVXMLIndexPath& path)
    {
        QModelIndex index;
        for (const quint64 step : path)
            index = controller.XMLDocumentDataSource()->index(int(step), 0, index);
        return index;
    }
    static bool expanded(QVDocumentWindowController& controller, const QVXMLIndexPath& path)
    {
        return controller.outline()->isExpanded(row(controller, path));
    }
    // Puts an empty selection before the first occurrence of the marker. The text passed must be
    // the one the window holds, and the marker must occur in it: a failed search gives -1, which
    // turns into a huge location. Markers such as "t7<" take in the following character to stay
    // unambiguous.
    static void caretAt(QVDocumentWindowController& controller, const QString& text, const QString& marker)
    {
        controller.textView()->setSelectedRange(Range{quint64(text.indexOf(marker)), 0});
    }
    // Builds the nested form the window takes its problems in: an outer error whose user info
    // lists the entries. Entry i has code i, the text "problem i" and line i + 1. With no entries
    // the list is empty but the record is not null, a difference the status button shows.
    static Error record(int entries, const QString& kind = QStringLiteral("Error"))
    {
        QVariantList list;
        for (int i = 0; i < entries; ++i)
            list << QVariant::fromValue(Error(QStringLiteral("test"), i,
                                              {{platform::LocalizedDescriptionKey, QStringLiteral("problem %1").arg(i)},
                                               {QVValidationErrorKeyKind, kind},
                                               {QVValidationErrorKeyLine, i + 1}}));
        return Error(QStringLiteral("test"), 0, {{QVValidationErrorKeyErrors, list}});
    }
};

}  // namespace

// --- Outline ---------------------------------------------------------------------------------

TEST_F(WindowResultsTest, ExpansionsOutliveANewTreeAndStalePathsAreDropped)
{
    QVDocumentWindowController& controller = shownWindow(QStringLiteral("<a><b><c/></b><d><e/></d></a>"));
    const auto firstTree = controller.XMLDocumentDataSource()->document();
    controller.outline()->expand(row(controller, {0}));
    controller.outline()->expand(row(controller, {0, 0}));
    controller.outline()->expand(row(controller, {0, 1}));
    // Row {0} was expanded as well, but it is a leading part of both paths, and the leaf paths
    // leave such prefixes out.
    EXPECT_EQ(controller.manuallyExpandedNodes().leafIndexPaths(), (std::vector<QVXMLIndexPath>{{0, 0}, {0, 1}}));

    // The second child of <a> is gone from the new tree.
    replaceText(controller, QStringLiteral("<a><b><c/><x/></b></a>"));
    ASSERT_NE(controller.XMLDocumentDataSource()->document(), firstTree);
    EXPECT_TRUE(expanded(controller, {0}));
    EXPECT_TRUE(expanded(controller, {0, 0}));
    // The rows under <b> come from the new tree: it now holds <c/> and <x/>, although the
    // expansion was made when it had one child.
    EXPECT_EQ(controller.XMLDocumentDataSource()->rowCount(row(controller, {0, 0})), 2);
    EXPECT_EQ(controller.manuallyExpandedNodes().leafIndexPaths(), (std::vector<QVXMLIndexPath>{{0, 0}}));
}

TEST_F(WindowResultsTest, ACollapsedOnlyChildIsNotExpandedAfterTheNextMarkup)
{
    const QString text = QStringLiteral("<a><b><c/></b></a>");
    QVDocumentWindowController& controller = shownWindow(text);
    controller.outline()->expand(row(controller, {0}));
    controller.outline()->expand(row(controller, {0, 0}));
    controller.outline()->collapse(row(controller, {0, 0}));
    // Nothing is left, not even {0}, although the root's row was never collapsed: taking out the
    // path {0, 0} does not put its parent in its place.
    EXPECT_TRUE(controller.manuallyExpandedNodes().isEmpty());
    // The trailing space makes the text different while the elements stay as they were, so the
    // path {0, 0} still names <b> after the markup.
    replaceText(controller, text + QStringLiteral(" "));
    EXPECT_FALSE(expanded(controller, {0, 0}));
}

TEST_F(WindowResultsTest, CaretMovesExpandAndCollapseWhereThePathsBranch)
{
    const QString text = QStringLiteral("<r><p><q><s>one</s></q></p><t><u>two</u></t></r>");
    QVDocumentWindowController& controller = shownWindow(text);
    caretAt(controller, text, QStringLiteral("one"));
    // The rows on the way to the text are <r> {0}, <p> {0, 0}, <q> {0, 0, 0} and <s> {0, 0, 0, 0}.
    // The caret opens them so that the text node's own row can be selected.
    EXPECT_TRUE(expanded(controller, {0, 0, 0}));
    EXPECT_EQ(controller.outline()->selectedObjects().size(), 1u);
    EXPECT_EQ(controller.outline()->selectedObjects().front()->stringValue(), "one");

    // The user opened <p> by hand: it stays; <q> and <s> were opened only for the caret.
    controller.outline()->collapse(row(controller, {0, 0}));
    // The caret has already opened <p>, and expanding an open row does nothing in Qt. Collapsing
    // it first makes this a real expansion, which is recorded as the user's.
    controller.outline()->expand(row(controller, {0, 0}));
    caretAt(controller, text, QStringLiteral("two"));
    EXPECT_TRUE(expanded(controller, {0}));
    EXPECT_TRUE(expanded(controller, {0, 0}));
    // The old and new paths share <r> and part below it. On the old side <q> closes again, while
    // <p> stays because of the expansion by hand; on the new side <t> and <u> open.
    EXPECT_FALSE(expanded(controller, {0, 0, 0}));
    EXPECT_TRUE(expanded(controller, {0, 1, 0}));
    EXPECT_EQ(controller.selectedNode()->stringValue(), "two");

    // An attribute selects its element's row; the path shows the attribute.
    const QString withAttribute = QStringLiteral("<r><e id=\"x\"/></r>");
    replaceText(controller, withAttribute);
    caretAt(controller, withAttribute, QStringLiteral("id"));
    EXPECT_EQ(controller.selectedNode()->name(), "e");
    EXPECT_EQ(controller.selectedXPathNode()->kind(), QVXMLNodeKind::Attribute);
    EXPECT_EQ(controller.xpathControl()->toolTip(), "/r[1]/e[1]/@id");

    // With the outline hidden, the caret changes no rows.
    const auto rowsBefore = controller.outline()->selectedObjects();
    controller.setTreeIsVisible(false);
    caretAt(controller, withAttribute, QStringLiteral("<r>"));
    EXPECT_EQ(controller.outline()->selectedObjects(), rowsBefore);
}

TEST_F(WindowResultsTest, TheCaretsRowIsScrolledIntoViewAfterTheRowsItOpened)
{
    // The rows a caret move opens at the bottom lengthen the outline: its scroll bar must know
    // them before it scrolls there (the expansions lay the scroll bars out once, at the end).
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("<e><f><g>t%1</g></f></e>\n").arg(i);
    text += QStringLiteral("</r>");
    QVDocumentWindowController& controller = shownWindow(text);
    QVOutlineView* outline = controller.outline();
    // The order matters: the first marker opens rows at the very bottom, the second jumps to the
    // top and closes them, and the third must scroll down again to rows that have just been added.
    for (const char* marker : {"t79<", "t0<", "t78<"}) {
        caretAt(controller, text, QString::fromLatin1(marker));
        // value(0) gives an invalid index when no row is selected, so the assertion below reports
        // that instead of an access past the end of the list.
        const QModelIndex selected = outline->selectionModel()->selectedRows().value(0);
        ASSERT_TRUE(selected.isValid()) << marker;
        const QRect row = outline->visualRect(selected);
        EXPECT_TRUE(row.top() >= 0 && row.bottom() <= outline->viewport()->height())
            << marker << " " << row.top() << " " << outline->viewport()->height();
    }
    // The steps are <r>, the <e> numbered 78, <f> and <g>. The number in the text matches the row,
    // so the line breaks between the elements take no rows of their own. The two checks after this
    // show that the rows opened for the earlier markers closed again.
    EXPECT_TRUE(expanded(controller, {0, 78, 0, 0}));
    EXPECT_FALSE(expanded(controller, {0, 79, 0}));
    EXPECT_FALSE(expanded(controller, {0, 0}));
}

TEST_F(WindowResultsTest, OutlineRowsSelectTheirTextLeavingOutNestedRows)
{
    const QString text = QStringLiteral("<r><a><b/></a><c/></r>");
    QVDocumentWindowController& controller = shownWindow(text);
    controller.outline()->expand(row(controller, {0}));
    controller.outline()->expand(row(controller, {0, 0}));
    QItemSelectionModel* selection = controller.outline()->selectionModel();
    // The first call clears whatever the caret had selected; the next two add to it. The rows are
    // chosen out of text order, <c/> first and the nested <b/> before its parent, so that the
    // result must be both sorted and reduced.
    selection->select(row(controller, {0, 1}), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(row(controller, {0, 0, 0}), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(row(controller, {0, 0}), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // <a><b/></a> is 3 + 4 + 4 = 11 characters long and already covers <b/>, so three selected
    // rows give two ranges.
    const Range a{quint64(text.indexOf(QStringLiteral("<a>"))), 11};
    const Range c{quint64(text.indexOf(QStringLiteral("<c/>"))), 4};
    EXPECT_EQ(controller.textRangesForOutlineSelection(), (std::vector<Range>{a, c}));
    EXPECT_EQ(controller.textView()->selectedRanges(), (std::vector<Range>{a, c}));
    // The editor's own cursor can hold one continuous range, so the second one is drawn as an
    // extra selection.
    EXPECT_EQ(controller.textView()->extraSelections().size(), 1);
    // The text selection did not move the outline back to one row.
    EXPECT_EQ(controller.outline()->selectedObjects().size(), 3u);
    // A caret placed by hand ends the multiple selection.
    controller.textView()->setSelectedRange(Range{1, 0});
    EXPECT_EQ(controller.textView()->selectedRanges(), (std::vector<Range>{Range{1, 0}}));
    EXPECT_TRUE(controller.textView()->extraSelections().isEmpty());
}

TEST_F(WindowResultsTest, XPathsFromThePositionCacheMatchTheModel)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r ANY>]>"
                                        "<r xmlns:p=\"urn:p\"><a/>t<!--c--><a x=\"1\"/><?pi d?><p:b/>u<a><!--d--></a></r>");
    QVDocumentWindowController& controller = shownWindow(text);
    QVXMLNodeDataSource* source = controller.XMLDocumentDataSource();
    int compared = 0;
    // Visits the rows recursively, which is why it is a std::function and not a plain lambda: it
    // has to call itself. On the way it also checks that the model's parent() leads back to where
    // each index came from.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int i = 0; i < source->rowCount(parent); ++i) {
            const QModelIndex index = source->index(i, 0, parent);
            EXPECT_EQ(source->parent(index), parent);
            const QVXMLNode* node = source->nodeForIndex(index);
            if (node->kind() != QVXMLNodeKind::DTD && node->parentNode()) {
                // The cache must count steps by name and kind, not by row. The last <a> is at row
                // 7 of <r>, behind text, a comment, an instruction and <p:b/>, yet its step is
                // a[3].
                EXPECT_EQ(source->positions().XPathForNode(node), node->XPath());
                ++compared;
            }
            if (const auto attributes = node->attributes()) {
                for (const auto& attribute : *attributes)
                    EXPECT_EQ(source->positions().XPathForNode(attribute.get()), attribute->XPath());
            }
            walk(index);
        }
    };
    walk(QModelIndex());
    // Keeps the test from passing on an empty walk: the eight children of <r> and the comment in
    // the last <a> make nine.
    EXPECT_GE(compared, 9);
}

TEST_F(WindowResultsTest, LongRowsWidenTheOutlineColumnAndSelectionsKeepTheirTextColour)
{
    const QString longName = QString(120, QLatin1Char('w'));
    QVDocumentWindowController& controller =
        shownWindow(QStringLiteral("<r><%1/><n/></r>").arg(longName));
    QVOutlineView* outline = controller.outline();
    // Taken while the root is still closed, so the long name has no visible row and does not count
    // towards the width yet.
    const int before = outline->header()->sectionSize(0);
    outline->expand(row(controller, {0}));
    outline->grab();
    QCoreApplication::processEvents();
    EXPECT_GT(outline->header()->sectionSize(0), before);

    const QPalette palette = outline->palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight), QVXMLConstants::lineHighlightColour().toQColor());
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
              QVXMLConstants::validXMLColour().toQColor());

    QVTextFieldCell cell(-3.0);
    // The offset of -3 moves the frame left from 10 to 7 and leaves the width at 100; the frame is
    // shifted, not widened.
    EXPECT_EQ(cell.textFrameForCellFrame(QRectF(10, 20, 100, 16)), QRectF(7, 20, 100, 16));
}

// --- Errors and status -----------------------------------------------------------------------

TEST_F(WindowResultsTest, ParseErrorsWinOverValidationInTheListAndTheStatusButton)
{
    QVDocumentWindowController& controller = shownWindow(QStringLiteral("<a>\n<b></a>\n"));
    QToolButton* status = controller.validationStatus();
    // The number of problems is taken from the parser's own record, because one unclosed tag may
    // be reported more than once.
    const qsizetype parseCount = controller.documentParseErrors().userInfo.value(QVValidationErrorKeyErrors).toList().size();
    ASSERT_GE(parseCount, 1);
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->property("statusImage").toString(), "error");
    EXPECT_EQ(status->text(), QString::number(parseCount));
    EXPECT_EQ(status->toolTip(), QStringLiteral("%1 parse errors and warnings").arg(parseCount));

    // The validation problems are stored but not shown: button and list keep the parse errors'
    // image and count.
    controller.setDocumentValidationErrors(record(2));
    EXPECT_EQ(status->property("statusImage").toString(), "error");
    EXPECT_EQ(controller.messagesModel()->rowCount(), parseCount);

    // Once the text parses, the stored validation problems show.
    controller.setDocumentParseErrors(Error());
    // The image depends on where the problems come from and not on their kind: these entries are
    // of kind "Error" and still give the warning image.
    EXPECT_EQ(status->property("statusImage").toString(), "warning");
    EXPECT_EQ(status->text(), "2");
    EXPECT_EQ(status->toolTip(), "2 validation errors and warnings");
    EXPECT_EQ(controller.messagesHeader(), " 2 Messages");

    // An empty record and a null one differ: the empty one says that validation ran and found
    // nothing, so the button stays with "0", while the null one below hides it.
    controller.setDocumentValidationErrors(record(0));
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), "0");
    controller.setDocumentValidationErrors(Error());
    EXPECT_TRUE(status->isHidden());
    EXPECT_EQ(controller.messagesHeader(), " No Messages");
}

TEST_F(WindowResultsTest, TheSelectedEntrySurvivesListsLongEnoughAndTheSameRecordIsNotAnnouncedTwice)
{
    QVDocumentWindowController& controller = shownWindow(QStringLiteral("<a/>"));
    const Error eight = record(8);
    controller.setErrors(eight);
    controller.setSelectedError(5);
    EXPECT_EQ(controller.selectedErrors(), std::vector<qint64>{5});
    EXPECT_EQ(controller.messagesTable()->selectionModel()->selectedRows().front().row(), 5);
    // The entries differ in kind from the last record, so the list is really replaced. It still
    // has eight rows, so row 5 exists and stays selected.
    controller.setErrors(record(8, QStringLiteral("Warning")));
    EXPECT_EQ(controller.nextError(), 5);

    // The spy starts after the first Warning record is in place. The next call builds an equal
    // record afresh, so the comparison is by content, not by identity.
    QSignalSpy announcements(&controller, &QVDocumentWindowController::didChangeValueForKey);
    controller.setErrors(record(8, QStringLiteral("Warning")));
    EXPECT_EQ(announcements.count(), 0);

    // Three entries give rows 0 to 2, so the selected 5 has no row any more and the selection is
    // dropped rather than moved to the last one.
    controller.setErrors(record(3));
    EXPECT_EQ(controller.nextError(), -1);
    EXPECT_TRUE(controller.selectedErrors().empty());
    EXPECT_EQ(controller.messagesHeader(), " 3 Messages");
}

TEST_F(WindowResultsTest, TidyingDropsArrivedDownloadsAndFillsMissingKindAndDescription)
{
    QTemporaryDir folder;
    QVSURLCache* cache = QVSURLCache::sharedURLCache();
    const auto arrived1 = platform::URL::URLWithString(QStringLiteral("http://127.0.0.1:9/arrived1.dtd"));
    const auto arrived2 = platform::URL::URLWithString(QStringLiteral("http://127.0.0.1:9/arrived2.dtd"));
    // Putting objects into the cache is what makes these two downloads count as arrived. Their
    // entries stand next to each other in the list, so dropping the first must not skip the
    // second.
    cache->setCachedObjectForURL(QStringLiteral("<!ELEMENT a ANY>"), arrived1);
    cache->setCachedObjectForURL(QStringLiteral("<!ELEMENT b ANY>"), arrived2);
    const auto missing = platform::URL::fileURLWithPath(folder.filePath(QStringLiteral("missing.dtd")));
    Error failure;
    // The file does not exist, so this request fails and fills in the error. It has to come before
    // the tidying, which then replaces the entry for the same URL with a failure of that domain.
    cache->contentsOfURLEncodingUseCatalogBlockError(missing, nullptr, false, true, &failure);

    const auto download = [](const platform::URL& url) {
        return QVariant::fromValue(Error(QStringLiteral("test"), 1,
                                         {{platform::LocalizedDescriptionKey, QStringLiteral("Downloading")},
                                          {QVValidationErrorKeyKind, QStringLiteral("Warning")},
                                          {QVValidationErrorKeyDownloadURL, url.absoluteString()}}));
    };
    const QVariantList entries{
        download(arrived1),
        download(arrived2),
        download(platform::URL::URLWithString(QStringLiteral("http://127.0.0.1:9/pending.dtd"))),
        QVariant::fromValue(Error(QStringLiteral("bare"), 7)),
        download(missing),
    };
    const Error tidied =
        QVDocumentWindowController::tidiedErrors(Error(QStringLiteral("test"), 0, {{QVValidationErrorKeyErrors, entries}}));
    const QVariantList result = tidied.userInfo.value(QVValidationErrorKeyErrors).toList();
    // Five entries lose the two that arrived. The pending one comes through unchanged, the bare
    // one gains a kind and a description, and the missing one becomes its failure, all in their
    // old order.
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0], entries[2]);
    const Error bare = result[1].value<Error>();
    EXPECT_EQ(bare.userInfo.value(QVValidationErrorKeyKind).toString(), "Error");
    EXPECT_FALSE(bare.userInfo.value(platform::LocalizedDescriptionKey).toString().isEmpty());
    ASSERT_FALSE(failure.isNull());
    EXPECT_EQ(result[2].value<Error>().domain, failure.domain);
}

TEST_F(WindowResultsTest, RangesAreClippedToTheText)
{
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<a>1234</a>_"));
    // The text is 12 characters long. {5, 10} keeps the 7 characters that are left, and both a
    // location past the end and NotFound become an empty range at 12. Ranges are neither dropped
    // nor reordered, so results pair up with the input.
    EXPECT_EQ(controller.validateRanges({Range{5, 10}, Range{20, 3}, Range{1, 2}, Range{NotFound, 2}}),
              (std::vector<Range>{Range{5, 7}, Range{12, 0}, Range{1, 2}, Range{12, 0}}));
}

TEST_F(WindowResultsTest, MessagesThatWrapGetTallerRows)
{
    QVDocumentWindowController& controller = shownWindow(QStringLiteral("<a/>"));
    controller.setMessagesHeight(200);
    QCoreApplication::processEvents();
    Error errors = record(2);
    // The list and its entries are copies, so the longer message has to go back into the list and
    // the list back into the record before setErrors sees it.
    QVariantList list = errors.userInfo.value(QVValidationErrorKeyErrors).toList();
    Error wordy = list[1].value<Error>();
    wordy.userInfo.insert(platform::LocalizedDescriptionKey, QStringLiteral("word ").repeated(200));
    list[1] = QVariant::fromValue(wordy);
    errors.userInfo.insert(QVValidationErrorKeyErrors, list);
    controller.setErrors(errors);
    const int standard = controller.messagesTable()->verticalHeader()->defaultSectionSize();
    // The first row keeps its short message, which shows that heights are set row by row.
    EXPECT_EQ(controller.messagesTable()->rowHeight(0), standard);
    EXPECT_GT(controller.messagesTable()->rowHeight(1), 2 * standard);
}

// --- Gutter, cursor, path --------------------------------------------------------------------

TEST(WindowGutterHighlight, RowsOfTheSelectedLinesThatAreShown)
{
    QStringList rows;
    for (int line = 10; line <= 40; ++line)
        rows << QString::number(line) << (line == 11 ? QStringLiteral("\u2022") : QString());
    rows.removeAll(QString());
    const QString gutter = rows.join(QLatin1Char('\n'));  // "10\n11\n•\n12\n…\n40"
    const auto at = [&](const char* text) { return quint64(gutter.indexOf(QLatin1String(text))); };
    struct Case {
        quint64 line, last;
        Range expected;
    };
    const Case cases[] = {
        {5, 12, Range{0, at("13")}},                          // lines 5–12: rows 10, 11 (with its bullet), 12
        {11, 11, Range{at("11"), at("12") - at("11")}},      // a wrapped line with its bullet row
        {50, 50, Range{NotFound, 0}},                          // not shown
        {40, 60, Range{at("40"), quint64(gutter.size()) - at("40")}},  // down to the last row shown
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVDocumentWindowController::gutterHighlightRange(gutter, c.line, c.last), c.expected)
            << c.line << "-" << c.last;

    QStringList first;
    for (int line = 1; line <= 20; ++line)
        first << QString::number(line);
    EXPECT_EQ(QVDocumentWindowController::gutterHighlightRange(first.join(QLatin1Char('\n')), 1, 1), (Range{0, 2}));

    // The last numbered row bounds the lines even when bullet rows follow it.
    const QString wrappedLast = QStringLiteral("6\n7\n\u2022\n\u2022");
    // The row "7" starts at 2, and its line break, the two bullets and the break between them
    // bring the length to 5.
    EXPECT_EQ(QVDocumentWindowController::gutterHighlightRange(wrappedLast, 7, 9), (Range{2, 5}));
    EXPECT_EQ(QVDocumentWindowController::gutterHighlightRange(QString(), 1, 1), (Range{NotFound, 0}));
}

TEST_F(WindowResultsTest, GutterNumbersTheFirstVisibleLineAfterScrollingOverEveryLineEnd)
{
    // Every kind of line end, so that the gutter's number agrees with the text's own count.
    const QString ends[] = {QStringLiteral("\r\n"),   QStringLiteral("\n"),     QStringLiteral("\r"),
                            QStringLiteral("\u0085"), QStringLiteral("\u2028"), QStringLiteral("\u2029")};
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 600; ++i)
        text += ends[i % 6] + QStringLiteral("<e/>");
    text += QStringLiteral("</r>");
    QVDocumentWindowController& controller = shownWindow(text);
    QVTextView* view = controller.textView();
    // Scrolls to a third, a half and then the full height of the text, so the number is checked
    // after different mixtures of line ends have passed.
    for (const int fraction : {3, 2, 1}) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / fraction);
        controller.gutter()->updateLineNumbers();
        const QTextBlock first = view->cursorForPosition(QPoint(0, 1)).block();
        // A block's position counts the view's characters, while the line lookup takes a position
        // in the text itself, so it is mapped first. CR LF is a case in point: two characters in
        // the text, one line end.
        const quint64 location =
            view->textStorage().positionMap().modelPositionForViewPosition(quint64(first.position()));
        const quint64 line = view->lineNumberForLocationColumn(location, nullptr);
        // Makes sure that the view really scrolled; at the top both numbers would be 1 and agree
        // without proving anything.
        ASSERT_GT(line, 100u);
        EXPECT_EQ(controller.gutter()->gutterText().section(QLatin1Char('\n'), 0, 0), QString::number(line));
    }
}

TEST_F(WindowResultsTest, GutterShowsBulletsForWrappedLinesAndWidensForThreeDigits)
{
    QVDocumentWindowController& controller = shownWindow(QString());
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(12);
    // View and gutter get the same font, and the window a fixed size, so that the 400 characters
    // of repeated text wrap and the gutter's width can be compared with widthForDigits.
    controller.textView()->setFont(font);
    controller.gutter()->setGutterFont(font);
    controller.window()->resize(700, 500);
    QCoreApplication::processEvents();
    replaceText(controller, QStringLiteral("<a>%1</a>\n<b/>\n").arg(QStringLiteral("long text ").repeated(40)));
    controller.gutter()->updateLineNumbers();
    // How many rows the first line wraps into depends on the font, so the number is read from the
    // layout and the expected gutter is built from it: the number once, then a bullet for every
    // further row.
    const int fragments = controller.textView()->document()->begin().layout()->lineCount();
    ASSERT_GT(fragments, 1);
    QStringList expected{QStringLiteral("1")};
    for (int i = 1; i < fragments; ++i)
        expected << QStringLiteral("\u2022");
    // The text ends with a line break, so an empty third line follows <b/> and gets a number too.
    expected << QStringLiteral("2") << QStringLiteral("3");
    EXPECT_EQ(controller.gutter()->gutterText(), expected.join(QLatin1Char('\n')));
    // Although the highest number has one digit, the gutter keeps room for two.
    EXPECT_EQ(controller.gutter()->width(), QVGutterView::widthForDigits(font, 2));

    QString hundred;
    for (int i = 0; i < 100; ++i)
        hundred += QStringLiteral("<a/>\n");
    replaceText(controller, hundred);
    controller.gutter()->updateLineNumbers();
    // A hundred elements, each with a line break, make 101 lines, so three digits are needed.
    EXPECT_EQ(controller.gutter()->width(), QVGutterView::widthForDigits(font, 3));
}

TEST_F(WindowResultsTest, CursorPopUpShowsLineColumnCharacterAndRange)
{
    const QString text = QStringLiteral("<a>\n<b/>\n</a>");
    QVDocumentWindowController& controller = shownWindow(text);
    // Moves the caret away first, so that setting it to the start is a change.
    controller.textView()->setSelectedRange(Range{1, 0});
    controller.textView()->setSelectedRange(Range{0, 0});
    QComboBox* cursor = controller.cursorLocation();
    // Line, column and character count from 1, while the range counts from 0, so the same caret
    // reads "1:1", "1" and "{0, 0}".
    EXPECT_EQ(cursor->itemText(0), "1:1");
    EXPECT_EQ(cursor->itemText(1), "1");
    EXPECT_EQ(cursor->itemText(2), "{0, 0}");
    EXPECT_EQ(cursor->itemData(0, Qt::ToolTipRole).toString(), "Line:Column");
    EXPECT_EQ(cursor->itemData(2, Qt::ToolTipRole).toString(), "Range");
    EXPECT_EQ(cursor->toolTip(), "1");
    cursor->setCurrentIndex(1);
    // Setting the index from code does not emit the combo box's activated signal, so the handler
    // is called directly. The tooltip shows a form that is not the displayed one: the character
    // number beside line and column, and the reverse after the switch.
    controller.qvLineColumnCharacterSelectionChanged();
    EXPECT_EQ(cursor->toolTip(), "1:1");

    // Line 2 selected: its gutter row is highlighted.
    controller.textView()->setSelectedRange(Range{5, 2});
    EXPECT_EQ(cursor->itemText(0), "2:2");
    EXPECT_EQ(cursor->itemText(2), "{5, 2}");
    const QString gutter = controller.gutter()->gutterText();
    const Range highlighted = controller.previousLineNumberRange();
    ASSERT_FALSE(highlighted.isNotFound());
    EXPECT_EQ(gutter.mid(qsizetype(highlighted.location), qsizetype(highlighted.length)), "2\n");
}

// An item text of the same width is set without laying the window out; one that changes the
// widest item's width still resizes the pop-up, both ways.
TEST_F(WindowResultsTest, CursorPopUpResizesOnlyWhenItsWidestItemDoes)
{
    QString text = QStringLiteral("<a>\n");
    // Makes the text about 10,000 characters long, so that the 9000-character selection below lies
    // within it.
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("<b/>\n");
    QVDocumentWindowController& controller = shownWindow(text + QStringLiteral("</a>"));
    QComboBox* cursor = controller.cursorLocation();
    controller.textView()->setSelectedRange(Range{5, 0});
    QCoreApplication::processEvents();
    const int narrow = cursor->width();
    // Changes digits but not the number of characters in any item, so the widest item, and with it
    // the pop-up, should keep its width.
    controller.textView()->setSelectedRange(Range{6, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(cursor->currentText(), "2:3");
    EXPECT_EQ(cursor->itemText(2), "{6, 0}");
    EXPECT_EQ(cursor->width(), narrow);

    controller.textView()->setSelectedRange(Range{5, 9000});
    QCoreApplication::processEvents();
    EXPECT_EQ(cursor->itemText(2), "{5, 9000}");
    EXPECT_GT(cursor->width(), narrow);
    controller.textView()->setSelectedRange(Range{5, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(cursor->width(), narrow);
}

TEST_F(WindowResultsTest, PathCellsKeepTheirXPathAndAClickSelectsTheirNode)
{
    const QString text = QStringLiteral("<r><a href=\"x?y#z\"><b>t</b></a></r>");
    QVDocumentWindowController& controller = shownWindow(text);
    caretAt(controller, text, QStringLiteral("t<"));
    QVPathControl* path = controller.xpathControl();
    ASSERT_EQ(path->cells().size(), 4u);
    EXPECT_EQ(path->cells()[1].XPath, "/r[1]/a[1]");
    EXPECT_EQ(path->cells()[3].XPath, "/r[1]/a[1]/b[1]/text()[1]");
    EXPECT_EQ(path->toolTip(), path->cells()[3].XPath);

    path->grab();
    QSignalSpy clicks(path, &QVPathControl::cellClicked);
    // Cell 1 is the step a[1]. The click must select that whole element, from "<a " up to just
    // before "</r>", and not the text node where the caret was.
    QTest::mouseClick(path, Qt::LeftButton, {}, path->frameOfCell(1).center().toPoint());
    ASSERT_EQ(clicks.count(), 1);
    const quint64 a = quint64(text.indexOf(QStringLiteral("<a ")));
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{a, quint64(text.indexOf(QStringLiteral("</r>"))) - a}));

    // Predicates with "?" and "#" arrive whole; a path that names nothing only focuses the text.
    controller.textView()->setSelectedRange(Range{0, 0});
    controller.qvXPathControlClicked(QStringLiteral("/r/a[@href='x?y#z']/b"));
    EXPECT_EQ(controller.textView()->selectedRange().location, quint64(text.indexOf(QStringLiteral("<b>"))));
    controller.qvXPathControlClicked(QStringLiteral("/r/nothing"));
    EXPECT_EQ(controller.textView()->selectedRange().location, quint64(text.indexOf(QStringLiteral("<b>"))));
}

TEST_F(WindowResultsTest, PathCellsStayTheLeadingPartsOfThePathAsTheCaretMoves)
{
    // Steps of the same length in another branch, a shorter path, and back: cells the last path
    // shared are kept, every other one is cut afresh.
    const QString text = QStringLiteral("<r><a><b>x</b><c>z</c></a><a><b>y</b></a><aa><b>w</b></aa><!--k--></r>");
    QVDocumentWindowController& controller = shownWindow(text);
    // The first two paths are /r[1]/a[1]/b[1]/text()[1] and /r[1]/a[2]/b[1]/text()[1]. They have
    // four steps each and differ in the second, so b[1] keeps its title while its XPath must
    // change: a cell may be kept only if everything before it is the same too.
    const char* const markers[] = {"x<", "y<", "z<", "w<", "k-", "<r>", "y<", "x<"};
    for (const char* marker : markers) {
        caretAt(controller, text, QString::fromLatin1(marker));
        const QString path = controller.xpathControl()->toolTip();
        const auto& cells = controller.xpathControl()->cells();
        const QStringList steps = path.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);  // "/": none
        ASSERT_EQ(cells.size(), size_t(steps.size())) << marker << " " << qPrintable(path);
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].title, steps[qsizetype(i)]) << marker;
            // Cell i holds the first i + 1 steps: for /r[1]/a[2]/b[1], cell 1 must give
            // /r[1]/a[2].
            EXPECT_EQ(cells[i].XPath, QLatin1Char('/') + steps.mid(0, qsizetype(i) + 1).join(QLatin1Char('/')))
                << marker;
        }
    }
    EXPECT_EQ(controller.xpathControl()->toolTip(), "/r[1]/a[1]/b[1]/text()[1]");
}

TEST(WindowPathControl, CellsKeepMeasuredWidthsOnlyWhileTheirTitlesStay)
{
    // The cells get titles alone, with no colour or XPath, since it is the titles that are
    // measured.
    const auto cells = [](std::initializer_list<const char*> titles) {
        std::vector<QVPathControl::Cell> list;
        for (const char* title : titles)
            list.push_back({QString::fromLatin1(title), QColor(), QString()});
        return list;
    };
    // A control that kept widths from earlier cells lays out like one given the cells afresh.
    QVPathControl moved;
    moved.resize(600, 24);
    moved.setCells(cells({"r[1]", "e[1]", "text()[1]"}));
    // Keeps the first title, changes the second and drops the third, so a width kept by position
    // alone would show up against the fresh control.
    moved.setCells(cells({"r[1]", "element-with-a-long-name[12345]"}));
    QVPathControl fresh;
    fresh.resize(600, 24);
    fresh.setCells(cells({"r[1]", "element-with-a-long-name[12345]"}));
    for (qsizetype i = 0; i < 2; ++i)
        EXPECT_EQ(moved.frameOfCell(i), fresh.frameOfCell(i)) << i;
    // An index past the last cell answers an empty rectangle, also where a cell used to be.
    EXPECT_EQ(moved.frameOfCell(2), QRectF());

    // A new font measures every title again.
    const double before = moved.frameOfCell(1).width();
    QFont larger = moved.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    moved.setFont(larger);
    // Asks for 1.5 times the width although the font doubled, because spacing around the title
    // need not grow with it.
    EXPECT_GT(moved.frameOfCell(1).width(), before * 1.5);
    EXPECT_EQ(moved.frameOfCell(1).x(), moved.frameOfCell(0).right());
}

TEST_F(WindowResultsTest, ResizingTheWindowChangesOnlyTheText)
{
    QVDocumentWindowController& controller = shownWindow(QStringLiteral("<a/>"));
    controller.setMessagesAreVisible(true);
    QCoreApplication::processEvents();
    const double tree = controller.treeWidth();
    const double messages = controller.messagesHeight();
    const int gutter = controller.gutter()->width();
    controller.window()->resize(controller.window()->width() + 150, controller.window()->height() + 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.treeWidth(), tree);
    EXPECT_EQ(controller.messagesHeight(), messages);
    EXPECT_EQ(controller.gutter()->width(), gutter);
    // Handle 1 is the one between the gutter and the text. It is disabled, so the gutter's width
    // cannot be dragged.
    EXPECT_FALSE(controller.window()->findChild<QSplitter*>(QStringLiteral("_lineNumbersDocumentSplitView"))
                     ->handle(1)->isEnabled());
}

TEST_F(WindowResultsTest, TheSelectedNodeGoesWithItsTreeAndInPlaceEditsRedrawTheElementsRow)
{
    const QString text = QStringLiteral("<r><e id=\"x\">one</e></r>");
    QVDocumentWindowController& controller = shownWindow(text);
    caretAt(controller, text, QStringLiteral("one"));
    ASSERT_TRUE(controller.selectedNode());

    // An attribute changed in place: its element's row is redrawn, not its own.
    {
        const auto element = controller.selectedNode()->parent();
        QSignalSpy changed(controller.XMLDocumentDataSource(), &QAbstractItemModel::dataChanged);
        // The caret is in the text, so the selected node's parent is <e>. Attributes have no rows
        // in the outline, so the change must be announced with the index of their element.
        controller.didChangeNode((*element->attributes()).front());
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(controller.XMLDocumentDataSource()->nodeForIndex(changed.front().front().toModelIndex()),
                  element.get());
    }

    // A tree the window alone holds: once replaced it goes, and the links answer no node.
    const auto make = [](const QString& source) {
        auto xml = std::make_shared<QVXML>();
        xml->markupURLSupplementalDTDVersionVersionCheck(source, platform::URL(), nullptr, 0, nullptr);
        return xml;
    };
    auto first = make(text);
    controller.setXML(first);
    controller.setSelectedNode(first->document()->rootElement());
    ASSERT_TRUE(controller.selectedNode());
    QVXMLWeakRef<QVXMLDocument> oldTree = first->document();
    // Gives up the test's own hold, which leaves the window as the tree's last owner until setXML
    // replaces it. The weak reference taken before this does not keep the tree alive.
    first.reset();
    controller.setXML(make(QStringLiteral("<other/>")));
    // Old trees are closed separately from being replaced, so the test waits for that before it
    // asks whether the tree is gone.
    QVDocumentCloser::waitUntilClosed();
    ASSERT_TRUE(oldTree.expired());
    EXPECT_EQ(controller.selectedNode(), nullptr);
    EXPECT_EQ(controller.selectedXPathNode(), nullptr);
    EXPECT_EQ(controller.selectedDocumentationNode(), nullptr);
    EXPECT_EQ(controller.XMLDocumentDataSource()->rowCount(), 1);
}


TEST_F(WindowResultsTest, AnInPlaceChangeOfChildrenRebuildsTheRowsAndKeepsTheExpansions)
{
    QVDocumentWindowController& controller = shownWindow(QStringLiteral("<r><a/><b><c/></b></r>"));
    controller.outline()->expand(row(controller, {0}));
    controller.outline()->expand(row(controller, {0, 1}));
    // The data source hands out a const tree, so the constness is cast away to change the node in
    // place as an editing command would.
    const auto root = QVXMLConstCast<QVXMLNode>(
        QVXMLStaticCast<const QVXMLNode>(controller.XMLDocumentDataSource()->document()->rootElement()));
    // The two announcements must enclose the removal: the first while the rows still match the
    // children, the second once the new children are there to build rows from.
    controller.willChangeChildrenForNode(root);
    root->removeChildAtIndex(0);
    controller.didChangeChildrenForNode(root);

    QVXMLNodeDataSource* source = controller.XMLDocumentDataSource();
    ASSERT_EQ(source->rowCount(row(controller, {0})), 1);
    // With <a/> gone, <b> moves from row 1 to row 0. Its parent index and its cached XPath are
    // checked as well, because both depend on the rebuilt positions.
    const QVXMLNode* b = source->nodeForIndex(row(controller, {0, 0}));
    EXPECT_EQ(b->name(), "b");
    EXPECT_EQ(source->parent(row(controller, {0, 0})), row(controller, {0}));
    EXPECT_EQ(source->positions().XPathForNode(b), "/r[1]/b[1]");
    EXPECT_TRUE(expanded(controller, {0}));
}
