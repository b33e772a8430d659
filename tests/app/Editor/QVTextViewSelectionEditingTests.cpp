// The insertion, commenting and line commands: the text and selection after each, its beeps,
// the tree against a fresh parse, and one undo that restores text and selection.
#include "SelectionCommandTestSupport.h"

#include "app/Completion/QVCompletionsWindowController.h"
#include "app/Window/QVCommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

using platform::Range;
using SelectionTest::Case;
using SelectionTest::CommandTableTest;

namespace {

using Command = std::function<void(QVTextView&)>;

// Adapts a command without arguments to the table's signature, so that a row can name it directly.
// Commands that take arguments are wrapped in lambdas of their own.
Command call(void (QVTextView::*command)())
{
    // The member pointer is captured by value because the parameter is gone by the time a row runs
    // the command.
    return [command](QVTextView& view) { (view.*command)(); };
}

// The two fixtures add nothing to their base; they exist because TEST_F takes the suite's name
// from the fixture class.
class InsertionTest : public CommandTableTest {};
class CommentingTest : public CommandTableTest {};

}  // namespace

TEST_F(InsertionTest, Elements)
{
    // The arguments follow the words of the method's name: the name, no attributes, a closing tag,
    // not self-closing, the range, and an undo break. The range is read when the command runs, so
    // it is the one the row marks.
    const auto rename = [](QVTextView& view) {
        view.insertElementNamedAttributesInsertClosingTagSelfClosingAtRangeBreakUndoCoalescing(
            QStringLiteral("new"), QString(), true, false, view.selectedRange(), true);
    };
    // In these rows | is the caret, the double angle quotes enclose the selection, and a final
    // number is the count of beeps. The same command inserts or converts depending on the place:
    // qvInsertElement adds a new element in text content, but inside a self-closing tag it gives
    // that element a closing tag. Renaming also rewrites what it keeps: xmlns:p moves ahead of
    // xml:lang, and single quotes become double.
    run({
        {"a selected word is wrapped", "<r>\u00ABword\u00BB</r>", call(&QVTextView::qvInsertElement),
         "<r><\u00ABelement\u00BB>word</element></r>"},
        {"at the caret", "<r>a|b</r>", call(&QVTextView::qvInsertElement), "<r>a<\u00ABelement\u00BB></element>b</r>"},
        {"self-closing", "<r>a|b</r>", call(&QVTextView::qvInsertSelfClosingElement),
         "<r>a<\u00ABelement\u00BB/>b</r>"},
        {"no place after a complete root", "<r/>\n|", call(&QVTextView::qvInsertSelfClosingElement), "<r/>\n|", 1},
        {"the prefix of the element at the place", "<p:r xmlns:p='u'>|</p:r>",
         call(&QVTextView::qvInsertTemplateElement), "<p:r xmlns:p='u'><p:\u00ABelement\u00BB></p:element></p:r>"},
        {"renaming keeps namespaces and xml attributes, drops the others",
         "<r><a| b='1' xml:lang='en' xmlns:p='u' c='2'>t</a></r>", rename,
         "<r><\u00ABnew\u00BB xmlns:p=\"u\" xml:lang=\"en\">t</new></r>"},
        {"renaming in the closing tag replaces the name after </ (the engine renames the partner)", "<r><a>t</a|></r>",
         rename, "<r><new>t</\u00ABnew\u00BB></r>"},
        {"an empty element becomes self-closing", "<r><a| x='1'></a></r>",
         call(&QVTextView::qvInsertSelfClosingElement), "<r><a| x='1'/></r>"},
        {"a self-closing element gets a closing tag", "<r><a| x='1'/></r>", call(&QVTextView::qvInsertElement),
         "<r><a| x='1'></a></r>"},
        {"not self-closing with a child", "<r><a|>t</a></r>", call(&QVTextView::qvInsertSelfClosingElement),
         "<r><a|>t</a></r>", 1},
        {"already self-closing", "<r><a|/></r>", call(&QVTextView::qvInsertTemplateSelfClosingElement), "<r><a|/></r>",
         1},
    });
}

TEST_F(InsertionTest, RefusalsShowTheirMessage)
{
    // Needs a window of its own, as the message appears in the document header. The caret is in
    // the opening tag of para, whose text t is the child node that prevents self-closing.
    QVDocumentWindowController& controller = windowWith(QStringLiteral("<r><para|>t</para></r>"));
    controller.textView()->qvInsertSelfClosingElement();
    EXPECT_EQ(controller.documentHeaderDocumentPath()->text(),
              QStringLiteral("Can't make element para self-closing, as it has a child node"));
    // Offset 1 lies just after the first angle bracket, so the command now concerns r instead of
    // para.
    controller.textView()->setSelectedRange(Range{1, 0});
    controller.textView()->qvInsertElement();
    EXPECT_EQ(controller.documentHeaderDocumentPath()->text(), QStringLiteral("Element r already has a closing tag"));
}

TEST_F(InsertionTest, AttributesAndNamespaces)
{
    // The first free name is taken: with attribute and attribute1 present, the new one is
    // attribute2. What is selected afterwards depends on this: an unchanged template name is
    // selected for overtyping, while a numbered one is left alone and the caret goes between the
    // empty quotes. Prefixes follow the same pattern. From a closing tag the attribute still goes
    // into the opening tag, after those already there.
    run({
        {"a taken name gets 1, then 2", "<r attribute='' attribute1=''|/>",
         call(&QVTextView::qvInsertTemplateAttribute), "<r attribute='' attribute1='' attribute2=\"|\"/>"},
        {"after a space no second space", "<r |/>", call(&QVTextView::qvInsertTemplateAttribute),
         "<r \u00ABattribute\u00BB=\"\"/>"},
        {"from the closing tag, into the opening tag", "<r a='1'>t</|r>", call(&QVTextView::qvInsertAttribute),
         "<r a='1' \u00ABattribute\u00BB=\"\">t</r>"},
        {"in text content: no place", "<r>t|</r>", call(&QVTextView::qvInsertAttribute), "<r>t|</r>", 1},
        {"namespace", "<r|/>",
         [](QVTextView& view) { view.insertNamespaceNamedEnsureNameIsUnique(QStringLiteral("namespace"), true); },
         "<r xmlns:\u00ABnamespace\u00BB=\"\"/>"},
        {"a taken prefix gets 1", "<r xmlns:namespace='u'|/>",
         [](QVTextView& view) { view.insertNamespaceNamedEnsureNameIsUnique(QStringLiteral("namespace"), true); },
         "<r xmlns:namespace='u' xmlns:namespace1=\"|\"/>"},
        {"a named attribute with a value: inside its quotes", "<r|/>",
         [](QVTextView& view) {
             // With the caret mark taken out, the text is <r/>, so position 1 falls in the root's
             // tag and the attribute goes to r.
             view.insertAttributeNamedWithValueForElement(QStringLiteral("k"), QStringLiteral("v"),
                                                          view.nodeAt(1).get());
         },
         "<r k=\"\u00ABv\u00BB\"/>"},
    });
}

TEST_F(InsertionTest, NamesOfferedByTheDocumentOpenThePopUp)
{
    // Without a grammar the document's own names are offered: two or more open the pop-up
    // with the second row chosen, and nothing is inserted until one is chosen.
    QVDocumentWindowController& controller = windowWith(QStringLiteral("<r|/>"));
    QVTextView& view = *controller.textView();
    view.qvInsertNamespace();
    // Fatal on failure, because the next step cancels through the completions controller of an
    // open pop-up.
    ASSERT_TRUE(view.isCompleting());
    view.completionsWindowController()->cancelOperation();
    EXPECT_FALSE(view.isCompleting());
    // Cancelling must leave both text and caret as they were, and the tree must still match the
    // text.
    EXPECT_EQ(SelectionTest::markedView(view), QStringLiteral("<r|/>"));
    EXPECT_EQ(EditTest::treeDifferenceFromFreshParse(controller), QString());
}

TEST_F(InsertionTest, TheOneNameAGrammarOffersIsInserted)
{
    // The grammar leaves one choice in each place: r may contain only a, and a declares only k.
    // With a single candidate there is nothing to choose, so no pop-up is expected.
    const QString DTD =
        QStringLiteral("<!DOCTYPE r [<!ELEMENT r (a)*><!ELEMENT a EMPTY><!ATTLIST a k CDATA #IMPLIED>]>");
    // The name is settled by the grammar, so it is not selected for overtyping: the caret goes
    // between the tags, or between the quotes of the value. The declaration is repeated in the
    // expected text because the whole text is compared.
    run({
        {"element", DTD + "<r>|</r>", call(&QVTextView::qvInsertElement), DTD + "<r><a>|</a></r>"},
        {"attribute", DTD + "<r><a|/></r>", call(&QVTextView::qvInsertAttribute), DTD + "<r><a k=\"|\"/></r>"},
    });
}

TEST_F(InsertionTest, OtherConstructs)
{
    // The caret does not decide where a DOCTYPE goes: it is put at 0, or right after an XML
    // declaration, even with the caret inside r. Its name is taken from the root, and an element
    // declaration in turn takes the name in the DOCTYPE. The other declarations are inserted at
    // the caret, which must be inside the brackets of the DTD; in element content the command only
    // beeps.
    run({
        {"CDATA around a selection", "<r>\u00ABab\u00BB</r>", call(&QVTextView::qvInsertCDATA),
         "<r><![CDATA[\u00ABab\u00BB]]></r>"},
        {"empty CDATA", "<r>a|b</r>", call(&QVTextView::qvInsertCDATA), "<r>a<![CDATA[|]]>b</r>"},
        {"processing instruction", "<r>|</r>", call(&QVTextView::qvInsertProcessingInstruction),
         "<r><?\u00ABprocessing-instruction\u00BB?></r>"},
        {"DOCTYPE at 0 without a declaration", "<r>|</r>", call(&QVTextView::qvInsertDocumentTypeDeclaration),
         "<!DOCTYPE \u00ABr\u00BB PUBLIC \"ID\" \"URI\"><r></r>"},
        {"DOCTYPE after the declaration", "<?xml version='1.0'?><r>|</r>",
         call(&QVTextView::qvInsertDocumentTypeDeclaration),
         "<?xml version='1.0'?><!DOCTYPE \u00ABr\u00BB PUBLIC \"ID\" \"URI\"><r></r>"},
        {"no second DOCTYPE", "<!DOCTYPE r []><r>|</r>", call(&QVTextView::qvInsertDocumentTypeDeclaration),
         "<!DOCTYPE r []><r>|</r>", 1},
        {"entity declaration", "<!DOCTYPE r [\n|]><r/>", call(&QVTextView::qvInsertEntityDeclaration),
         "<!DOCTYPE r [\n<!ENTITY \u00ABentity\u00BB \"value\">]><r/>"},
        {"element declaration named after the DTD", "<!DOCTYPE r [\n|]><r/>",
         call(&QVTextView::qvInsertElementDeclaration), "<!DOCTYPE r [\n<!ELEMENT \u00ABr\u00BB (#PCDATA)>]><r/>"},
        {"attribute list declaration", "<!DOCTYPE r [\n|]><r/>", call(&QVTextView::qvInsertAttributeDeclaration),
         "<!DOCTYPE r [\n<!ATTLIST \u00ABElement\u00BB attribute CDATA #REQUIRED>]><r/>"},
        {"notation declaration", "<!DOCTYPE r [\n|]><r/>", call(&QVTextView::qvInsertNotation),
         "<!DOCTYPE r [\n<!NOTATION \u00ABnotation\u00BB External-ID>]><r/>"},
        {"declarations only in a DTD", "<r>|</r>", call(&QVTextView::qvInsertNotation), "<r>|</r>", 1},
    });
}

TEST_F(CommentingTest, CommentsAndUncomments)
{
    // After qvCommentSelection the caret is five code units past the old start of the selection,
    // the length of the opening marker with its space. Leading blanks are not skipped in that
    // count: with two of them, the five units are two blanks and <!-, so the caret lands inside
    // the marker. Uncommenting at a caret moves it to the end of the former content, while
    // uncommenting a selection keeps the content selected.
    run({
        {"a selection", "<r>\u00AB<a/>\u00BB</r>", call(&QVTextView::qvCommentSelection), "<r><!-- |<a/> --></r>"},
        {"a comment already: only the caret moves", "<r>\u00AB<!-- c -->\u00BB</r>",
         call(&QVTextView::qvCommentSelection), "<r><!-- |c --></r>"},
        {"leading blanks before <!-- count as commented", "<r>\u00AB  <!-- c -->\u00BB</r>",
         call(&QVTextView::qvCommentSelection), "<r>  <!-|- c --></r>"},
        {"an empty comment at the caret", "<r>a|b</r>", call(&QVTextView::qvInsertComment), "<r>a<!-- | -->b</r>"},
        {"uncomment the comment at the caret: the spaces stay", "<r><!-- c| --></r>",
         call(&QVTextView::qvUncommentSelection), "<r> c |</r>"},
        {"uncomment a selection", "<r>\u00AB<!--<a/>-->\u00BB</r>", call(&QVTextView::qvUncommentSelection),
         "<r>\u00AB<a/>\u00BB</r>"},
        {"uncomment outside a comment beeps", "<r>|<!-- c --></r>", call(&QVTextView::qvUncommentSelection),
         "<r>|<!-- c --></r>", 1},
    });
}

TEST_F(CommentingTest, EachLine)
{
    // Whole lines are treated, and the selection grows to cover the new markers. Each line keeps
    // its own line end, even where CR LF and LF are mixed. An empty line becomes a comment holding
    // two spaces. Uncommenting takes away the markers but not those spaces, so a line a that is
    // commented and then uncommented comes back with a space on either side.
    run({
        {"three lines, the middle one empty", "<r>\n\u00ABa\n\nb\u00BB\n</r>",
         call(&QVTextView::qvCommentEachLineInSelection), "<r>\n\u00AB<!-- a -->\n<!--  -->\n<!-- b -->\u00BB\n</r>"},
        {"CR LF lines", "<r>\r\n\u00ABa\r\n\r\nb\u00BB\r\n</r>", call(&QVTextView::qvCommentEachLineInSelection),
         "<r>\r\n\u00AB<!-- a -->\r\n<!--  -->\r\n<!-- b -->\u00BB\r\n</r>"},
        {"a selection ending at a line's start takes that line", "<r>\n\u00ABa\n\u00BBb\n</r>",
         call(&QVTextView::qvCommentEachLineInSelection), "<r>\n\u00AB<!-- a -->\n<!-- b -->\u00BB\n</r>"},
        {"from the first line of the text", "\u00AB<r/>\u00BB", call(&QVTextView::qvCommentEachLineInSelection),
         "\u00AB<!-- <r/> -->\u00BB"},
        {"uncomment each line", "<r>\n\u00AB<!-- a -->\r\n<!--  -->\n<!-- b -->\u00BB\n</r>",
         call(&QVTextView::qvUncommentEachLineInSelection), "<r>\n\u00AB a \r\n  \n b \u00BB\n</r>"},
    });
}

TEST_F(CommentingTest, LineOperations)
{
    // Joining removes CR LF as one break and leaves the caret at the seam, wherever in the line it
    // began. Splitting closes the element and opens a copy, so it needs a parent that can hold
    // both: the root's text is refused, since a document has one root. With a selection, the
    // selected text stays between the halves, outside either. A duplicated last line has no line
    // end to copy, and the new break is CR LF as in the rest of that text. In the last row the tab
    // replaces only the first selected range, so c remains.
    run({
        {"join with a line that starts with spaces: no extra space", "<r>a|\n  b</r>", call(&QVTextView::qvJoinLine),
         "<r>a|  b</r>"},
        {"join: one space between words", "<r>a|\nb</r>", call(&QVTextView::qvJoinLine), "<r>a| b</r>"},
        {"join CR LF", "<r>|a\r\nb\r\n</r>", call(&QVTextView::qvJoinLine), "<r>a| b\r\n</r>"},
        {"join removing whitespace", "<r>a|\r\n  b</r>", call(&QVTextView::qvJoinLineRemovingWhitespace), "<r>a|b</r>"},
        {"join at the last line beeps", "<r>\u00ABa\u00BB</r>", call(&QVTextView::qvJoinLine), "<r>\u00ABa\u00BB</r>",
         1},
        {"join removing whitespace at the end beeps", "<r>a</r>|", call(&QVTextView::qvJoinLineRemovingWhitespace),
         "<r>a</r>|", 1},
        {"split copies the attributes", "<r><p x='1'>ab|cd</p></r>", call(&QVTextView::qvSplitCurrentElement),
         "<r><p x='1'>ab</p><p x='1'>|cd</p></r>"},
        {"split around a selection", "<r><p>a\u00ABb\u00BBc</p></r>", call(&QVTextView::qvSplitCurrentElement),
         "<r><p>a</p>b<p>|c</p></r>"},
        {"split in the root's text beeps", "<r>ab|cd</r>", call(&QVTextView::qvSplitCurrentElement), "<r>ab|cd</r>", 1},
        {"split in a tag beeps", "<r><p |x='1'>t</p></r>", call(&QVTextView::qvSplitCurrentElement),
         "<r><p |x='1'>t</p></r>", 1},
        {"duplicate the caret's line", "<r>\n<a/>|\n</r>", call(&QVTextView::qvDuplicate), "<r>\n<a/>|\n<a/>\n</r>"},
        {"duplicate a CR LF line", "<r>\r\n<a|/>\r\n</r>", call(&QVTextView::qvDuplicate),
         "<r>\r\n<a|/>\r\n<a/>\r\n</r>"},
        {"duplicate the last line without a line end", "<r/>\r\n<!-- c| -->", call(&QVTextView::qvDuplicate),
         "<r/>\r\n<!-- c| -->\r\n<!-- c -->"},
        {"duplicate a selection", "<r>\u00AB<a/>\u00BB</r>", call(&QVTextView::qvDuplicate),
         "<r>\u00AB<a/>\u00BB<a/></r>"},
        {"a tab without indentation", "<r>\n|</r>", call(&QVTextView::qvInsertTab), "<r>\n\t|</r>"},
        {"undo brings back a multiple selection", "<r>\u00ABa\u00BBb\u00ABc\u00BB</r>", call(&QVTextView::qvInsertTab),
         "<r>\t|bc</r>"},
    });
}

TEST_F(CommentingTest, MenuCommandsReachTheViewThroughTheRouter)
{
    QVDocumentWindowController& controller = windowWith(QStringLiteral("<r>|<a x='1'/>\n</r>"));
    QVTextView& view = *controller.textView();
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    // The chain starts at the focused view, as when the user works in it.
    controller.showWindow();
    // Keyboard focus is only given in an active window, so the test stops here if activation fails
    // instead of reporting misleading command states.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.window()));
    view.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &view);
    // Asks the router whether the command applies now, without running it. The answer depends on
    // the caret, so it is asked again after each move.
    const auto enabled = [&](const char* command) {
        return router.validateAction(router.actionForCommand(QString::fromLatin1(command)));
    };
    // The caret's line ends with a line break; the attribute commands need an attribute.
    EXPECT_TRUE(enabled("qvJoinLine"));
    EXPECT_FALSE(enabled("qvSelectCurrentAttributeOrNamespaceValue"));
    // Performed by name, without an action. The caret goes from 3, before the tag of a, to 4, just
    // inside it.
    EXPECT_TRUE(router.tryToPerform(QStringLiteral("qvGotoNextNode"), nullptr));
    EXPECT_EQ(SelectionTest::markedView(view), QStringLiteral("<r><|a x='1'/>\n</r>"));
    // Counting from 0 in <r><a x='1'/>, offset 9 is the 1 between the quotes, so there is now a
    // value to select.
    view.setSelectedRange(Range{9, 0});
    EXPECT_TRUE(enabled("qvSelectCurrentAttributeOrNamespaceValue"));
    // Triggers the action itself, the way a menu item would, and so covers the link from action to
    // view that the call by name does not.
    router.actionForCommand(QStringLiteral("qvSelectCurrentAttributeOrNamespaceValue"))->trigger();
    EXPECT_EQ(SelectionTest::markedView(view), QStringLiteral("<r><a x='\u00AB1\u00BB'/>\n</r>"));
    view.setSelectedRange(Range{view.textStorage().length(), 0});
    EXPECT_FALSE(enabled("qvJoinLine"));  // the last line has no line break
}
