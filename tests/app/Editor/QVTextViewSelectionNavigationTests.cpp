// Selection and node navigation, and value stops: which range each command selects or where
// it puts the caret, from texts with the selection marked ("|" caret, "«…»" a range).
#include "SelectionCommandTestSupport.h"

#include "QVXML/Model/QVXMLElement.h"

using platform::NotFound;
using platform::Range;
using SelectionTest::Case;
using SelectionTest::CommandTableTest;

namespace {

using Command = std::function<void(QVTextView&)>;

// The command `count` times.
Command times(int count, void (QVTextView::*command)())
{
    // The lambda outlives this call, so it captures both arguments by value. Each call starts from
    // the selection the one before left, which is how a count of 2 reaches the second stage of a
    // command that widens its selection.
    return [count, command](QVTextView& view) {
        for (int i = 0; i < count; ++i)
            (view.*command)();
    };
}

// Adds nothing to the base. It only gives the node tests a suite name of their own, while run()
// and openWindow() are inherited.
class NodeNavigationTest : public CommandTableTest {};

}  // namespace

TEST_F(NodeNavigationTest, SelectCommands)
{
    // selectCurrentNodeEscalate() takes a bool, so its pointer does not fit the parameter of
    // times(), and this lambda repeats it instead. From "x|y" in <a>, counts 1, 2 and 3 select the
    // text, then <a>, then <r>.
    const auto escalate = [](int count) {
        return [count](QVTextView& view) {
            for (int i = 0; i < count; ++i)
                view.selectCurrentNodeEscalate(true);
        };
    };
    run({
        {"element name: the local name first", "<p:r xmlns:p='u'><p:a>t|x</p:a></p:r>",
         times(1, &QVTextView::selectCurrentElementName), "<p:r xmlns:p='u'><p:\u00ABa\u00BB>tx</p:a></p:r>"},
        {"element name: then with the prefix", "<p:r xmlns:p='u'><p:a>t|x</p:a></p:r>",
         times(2, &QVTextView::selectCurrentElementName), "<p:r xmlns:p='u'><\u00ABp:a\u00BB>tx</p:a></p:r>"},
        {"attribute name, then with its prefix", "<r xmlns:p='u' p:a|b='1'/>",
         times(2, &QVTextView::selectCurrentAttributeOrNamespaceName), "<r xmlns:p='u' \u00ABp:ab\u00BB='1'/>"},
        {"namespace name", "<r xmlns:p|q='u'/>", times(1, &QVTextView::selectCurrentAttributeOrNamespaceName),
         "<r xmlns:\u00ABpq\u00BB='u'/>"},
        {"namespace name with xmlns", "<r xmlns:p|q='u'/>",
         times(2, &QVTextView::selectCurrentAttributeOrNamespaceName), "<r \u00ABxmlns:pq\u00BB='u'/>"},
        {"value in apostrophes", "<r a='x|y' b=\"z\"/>", times(1, &QVTextView::selectCurrentAttributeOrNamespaceValue),
         "<r a='\u00ABxy\u00BB' b=\"z\"/>"},
        {"value in double quotes", "<r a='x' b=\"|z\"/>", times(1, &QVTextView::selectCurrentAttributeOrNamespaceValue),
         "<r a='x' b=\"\u00ABz\u00BB\"/>"},
        {"value: not on an attribute", "<r>t|</r>", times(1, &QVTextView::selectCurrentAttributeOrNamespaceValue),
         "<r>t|</r>"},
        {"current attribute", "<r a='x|y'/>", times(1, &QVTextView::selectCurrentAttribute), "<r \u00ABa='xy'\u00BB/>"},
        {"node", "<r><a>x|y</a></r>", escalate(1), "<r><a>\u00ABxy\u00BB</a></r>"},
        {"node, then parent", "<r><a>x|y</a></r>", escalate(2), "<r>\u00AB<a>xy</a>\u00BB</r>"},
        {"node, parent, grandparent", "<r><a>x|y</a></r>", escalate(3), "\u00AB<r><a>xy</a></r>\u00BB"},
        {"DTD", "<!DOCTYPE r [<!ELEMENT r ANY>]><r>|</r>",
         [](QVTextView& view) { view.selectDocumentTypeDeclaration(); },
         "\u00AB<!DOCTYPE r [<!ELEMENT r ANY>]>\u00BB<r></r>"},
        {"several nodes as one multiple selection", "<r>|<a/><b>t</b><c/></r>",
         [](QVTextView& view) {
             // The offsets fall on the names in the three tags: 4 is the "a" of <a/>, 8 the "b" of
             // <b>, 16 the "c" of <c/>. The null at the end must be skipped, since three ranges
             // are expected for four entries.
             view.selectNodes({view.nodeAt(4), view.nodeAt(8), view.nodeAt(16), nullptr});
         },
         "<r>\u00AB<a/>\u00BB\u00AB<b>t</b>\u00BB\u00AB<c/>\u00BB</r>"},
    });
}

// The plain commands stop inside the markup and the exclusive ones outside it. For <a x="1"/> at
// offset 3 the start is 4, after the "<", and the exclusive start is 3. For <a x="1">t</a> the end
// is 16, before the last ">", and the exclusive end is 17.
TEST_F(NodeNavigationTest, GotoCommands)
{
    // The fifth value is the number of beeps expected. It is 1 only in the two rows where there is
    // nowhere to go, and the row at the last node leaves it out because that command must stay
    // silent although the caret does not move.
    run({
        {"start of an attribute's element", "<r><a x=\"|1\"/></r>", times(1, &QVTextView::gotoStartOfCurrentNode),
         "<r><|a x=\"1\"/></r>"},
        {"start, exclusive", "<r><a x=\"|1\"/></r>", times(1, &QVTextView::gotoStartOfCurrentNodeExclusive),
         "<r>|<a x=\"1\"/></r>"},
        {"end of an element: before its last >", "<r><a |x=\"1\">t</a></r>",
         times(1, &QVTextView::gotoEndOfCurrentNode), "<r><a x=\"1\">t</a|></r>"},
        {"end, exclusive", "<r><a |x=\"1\">t</a></r>", times(1, &QVTextView::gotoEndOfCurrentNodeExclusive),
         "<r><a x=\"1\">t</a>|</r>"},
        {"end of a text", "<r>a|bc</r>", times(1, &QVTextView::gotoEndOfCurrentNode), "<r>abc|</r>"},
        {"parent of a text", "<r><a>t|</a></r>", times(1, &QVTextView::gotoParentNode), "<r><|a>t</a></r>"},
        {"next node", "<r>|<a/><b/></r>", times(1, &QVTextView::gotoNextNode), "<r><|a/><b/></r>"},
        {"next node twice", "<r>|<a/><b/></r>", times(2, &QVTextView::gotoNextNode), "<r><a/><|b/></r>"},
        {"no next node beeps", "<r><a/><b/>|</r>", times(1, &QVTextView::gotoNextNode), "<r><a/><b/>|</r>", 1},
        {"previous node", "<r><a/>|<b/></r>", times(1, &QVTextView::gotoPreviousNode), "<r><|a/><b/></r>"},
        {"previous at the last node: no beep from the inner step", "<r><a/><|b/></r>",
         times(1, &QVTextView::gotoPreviousNode), "<r><a/><|b/></r>"},
        {"previous from the start beeps", "|<r/>", times(1, &QVTextView::gotoPreviousNode), "|<r/>", 1},
    });
}

// The expected range is written into the text itself, so a row needs no offsets. Self-closing <e/>
// has no value range at all, while <e></e> has an empty one between its tags.
TEST_F(NodeNavigationTest, ValueRanges)
{
    // The node is the one at the caret; "«»" marks the value range (none: no range).
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty start and end tags", "<r><e|>\u00AB\u00BB</e></r>"},
        {"self-closing: none", "<r><e|/></r>"},
        {"only child an element: the whole child", "<r><e|>\u00AB<f/>\u00BB</e></r>"},
        {"two children: first to last", "<r><e|>\u00ABa<f/>b\u00BB</e></r>"},
        {"one text child", "<r><e|>\u00ABab\u00BB</e></r>"},
        {"empty comment", "<r><!--|\u00AB\u00BB--></r>"},
        {"comment", "<r><!-- \u00ABc|\u00BB --></r>"},
        {"CDATA section", "<r><![CDATA[\u00ABa|<b\u00BB]]></r>"},
        {"attribute", "<r a='\u00ABx|\u00BB'/>"},
        {"processing instruction: the whole", "<r>\u00AB<?p |d?>\u00BB</r>"},
    };
    // Each row opens a document of its own, so no caret or tree carries over from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caret's place without the range marks, the range's without the caret.
        std::vector<Range> caret, range;
        // Each set of marks is removed before the other is measured, so both offsets count
        // document characters only. In "<r><e|>«»</e></r>" the caret is at 5 and the range is {6,
        // 0}. The QString copies are needed because remove() changes the string in place.
        const QString text = SelectionTest::unmarked(QString(c.text).remove(u'\u00AB').remove(u'\u00BB'), &caret);
        SelectionTest::unmarked(QString(c.text).remove(u'|'), &range);
        // The markup is run synchronously before the node is asked for, so the lookup works on the
        // tree of this text and does not depend on the event loop.
        QVDocumentWindowController& controller = openWindow(text);
        QVTextView& view = *controller.textView();
        controller.markupDocumentSynchronously();
        // The node is looked up by offset, so the view's selection is never set here. caret[0] is
        // read unchecked: a new row must contain a "|".
        const Range value = view.rangeForValue(view.nodeAt(caret[0].location).get());
        const Range none{NotFound, 0};
        // An empty vector means the row has no marks and expects no range. A marked but empty
        // range is still an entry, so {6, 0} and {NotFound, 0} stay distinct.
        EXPECT_EQ(value, range.empty() ? none : range[0]);
    }
}

// The answers follow what XML allows at each place. After a complete root no second element fits,
// so the node query gives NotFound, while a comment may still go there. A DTD must come before the
// root and there can be only one.
TEST_F(NodeNavigationTest, LocationsForNewNodes)
{
    // "|" the caret, "^" the answer (none: NotFound).
    const struct {
        const char* name;
        QString text;
        quint64 (QVTextView::*location)() const;
    } cases[] = {
        {"node: inside an opening tag with attributes", "<r><a x|='1'>^t</a></r>",
         &QVTextView::nextPotentialNodeLocation},
        {"node: inside a closing tag", "<r><a>t</|a>^</r>", &QVTextView::nextPotentialNodeLocation},
        {"node: in text", "<r>a|^b</r>", &QVTextView::nextPotentialNodeLocation},
        {"node: after a complete root", "<r/>\n|", &QVTextView::nextPotentialNodeLocation},
        {"comment: after a complete root", "<r/>\n|^", &QVTextView::nextPotentialCommentLocation},
        {"comment: in a comment, after it", "<r><!-- |c -->^</r>", &QVTextView::nextPotentialCommentLocation},
        {"attribute: in the closing tag, before the opening >", "<r a='1'^>t</|r>",
         &QVTextView::nextPotentialAttributeLocation},
        {"attribute: on a self-closing element's name, after it", "<a|b^/>",
         &QVTextView::nextPotentialAttributeLocation},
        {"attribute: at a self-closing tag's >", "<ab ^/|>", &QVTextView::nextPotentialAttributeLocation},
        {"attribute: in a processing instruction", "<r><?p d|^?></r>", &QVTextView::nextPotentialAttributeLocation},
        {"attribute: in text", "<r>t|</r>", &QVTextView::nextPotentialAttributeLocation},
        {"DTD: after the XML declaration", "<?xml version='1.0'?>^\n<r>|</r>", &QVTextView::nextPotentialDTDLocation},
        {"DTD: none in front of a DTD", "<!DOCTYPE r []>\n<r>|</r>", &QVTextView::nextPotentialDTDLocation},
        {"DTD: at 0 without a declaration", "^<r>|</r>", &QVTextView::nextPotentialDTDLocation},
        {"DTD node: after a declaration", "<!DOCTYPE r [<!ELEMENT r |ANY>^]><r/>",
         &QVTextView::nextPotentialDTDNodeLocation},
        {"DTD node: in the internal subset", "<!DOCTYPE r [\n|^]><r/>", &QVTextView::nextPotentialDTDNodeLocation},
        {"DTD node: in the document", "<r>|</r>", &QVTextView::nextPotentialDTDNodeLocation},
    };
    // The rows differ in the query as well as the text: each carries the member function to call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString(c.text).remove(u'^').remove(u'|');
        // Only the other mark is removed before each search, so both indexes match the bare text.
        // In "<r><a x|='1'>^t</a></r>" the caret is 7 and the answer 12; with the "|" left in, the
        // answer would come out as 13.
        const qsizetype caret = QString(c.text).remove(u'^').indexOf(u'|');
        const qsizetype answer = QString(c.text).remove(u'|').indexOf(u'^');
        QVDocumentWindowController& controller = openWindow(text);
        controller.markupDocumentSynchronously();
        // The queries take no argument and read the caret from the view, so it has to be set
        // before the call.
        controller.textView()->setSelectedRange(Range{quint64(caret), 0});
        // indexOf() gives -1 for a row without "^", which becomes NotFound. The test is >= 0
        // because 0 is a real answer, as in the DTD row without a declaration.
        EXPECT_EQ((controller.textView()->*c.location)(), answer >= 0 ? quint64(answer) : NotFound);
    }
    // An empty text takes a node at 0.
    QVTextView empty;
    // This view has no window and no markup has run, yet the answer must be location 0 and not
    // NotFound.
    EXPECT_EQ(empty.nextPotentialNodeLocation(), 0u);
}

// --- Value stops --------------------------------------------------------------------------------

namespace {

class ValueNavigationTest : public CommandTableTest {
protected:
    // From `text`, the command again and again: each step's marked text.
    void steps(const char* name, const QString& text, void (QVTextView::*command)(), const QStringList& expected)
    {
        SCOPED_TRACE(name);
        // One view serves the whole list, so each expected text is also the starting point of the
        // next step. After a wrong step, read the first failure: the later ones may only follow
        // from it.
        QVDocumentWindowController& controller = windowWith(text);
        QVTextView& view = *controller.textView();
        // Reset after the window is set up, so that only beeps from the command under test are
        // counted.
        QVBeep::resetCount();
        for (const QString& step : expected) {
            (view.*command)();
            EXPECT_EQ(SelectionTest::markedView(view), step);
        }
        // Holds for steps that cannot move as well: a value command at its last stop keeps the
        // selection and stays silent, unlike gotoNextNode().
        EXPECT_EQ(QVBeep::count(), 0u);
    }
};

}  // namespace

TEST_F(ValueNavigationTest, AttributeValuesAcrossElements)
{
    // The caret stands behind the value of x, so the search goes forward, passes <b/>, which has
    // no attributes, and finds y. The last text is repeated on purpose: there is no wrapping round
    // after z.
    steps("next", "<r><a x=\"1\"|/><b/><c y=\"2\" z='3'/></r>", &QVTextView::selectNextAttributeOrNamespaceValue,
          {"<r><a x=\"1\"/><b/><c y=\"\u00AB2\u00BB\" z='3'/></r>",
           "<r><a x=\"1\"/><b/><c y=\"2\" z='\u00AB3\u00BB'/></r>",
           "<r><a x=\"1\"/><b/><c y=\"2\" z='\u00AB3\u00BB'/></r>"});
    // Going back crosses from <b> to <a> and then up to the root, where the namespace declaration
    // counts as a stop like an attribute.
    steps("previous", "<r xmlns:p='u'><a x=\"1\"/><b>|</b></r>", &QVTextView::selectPreviousAttributeOrNamespaceValue,
          {"<r xmlns:p='u'><a x=\"\u00AB1\u00BB\"/><b></b></r>", "<r xmlns:p='\u00ABu\u00BB'><a x=\"1\"/><b></b></r>"});
}

TEST_F(ValueNavigationTest, NextValueStops)
{
    // Each attribute gives two stops, first the whole of it and then the value without its quotes.
    steps("two attributes: whole, value, whole, value", "<r><a| x=\"1\" y='2'/></r>", &QVTextView::selectNextValue,
          {"<r><a \u00ABx=\"1\"\u00BB y='2'/></r>", "<r><a x=\"\u00AB1\u00BB\" y='2'/></r>",
           "<r><a x=\"1\" \u00ABy='2'\u00BB/></r>", "<r><a x=\"1\" y='\u00AB2\u00BB'/></r>"});
    // The last stop is a caret and not a range, because there is nothing between <e a='1'> and
    // </e> to select.
    steps("a comment, its inside, an empty element's inside", "<r>|<!-- c --><e a='1'></e></r>",
          &QVTextView::selectNextValue,
          {"<r>\u00AB<!-- c -->\u00BB<e a='1'></e></r>", "<r><!-- \u00ABc\u00BB --><e a='1'></e></r>",
           "<r><!-- c -->\u00AB<e a='1'></e>\u00BB</r>", "<r><!-- c --><e \u00ABa='1'\u00BB></e></r>",
           "<r><!-- c --><e a='\u00AB1\u00BB'></e></r>", "<r><!-- c --><e a='1'>|</e></r>"});
    // The rest of the declaration and the line break give no stops; the root element is next.
    steps("from the XML declaration", "<?xml ver|sion='1.0'?>\n<r/>", &QVTextView::selectNextValue,
          {"<?xml version='1.0'?>\n\u00AB<r/>\u00BB"});
    steps("a text is selected whole", "<r><a/>|text</r>", &QVTextView::selectNextValue,
          {"<r><a/>\u00ABtext\u00BB</r>"});
}

TEST_F(ValueNavigationTest, PreviousValueStops)
{
    // The start is a selected value, not a caret. The order mirrors selectNextValue(): from value
    // 2 to the whole of b, then to value 1.
    steps("from the second value: that attribute, then the first value", "<r a=\"1\" b=\"\u00AB2\u00BB\"/>",
          &QVTextView::selectPreviousValue, {"<r a=\"1\" \u00ABb=\"2\"\u00BB/>", "<r a=\"\u00AB1\u00BB\" b=\"2\"/>"});
    // The caret stays and steps() checks for silence, whereas gotoPreviousNode() beeps on this
    // same text.
    steps("at 0: nothing", "|<r/>", &QVTextView::selectPreviousValue, {"|<r/>"});
    // The closing tag and <a> as a whole are passed over; the text inside is the first stop.
    steps("after an element with only text: that text", "<r><a>text</a>|</r>", &QVTextView::selectPreviousValue,
          {"<r><a>\u00ABtext\u00BB</a></r>"});
}
