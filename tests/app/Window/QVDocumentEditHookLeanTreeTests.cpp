// Typing into a lean tree (a parse's model nodes without their platform tree, as the markup
// thread hands them over): a text node holds the character data across entity and character
// references, CDATA sections and comments stand on their own. Each letter must be merged in
// place by the edit engine, without building the platform tree (a whole large document's),
// and leave the tree and the tags a fresh parse gives.
#include "EditTreeDump.h"
#include "FreshParseComparison.h"
#include "WindowTestSupport.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLLeanTree.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Edit/QVEdit.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVDocumentEditHook.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

using platform::Range;

namespace {

class LeanTreeEditTest : public WindowTest::WindowFixture {
protected:
    static QStringList dump(const QVXMLDocument& document) { return EditTest::TreeDump(document).lines; }
    static QStringList tags(QVDocumentWindowController& controller) { return EditTest::liveTagLines(controller); }
    // The tree and the tags of a fresh parse of the window's text.
    static std::pair<QStringList, QStringList> fresh(const QVDocumentWindowController& controller)
    {
        return EditTest::freshTreeAndTagLines(controller.textView()->string());
    }
};

struct Case {
    const char* name;
    const char16_t* text;  // the caret at ‸
    const char16_t* typed;
    const char* editClass;
    bool handled;
    const char16_t* after = nullptr;  // the text after the edit, when more than the typed text changed
};

TEST_F(LeanTreeEditTest, LettersTypedIntoALeanTreeAreMergedInPlaceWithoutItsPlatformTree)
{
    const Case cases[] = {
        {"before a predefined entity", u"<p>So‸me text &amp; more</p>", u"x", "QVEditText", true},
        {"after a predefined entity", u"<p>a &amp; mo‸re</p>", u"x", "QVEditText", true},
        {"right after a reference", u"<p>a &amp;‸ b</p>", u"x", "QVEditText", true},
        {"between two references", u"<p>x&amp;‸&lt;y</p>", u"x", "QVEditText", true},
        {"among character references", u"<p>a &#x41; b‸ &#66;</p>", u"x", "QVEditText", true},
        {"a declared entity", u"<!DOCTYPE p [<!ENTITY e \"E\">]><p>a &e; b‸ &e;</p>", u"x", "QVEditText", true},
        {"an empty entity", u"<!DOCTYPE p [<!ENTITY z \"\">]><p>a‸ &z; b</p>", u"x", "QVEditText", true},
        {"a space among references", u"<p>a‸ &amp; b<i/></p>", u" ", "QVEditText", true},
        {"line ends around references", u"<p>a\r\n&amp;‸\r\nb</p>", u"x", "QVEditText", true},
        {"spaces kept", u"<p xml:space=\"preserve\"> a‸ &amp; b </p>", u"x", "QVEditText", true},
        {"text before a CDATA section", u"<p>a‸ &amp; b<![CDATA[<c>]]>d</p>", u"x", "QVEditText", true},
        {"plain text before a CDATA section", u"<p>a‸b<![CDATA[c]]></p>", u"x", "QVEditText", true},
        {"text after a CDATA section", u"<p><![CDATA[<c>]]>d‸ &amp; e</p>", u"x", "QVEditText", true},
        {"text after a comment", u"<p><!-- c -->d‸ &amp; e</p>", u"x", "QVEditText", true},
        {"inside a comment beside references", u"<p>a &amp; b<!-- c‸ --> &lt;</p>", u"x", "QVEditComment", true},
        // Tags and instructions: values and names in the lean records, namespaces read from them.
        {"an attribute value", u"<r><p a=\"v‸al\">t</p></r>", u"x", "QVEditGeneric", true},
        {"a prefixed attribute", u"<r xmlns:q=\"urn:q\"><q:p q:a=\"v‸\">t</q:p></r>", u"x", "QVEditGeneric", true},
        {"an attribute under a default namespace", u"<r xmlns=\"urn:d\"><p a=\"v‸\"/></r>", u"x", "QVEditGeneric",
         true},
        {"an element name and its partner", u"<r><p‸ a=\"v\">t</p></r>", u"x", "QVEditGeneric", true,
         u"<r><px a=\"v\">t</px></r>"},
        {"a closing tag's name and its partner", u"<r><p>t</p‸></r>", u"x", "QVEditClosingTag", true,
         u"<r><px>t</px></r>"},
        {"an instruction's data", u"<r><?pi d‸?></r>", u"x", "QVEditGeneric", true},
        // The engine leaves these to a full markup.
        {"an attribute whose element the DTD puts in a namespace",
         u"<!DOCTYPE r [<!ATTLIST p xmlns CDATA #FIXED \"urn:f\">]><r><p a=\"v‸\"/></r>", u"x", "QVEditGeneric", false},
        {"inside a CDATA section", u"<p>a &amp; b<![CDATA[c‸]]></p>", u"x", "QVEdit", false},
        {"an entity that makes markup", u"<!DOCTYPE p [<!ENTITY m \"x<b>y</b>z\">]><p>So‸me &m; tail</p>", u"x",
         "QVEditText", false},
        {"a reference begun", u"<p>a‸ &amp; b</p>", u"&", "QVEditText", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QString::fromUtf16(c.text);
        const qsizetype at = text.indexOf(u'‸');
        text.remove(at, 1);
        QVDocumentWindowController& controller = openWindow(text, true);
        controller.markupDocumentSynchronously();
        const QVXMLRef<QVXMLDocument> document = controller.XML()->document();
        ASSERT_TRUE(document && document->rootElement());
        ASSERT_TRUE(document->rootElement()->isLean());
        const quint64 builds = QVXMLLeanTree::buildCount();

        controller.textView()->setSelectedRange(Range{quint64(at), 0});
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf16(c.typed));
        QApplication::sendEvent(controller.textView(), &commit);

        const QVDocumentEditHook& hook = *controller.editHook();
        EXPECT_STREQ(hook.lastEditClass(), c.editClass);
        EXPECT_EQ(hook.lastEditHandled(), c.handled);
        EXPECT_EQ(controller.markupExchange()->fullMarkupRequired(), !c.handled);
        EXPECT_EQ(controller.textView()->string(),
                  c.after ? QString::fromUtf16(c.after) : QString(text).insert(at, QString::fromUtf16(c.typed)));
        if (c.handled) {
            EXPECT_EQ(QVXMLLeanTree::buildCount(), builds);
            const auto [freshTree, freshTags] = fresh(controller);
            EXPECT_EQ(dump(*document), freshTree);
            EXPECT_EQ(tags(controller), freshTags);
        }
        controller.markupDocumentSynchronously();
        const auto [freshTree, freshTags] = fresh(controller);
        EXPECT_EQ(dump(*controller.XML()->document()), freshTree);
        EXPECT_EQ(tags(controller), freshTags);
    }
}

// Deleting a reference's neighbour and undoing it go through the same merge.
TEST_F(LeanTreeEditTest, DeletionAndUndoBesideAReferenceKeepTheFreshTree)
{
    const QString text = QStringLiteral("<r><p>Some text &amp; more &#65; end</p></r>");
    QVDocumentWindowController& controller = openWindow(text, true);
    controller.markupDocumentSynchronously();
    ASSERT_TRUE(controller.XML()->document()->rootElement()->isLean());
    QVTextView& view = *controller.textView();
    view.setSelectedRange(Range{quint64(text.indexOf(QStringLiteral("more")) + 2), 0});
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_STREQ(controller.editHook()->lastEditClass(), "QVEditText");
    EXPECT_TRUE(controller.editHook()->lastEditHandled());
    auto [freshTree, freshTags] = fresh(controller);
    EXPECT_EQ(dump(*controller.XML()->document()), freshTree);
    EXPECT_EQ(tags(controller), freshTags);

    view.breakUndoCoalescing();
    view.textViewUndoManager()->undo();
    EXPECT_EQ(view.string(), text);
    EXPECT_TRUE(controller.editHook()->lastEditHandled());
    std::tie(freshTree, freshTags) = fresh(controller);
    EXPECT_EQ(dump(*controller.XML()->document()), freshTree);
    EXPECT_EQ(tags(controller), freshTags);
}

}  // namespace

namespace {

// The markup thread hands its results over lean, and a shown window (outline, path, node
// inspector, the caret's node) uses them as they are: typing letters, a "<" and its removal
// (full markups on the thread) build no platform tree on either thread. (The text is larger
// than a fragment may be: in a smaller one a splice builds the tree, cheaply.)
TEST_F(LeanTreeEditTest, AShownWindowKeepsTheThreadsLeanTreesThroughTyping)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE book [<!ENTITY product \"Q\">]>\n<book>\n");
    for (int i = 0; i < 3500; ++i)
        text += QStringLiteral("  <para n=\"%1\">Some text &amp; more about &product; <emph>e</emph> &#x41;.</para>\n")
                    .arg(i);
    text += QStringLiteral("</book>\n");
    QVDocumentWindowController& controller = openWindow(text, true);
    controller.showWindow();
    QVMarkupExchange* markup = controller.markupExchange();
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return !markup->fullMarkupRequired() && !markup->markupTimer(); }, 60000);
    };
    ASSERT_GT(quint64(text.size()), QVEdit::MaxFragmentLength);
    ASSERT_TRUE(settled());
    const quint64 builds = QVXMLLeanTree::buildCount();
    ASSERT_TRUE(controller.XML()->document()->rootElement()->isLean());

    QVTextView& view = *controller.textView();
    const quint64 at = quint64(text.indexOf(QStringLiteral("Some"), text.size() / 2) + 2);
    for (int i = 0; i < 5; ++i) {
        view.setSelectedRange(Range{at, 0});
        QTest::keyClick(&view, Qt::Key_X);
        EXPECT_TRUE(controller.editHook()->lastEditHandled());
        QTest::keyClick(&view, Qt::Key_Backspace);
        EXPECT_TRUE(controller.editHook()->lastEditHandled());
        QCoreApplication::processEvents();
    }
    view.setSelectedRange(Range{at, 0});
    QTest::keyClick(&view, Qt::Key_Less);
    ASSERT_TRUE(settled());
    QTest::keyClick(&view, Qt::Key_Backspace);
    ASSERT_TRUE(settled());
    EXPECT_EQ(view.string(), text);
    EXPECT_TRUE(controller.XML()->document()->rootElement()->isLean());
    EXPECT_EQ(QVXMLLeanTree::buildCount(), builds);
}

}  // namespace
