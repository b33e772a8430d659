// From a node to its declaration through the real shell: the internal subset selects in the
// same window, an external DTD or schema opens its file in a window of its own (reused on the
// next request); failures are told in the header with a beep. Then the documentation cache
// (placeholder, then the queue's text), tooltips through help events and the go-to-specification
// menu.
#include "SpecificationTestSupport.h"

#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "app/Window/QVGotoSpecificationMenuController.h"

#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QToolTip>

using namespace QuorvelTest;

namespace {

// Asks a document window for the declaration of a node and checks where it leads: to a selection
// in the same window, to a second window with the DTD or schema, or to a message and a beep. Going
// to a declaration returns the window that shows it, or null on failure, and the tests compare
// that pointer, the selection and the number of open documents. The documentation tests then
// follow text made on a queue thread into the window's cache, from which tooltips are fed. The
// last test reads the menu built from the window's specification.
const QByteArray ExternalDTD = "<!ELEMENT r (x*)>\n<!ELEMENT x EMPTY>\n<!ATTLIST x a CDATA #IMPLIED>\n";

// r is declared globally and has documentation; c and its attribute k are declared locally inside
// it and have none. An element q is not declared at all, which the failing request relies on.
const QByteArray Schema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="r">
    <xs:annotation><xs:documentation>The root of it all.</xs:documentation></xs:annotation>
    <xs:complexType>
      <xs:sequence>
        <xs:element name="c" minOccurs="0"><xs:complexType><xs:attribute name="k"/></xs:complexType></xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SpecificationNavigation : public SpecificationTest {};

}  // namespace

TEST_F(SpecificationNavigation, InternalSubsetDeclarationIsSelectedInTheSameWindow)
{
    // Each declaration stands on its own line, so the selection can be compared with the exact
    // text.
    auto* window = openWindow(file("doc.xml",
                                   "<!DOCTYPE r [\n<!ELEMENT r (x)>\n<!ELEMENT x EMPTY>\n"
                                   "<!ATTLIST x a CDATA #IMPLIED>\n]>\n<r><x a=\"1\"/></r>\n"));
    ASSERT_TRUE(window);
    // The window returned is the one that shows the declaration, here the asking window itself.
    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/x")), window);
    EXPECT_EQ(selection(window), "<!ELEMENT x EMPTY>");
    // The same request by path instead of by node. An attribute leads to its ATTLIST, not to the
    // declaration of its element.
    EXPECT_EQ(window->gotoSpecificationForNodeAtXPath("/r/x/@a"), window);
    EXPECT_EQ(selection(window), "<!ATTLIST x a CDATA #IMPLIED>");
    EXPECT_EQ(controller->documentList().documents().size(), 1u);
    // Gives the declaration as text, with no window to go to.
    EXPECT_EQ(window->specificationForNode(node(window, "/r/x"))->string(), "<!ELEMENT x EMPTY>");
    EXPECT_EQ(QVBeep::count(), 0u);
}

TEST_F(SpecificationNavigation, ExternalDTDOpensOnceAndIsReused)
{
    // Written into the same folder as the document, because the system identifier is relative to
    // it.
    file("e.dtd", ExternalDTD);
    auto* window = openWindow(file("doc.xml", "<!DOCTYPE r SYSTEM \"e.dtd\">\n<r><x a=\"1\"/><z/></r>\n"));
    ASSERT_TRUE(window);

    // This pointer is kept: the later request must return the same window rather than open the
    // file a second time.
    QVDocumentWindowController* dtd = window->gotoSpecificationForNode(node(window, "/r/x"));
    ASSERT_TRUE(dtd);
    EXPECT_NE(dtd, window);
    EXPECT_EQ(dtd->documentURL().lastPathComponent(), "e.dtd");
    EXPECT_EQ(selection(dtd), "<!ELEMENT x EMPTY>");
    EXPECT_EQ(controller->documentList().documents().size(), 2u);

    // The next request goes to the same window.
    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/x/@a")), dtd);
    EXPECT_EQ(selection(dtd), "<!ATTLIST x a CDATA #IMPLIED>");
    EXPECT_EQ(controller->documentList().documents().size(), 2u);

    // An element the DTD does not declare: a message and a beep.
    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/z")), nullptr);
    EXPECT_EQ(window->documentHeaderDocumentPath()->text(), "Couldn't determine specification for element z");
    EXPECT_EQ(QVBeep::count(), 1u);
}

TEST_F(SpecificationNavigation, ADTDThatCannotBeOpenedIsToldForElementsOnly)
{
    const platform::URL dtd = file("e.dtd", ExternalDTD);
    auto* window = openWindow(file("doc.xml", "<!DOCTYPE r SYSTEM \"e.dtd\">\n<r><x a=\"1\"/></r>\n"));
    ASSERT_TRUE(window);
    // Removed only after the document was opened, so the document still names a DTD that no longer
    // exists.
    ASSERT_TRUE(QFile::remove(dtd.path()));
    // Kept to show that the attribute request leaves the header as it was.
    const QString header = window->documentHeaderDocumentPath()->text();

    // An attribute fails quietly: null, but no message and no beep. The element request below
    // fails for the same reason and reports both.
    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/x/@a")), nullptr);
    EXPECT_EQ(window->documentHeaderDocumentPath()->text(), header);
    EXPECT_EQ(QVBeep::count(), 0u);

    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/x")), nullptr);
    EXPECT_EQ(window->documentHeaderDocumentPath()->text(), "Couldn't determine specification for element x");
    EXPECT_EQ(QVBeep::count(), 1u);
    // A failed request leaves no empty window behind.
    EXPECT_EQ(controller->documentList().documents().size(), 1u);
}

TEST_F(SpecificationNavigation, GlobalAndLocalSchemaDeclarationsOpenTheSchemaOnce)
{
    file("s.xsd", Schema);
    auto* window = openWindow(file("doc.xml",
                                   "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                   "xsi:noNamespaceSchemaLocation=\"s.xsd\"><c k=\"1\"/><q/></r>"));
    ASSERT_TRUE(window);

    QVDocumentWindowController* schema = window->gotoSpecificationForNode(node(window, "/r"));
    ASSERT_TRUE(schema);
    EXPECT_NE(schema, window);
    // Only the beginning is compared, since the selection goes on to the end of the element with
    // all its content.
    EXPECT_TRUE(selection(schema).startsWith("<xs:element name=\"r\">")) << selection(schema).toStdString();

    // c is declared inside the type of r, so it is found by way of its parent and not among the
    // global declarations.
    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/c")), schema);
    EXPECT_TRUE(selection(schema).startsWith("<xs:element name=\"c\" minOccurs")) << selection(schema).toStdString();
    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/c/@k")), schema);
    // This declaration is an empty element, so the whole selection can be compared.
    EXPECT_EQ(selection(schema), "<xs:attribute name=\"k\"/>");
    EXPECT_EQ(controller->documentList().documents().size(), 2u);
    EXPECT_EQ(QVBeep::count(), 0u);

    // Not declared: the reason follows the message.
    EXPECT_EQ(window->gotoSpecificationForNode(node(window, "/r/q")), nullptr);
    EXPECT_TRUE(
        window->documentHeaderDocumentPath()->text().startsWith("Couldn't determine specification for element q: "))
        << window->documentHeaderDocumentPath()->text().toStdString();
    EXPECT_EQ(QVBeep::count(), 1u);
}

TEST_F(SpecificationNavigation, SchemaDocumentationFromTheQueueThreadReplacesItsPlaceholder)
{
    file("s.xsd", Schema);
    auto* window = openWindow(file("doc.xml",
                                   "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                   "xsi:noNamespaceSchemaLocation=\"s.xsd\"><!--n--><c k=\"1\">t</c></r>"));
    ASSERT_TRUE(window);
    // Counts the notifications for this one key; others add 0.
    int told = 0;
    // Ties the connection to this test. Being declared after the counter it is destroyed first, so
    // the lambda cannot run once the counter is gone.
    QObject scope;
    QObject::connect(window, &QVDocumentWindowController::didChangeValueForKey, &scope,
                     [&](const QString& key) { told += key == "documentationForSelectedNode"; });

    // Validation on the markup thread would have read the schema by now.
    const auto schema = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(window->XMLSpecification());
    ASSERT_TRUE(schema);
    // The schema is read in the background. Waiting for it here leaves the documentation as the
    // only thing still to come.
    ASSERT_TRUE(processEventsUntil([&] { return schema->schemaDocument() != nullptr; }));

    const NodePtr root = node(window, "/r");
    // The first request does not wait: it returns the element's name with the placeholder and
    // leaves the real text to the queue.
    EXPECT_EQ(window->documentationForNode(root)->string(), "Element r\n\nGenerating documentation...");
    // Taken after the placeholder, which may notify as well, so that the later comparison counts
    // only what the finished text causes.
    const int toldForPlaceholder = told;
    EXPECT_TRUE(processEventsUntil([&] {
        // Waiting for the queue is not enough by itself: its result reaches the window through
        // events, which the surrounding loop processes.
        QVXMLSpecificationW3XMLSchema::waitForDocumentationQueue();
        // The cache is by XPath: a new markup meanwhile (the schema arriving) changes nothing.
        const auto cached = window->cachedDocumentationForNode(node(window, "/r"));
        return cached && cached->string().contains("The root of it all.");
    }));
    // The finished text must be announced again, or a view would keep showing the placeholder.
    EXPECT_GT(told, toldForPlaceholder);
    EXPECT_TRUE(window->documentationForNode(node(window, "/r"))->string().contains("The root of it all."));

    // A comment has none; a text stands for its element; an attribute with nothing of its own
    // shows its element's once that is known.
    EXPECT_FALSE(window->documentationForNode(node(window, "/r/comment()")));
    const NodePtr element = node(window, "/r/c");
    // Put into the cache directly, so the two requests below have an answer without the queue.
    window->setDocumentationForNode(platform::AttributedString("about c"), element);
    EXPECT_EQ(window->documentationForNode(node(window, "/r/c/text()"))->string(), "about c");
    EXPECT_EQ(window->documentationForNode(node(window, "/r/c/@k"))->string(), "about c");
}

TEST_F(SpecificationNavigation, ToolTipsShowTheDocumentationOfTheNodeUnderThePointer)
{
    auto* window = openWindow(file("doc.xml", "<!DOCTYPE r [\n<!ELEMENT r (#PCDATA)>\n]>\n<r>some text here</r>\n"));
    ASSERT_TRUE(window);
    // Asked to wait, so this is the finished text and not a placeholder, and it is what the
    // tooltip should find.
    const auto expected = window->documentationForNodeWait(node(window, "/r"), true);
    ASSERT_TRUE(expected);
    QVTextView* view = window->textView();
    const qsizetype at = window->XMLText().indexOf("text");
    // textCursor returns a copy. Moving it finds the position on screen without moving the view's
    // caret.
    QTextCursor cursor = view->textCursor();
    // One character into the word, so the point lies inside the element's text and not at the edge
    // of the word.
    cursor.setPosition(int(at) + 1);
    const QPoint point = view->cursorRect(cursor).center();
    // cursorRect is in viewport coordinates, so the event carries that point, its global position
    // as well, and goes to the viewport.
    QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), expected->string());

    // Any other tooltip passes unchanged; a node link becomes the documentation.
    EXPECT_EQ(window->textViewWillDisplayToolTipForCharacterAtIndex("plain", quint64(at)), "plain");
    EXPECT_EQ(window->textViewWillDisplayToolTipForCharacterAtIndex("element:///r[1]", quint64(at)),
              expected->string());
    // The tooltip is shared by the whole application and would otherwise stay for later tests.
    QToolTip::hideText();
}

TEST_F(SpecificationNavigation, MenuListsTheGrammarFiles)
{
    file("e.dtd", ExternalDTD);
    struct Case {
        const char* name;
        QByteArray text;
        QStringList titles;  // of the variable part
        bool deriving = false;  // a schema specification without its URL yet
    };
    // The titles are what follows the fixed items. The derived document names no grammar but uses
    // two namespaces, so its menu lists the primary schema and b.xsd.
    const std::vector<Case> cases = {
        {"dtd.xml", "<!DOCTYPE r SYSTEM \"e.dtd\">\n<r/>", {"e.dtd"}},
        {"internal.xml", "<!DOCTYPE r [<!ELEMENT r EMPTY>]>\n<r/>", {"[Internal DTD Subset]"}},
        {"derived.xml",
         "<r xmlns=\"urn:a\" xmlns:b=\"urn:b\"><b:c/></r>",
         {"[Derived Schema - Primary]", "[Derived Schema - b.xsd]"}},
        {"deriving.xml", "<r/>", {"[Deriving Schema...]"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = openWindow(file(c.name, c.text));
        ASSERT_TRUE(window);
        if (c.deriving)
            window->setXMLSpecification(std::make_shared<QVXMLSpecificationW3XMLSchema>());
        QVGotoSpecificationMenuController* menu = window->gotoSpecificationMenuController();
        ASSERT_TRUE(menu);
        menu->updateMenu();
        QStringList titles;
        const auto actions = menu->menu()->actions();
        // Counted from the end, so the fixed items before them may change: with two titles the
        // last two actions are read.
        for (qsizetype i = actions.size() - c.titles.size(); i < actions.size(); ++i)
            titles << actions[i]->text();
        // Only the ending is compared for the external DTD, since more of its location may stand
        // before the file name.
        if (QString(c.name) == "dtd.xml")
            EXPECT_TRUE(titles.front().endsWith("e.dtd")) << titles.join('|').toStdString();
        else
            EXPECT_EQ(titles, c.titles);
        // The first grammar item has the key equivalent; a schema still being derived is a
        // disabled item of no action.
        QAction* first = actions[actions.size() - c.titles.size()];
        EXPECT_EQ(first->shortcut(), c.deriving ? QKeySequence() : QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
        EXPECT_EQ(first->isEnabled(), !c.deriving);
    }
}
