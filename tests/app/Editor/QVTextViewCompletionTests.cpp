// Completion in the text view on real documents: a DocBook 4.5 document (its DTD through the
// catalog), a DocBook 5 document (its XML Schema through the catalog) and a document without
// grammar (the schema derived from its text). The pop-up lists what the engine answers at the
// caret, filters, previews in the text, commits as one undo step and cancels back to the exact
// text and selection.
#include "../Markup/MarkupExchangeTestSupport.h"
#include "../Window/WindowTestSupport.h"

#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "app/Completion/QVCompletionsTableView.h"
#include "app/Completion/QVCompletionsWindowController.h"
#include "app/Editor/QVCompletionsController.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVBeep.h"
#include "common/TestEnvironment.h"

#include <QTest>
#include <QTextBrowser>

using platform::Range;

namespace {

class TextViewCompletion : public WindowTest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        MarkupExchangeTest::setUpXMLLibrary();
        QVBeep::setRinger([] {});
        QVBeep::resetCount();
    }
    void TearDown() override
    {
        if (m_view && m_view->completionsWindowController())
            m_view->completionsWindowController()->cancelOperation();
        QVBeep::setRinger(nullptr);
        WindowFixture::TearDown();
    }

    // A window of `text` with the caret where "^" was, marked up on this thread.
    QVTextView& open(QString text, const QString& fileName = QStringLiteral("window/guide.xml"))
    {
        const qsizetype caret = text.indexOf(u'^');
        if (caret >= 0)
            text.remove(caret, 1);
        QVDocumentWindowController& controller = openWindow(text, false);
        controller.setDocumentURL(platform::URL::fileURLWithPath(QuorvelTest::dataPath(fileName)));
        controller.window()->resize(900, 600);
        controller.window()->show();
        controller.markupDocumentSynchronously();
        QCoreApplication::processEvents();
        m_view = controller.textView();
        m_view->setSelectedRange(Range{quint64(std::max<qsizetype>(caret, 0)), 0});
        return *m_view;
    }
    QVCompletionsWindowController* popUp() const { return m_view->completionsWindowController(); }
    QStringList listed() const
    {
        QStringList texts;
        for (const auto& item : popUp()->tableView()->visibleCompletions())
            texts << item->string();
        return texts;
    }
    void key(Qt::Key key, const QString& text = QString())
    {
        QTest::keyClick(popUp()->tableView(), key, Qt::NoModifier);
        (void)text;
    }
    void type(const QString& text) { QTest::keyClicks(popUp()->tableView(), text); }

    QVTextView* m_view = nullptr;
};

QString guideWithCaret(const QString& before)
{
    return MarkupExchangeTest::fixtureText(QStringLiteral("window/guide.xml")).replace(before, u'^' + before);
}

platform::Colour foregroundAt(const QVTextView& view, quint64 location)
{
    return view.textStorage().attributeAtIndex(platform::ForegroundColourAttributeName, location).value<platform::Colour>();
}

// DocBook 4.5: the DTD's items at the caret; the filter narrows them and is written in the
// item's case, the highlighted item is previewed in grey; Return inserts it with its content
// selected, and one undo gives back the text and selection from before the pop-up.
TEST_F(TextViewCompletion, DocBook45ListsFiltersPreviewsAndCommitsAsOneUndoStep)
{
    QVTextView& view = open(guideWithCaret(QStringLiteral("<!-- The next")));
    const QString before = view.string();
    const Range caret = view.selectedRange();
    view.complete();
    ASSERT_TRUE(popUp());
    EXPECT_TRUE(view.isCompleting());
    EXPECT_TRUE(popUp()->isVisible());
    const QStringList all = listed();
    EXPECT_EQ(all.front(), QStringLiteral("</section>"));
    EXPECT_TRUE(all.contains(QStringLiteral("<para></para>")));
    EXPECT_FALSE(all.contains(QStringLiteral("<listitem></listitem>")));
    // The first row is previewed at the caret, in light grey; the caret stays.
    EXPECT_EQ(view.string().mid(qsizetype(caret.location), 10), QStringLiteral("</section>"));
    EXPECT_EQ(foregroundAt(view, caret.location + 2), platform::Colour::lightGray());
    EXPECT_EQ(view.selectedRange(), caret);

    type(QStringLiteral("<IT"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("<itemizedlist></itemizedlist>")});
    // The filter in the item's case and the text colour; the rest of the item in grey.
    EXPECT_EQ(view.string().mid(qsizetype(caret.location), 29), QStringLiteral("<itemizedlist></itemizedlist>"));
    EXPECT_EQ(foregroundAt(view, caret.location + 1), QVXMLConstants::textColour());
    EXPECT_EQ(foregroundAt(view, caret.location + 5), platform::Colour::lightGray());
    EXPECT_EQ(view.selectedRange(), (Range{caret.location + 3, 0}));

    key(Qt::Key_Return);
    EXPECT_FALSE(popUp());
    EXPECT_FALSE(view.isCompleting());
    EXPECT_EQ(view.completionFilterRange().location, platform::NotFound);
    QString expected = before;
    expected.insert(qsizetype(caret.location), QStringLiteral("<itemizedlist></itemizedlist>"));
    EXPECT_EQ(view.string(), expected);
    EXPECT_EQ(view.selectedRange(), (Range{caret.location + 14, 0}));  // between the tags

    view.textViewUndoManager()->undo();
    EXPECT_EQ(view.string(), before);
    EXPECT_EQ(view.selectedRange(), caret);
}

// Escape after a filter and a preview, and a click elsewhere (on the next turn of the event
// loop), both put back exactly the text, its colours and the selection.
TEST_F(TextViewCompletion, CancelRestoresTextColoursAndSelection)
{
    QVTextView& view = open(guideWithCaret(QStringLiteral("<!-- The next")));
    const QString before = view.string();
    const Range selection{view.selectedRange().location - 6, 6};  // "para>\n   " ends there
    view.setSelectedRange(Range{selection.location + 6, 0});
    const Range caret = view.selectedRange();
    const platform::Colour colour = foregroundAt(view, caret.location + 1);
    view.complete();
    type(QStringLiteral("para"));
    ASSERT_NE(view.string(), before);
    key(Qt::Key_Escape);
    EXPECT_FALSE(view.isCompleting());
    EXPECT_EQ(view.string(), before);
    EXPECT_EQ(view.selectedRange(), caret);
    EXPECT_EQ(foregroundAt(view, caret.location + 1), colour);

    view.complete();
    ASSERT_TRUE(popUp());
    popUp()->hide();  // as a click outside does
    EXPECT_TRUE(view.isCompleting());
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isCompleting());
    EXPECT_EQ(view.string(), before);
    EXPECT_EQ(view.selectedRange(), caret);
}

// A filter that matches nothing shows the grey placeholder with nothing selected and leaves
// the typed text without preview; Backspace brings the items back; Return on the
// placeholder keeps what was typed.
TEST_F(TextViewCompletion, PlaceholderAndBackspace)
{
    QVTextView& view = open(guideWithCaret(QStringLiteral("<!-- The next")));
    const QString before = view.string();
    const quint64 caret = view.selectedRange().location;
    view.complete();
    type(QStringLiteral("qq"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("No completions found")});
    EXPECT_FALSE(popUp()->tableView()->selectedCompletion());
    EXPECT_EQ(view.string().mid(qsizetype(caret), 4), QStringLiteral("qq<!"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_GT(listed().size(), 20);
    type(QStringLiteral("zz"));
    key(Qt::Key_Return);
    EXPECT_FALSE(view.isCompleting());
    QString expected = before;
    expected.insert(qsizetype(caret), QStringLiteral("zz"));
    EXPECT_EQ(view.string(), expected);
    // Backspace on an empty filter cancels.
    view.setSelectedRange(Range{caret, 0});
    view.complete();
    key(Qt::Key_Backspace);
    EXPECT_FALSE(view.isCompleting());
    EXPECT_EQ(view.string(), expected);
}

// The DocBook 4.5 DTD's ~2,000 general entities and the five predefined ones, sorted; a value
// over several lines on one line with U+23CE, a long one cut at 75 characters; choosing amp
// after "&" inserts "amp;".
TEST_F(TextViewCompletion, EntityCompletions)
{
    QVTextView& view = open(guideWithCaret(QStringLiteral("the gutter")));
    view.changeTextInRangeReplacementString(view.selectedRange(), QStringLiteral("&"));
    const quint64 caret = view.selectedRange().location;
    view.completeEntityReference(true);
    ASSERT_TRUE(popUp());
    const QStringList all = listed();
    EXPECT_GT(all.size(), 900);  // the declared entities the model keeps, with the predefined ones
    QStringList names;
    for (const QString& text : all)
        names << text.section(u'\t', 0, 0);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* name : {"amp", "apos", "gt", "lt", "quot", "eacute", "mdash"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    type(QStringLiteral("eacute"));
    ASSERT_FALSE(listed().isEmpty());
    key(Qt::Key_Home);
    const QString chosen = popUp()->tableView()->selectedCompletion()->string().section(u'\t', 0, 0);
    key(Qt::Key_Return);
    EXPECT_EQ(view.string().mid(qsizetype(caret) - 1, chosen.size() + 2), u'&' + chosen + u';');
    EXPECT_EQ(view.selectedRange(), (Range{caret + quint64(chosen.size()) + 1, 0}));

    // How values show.
    QVTextView& own = open(QStringLiteral("<!DOCTYPE r [<!ENTITY lines \"one\r\n\ntwo\"><!ENTITY long \"%1\">]><r>^</r>")
                               .arg(QString(80, u'x')));
    QStringList shown;
    for (const auto& item : own.completionsForEntityNames({QStringLiteral("lines"), QStringLiteral("long"),
                                                            QStringLiteral("amp")}))
        shown << item->string();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("lines\tone \u23CE two"), u"long\t"_qs + QString(75, u'x') + u"..."_qs,
                                  QStringLiteral("amp\t&")}));
}

// DocBook 5 (an XML Schema through the catalog): the schema's items at the caret; the
// documentation pane fills when the documentation queue answers.
TEST_F(TextViewCompletion, DocBook5SchemaItemsAndDocumentationThread)
{
    if (!QFile::exists(QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd")))
        GTEST_SKIP() << "DocBook 5 schemas not installed";
    QVTextView& view =
        open(MarkupExchangeTest::fixtureText(QStringLiteral("schema-completions/docbook-article.xml"))
                 .replace(QStringLiteral("    <itemizedlist>"), QStringLiteral("    ^<itemizedlist>")),
             QStringLiteral("schema-completions/docbook-article.xml"));
    const QString before = view.string();
    view.complete();
    ASSERT_TRUE(popUp());
    EXPECT_TRUE(listed().contains(QStringLiteral("<para></para>")));
    EXPECT_FALSE(listed().contains(QStringLiteral("<article></article>")));
    type(QStringLiteral("<para>"));
    ASSERT_EQ(listed(), QStringList{QStringLiteral("<para></para>")});
    QTRY_VERIFY_WITH_TIMEOUT(!popUp()->documentationView()->toPlainText().isEmpty(), 20000);
    EXPECT_NE(popUp()->documentationView()->toPlainText(), QVCompletionsWindowController::NoDocumentationText);
    key(Qt::Key_Tab);
    EXPECT_EQ(view.string().size(), before.size() + 13);
    view.textViewUndoManager()->undo();
    EXPECT_EQ(view.string(), before);
    QVXMLSpecificationW3XMLSchema::waitForDocumentationQueue();
}

// While the window's tree is the parse of its well-formed text, schema items come from the
// tree (the same answer as the text gives); an edit that breaks the text ends that.
TEST_F(TextViewCompletion, SchemaItemsFromTheWindowsTreeWhileItMatchesTheText)
{
    QVTextView& view = open(QStringLiteral("<?xml version='1.0'?>\n<library xmlns:xsi='http://www.w3.org/2001/"
                                           "XMLSchema-instance' xsi:noNamespaceSchemaLocation='books.xsd' owner='me'>"
                                           "<title>t</title><book id='a'/>^</library>"),
                            QStringLiteral("completion/doc.xml"));
    EXPECT_TRUE(view.nodeTreeMatchesText());
    view.complete();
    ASSERT_TRUE(popUp());
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("</library>"), QStringLiteral("<note></note>"),
                                     QStringLiteral("<book id=\"\"></book>")}));
    popUp()->cancelOperation();

    QTest::keyClicks(&view, QStringLiteral("<x"));
    EXPECT_FALSE(view.nodeTreeMatchesText());
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.nodeTreeMatchesText());
}

// Without grammar the schema derived from the text answers: the element already used there.
TEST_F(TextViewCompletion, GrammarLessDocumentUsesTheDerivedSchema)
{
    QVTextView& view = open(QStringLiteral("<list><item>a</item><item>b</item>^</list>"));
    view.complete();
    ASSERT_TRUE(popUp());
    EXPECT_TRUE(listed().contains(QStringLiteral("<item></item>"))) << listed().join(u'|').toStdString();
    type(QStringLiteral("<ite"));
    key(Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("<list><item>a</item><item>b</item><item></item></list>"));
}

// No items: a beep and no pop-up. A second request while one is open does nothing. The
// caller's index is highlighted.
TEST_F(TextViewCompletion, NoItemsBeepsAndTheCallersIndexIsHighlighted)
{
    QVTextView& view = open(QStringLiteral("<r>^</r>"));
    view.showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes({}, platform::NotFound, QString(),
                                                                            std::nullopt);
    EXPECT_EQ(QVBeep::count(), 1u);
    EXPECT_FALSE(view.isCompleting());
    EXPECT_FALSE(popUp());

    QVXMLCompletionArray items;
    for (const char* text : {"alpha", "beta", "gamma"})
        items.push_back(QVXMLCompletion::completionWithAttributedString(platform::AttributedString(QString::fromUtf8(text))));
    view.showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes(items, 1, QString(), std::nullopt);
    ASSERT_TRUE(popUp());
    EXPECT_EQ(popUp()->tableView()->selectedRow(), 1u);
    EXPECT_EQ(view.string(), QStringLiteral("<r>beta</r>"));
    QVCompletionsWindowController* first = popUp();
    view.complete();
    EXPECT_EQ(popUp(), first);
    key(Qt::Key_Down);
    EXPECT_EQ(view.string(), QStringLiteral("<r>gamma</r>"));
    key(Qt::Key_Escape);
    EXPECT_EQ(view.string(), QStringLiteral("<r></r>"));
}

// What is selected in an inserted text, rule by rule.
TEST_F(TextViewCompletion, SelectionAfterInsertion)
{
    struct Case {
        const char* inserted;
        bool selectElementName;
        const char* selected;  // the selected text, "|" for an empty selection at the end
    };
    const Case cases[] = {
        {"attribute=\"\"", false, "attribute"},
        {" attribute=\"\"", false, "attribute"},
        {"xmlns:namespace=\"\"", false, "namespace"},
        {" xmlns:namespace=\"\"", false, "namespace"},
        {"<![CDATA[]]>", false, ""},
        {"<!DOCTYPE RootElementName PUBLIC \"\" \"\">", false, "RootElementName"},
        {"<a b='one' c=\"two\"/>", false, "one"},
        {"<a c=\"two\"/>", false, "two"},
        {"<db:para></db:para>", true, "para"},
        {"<para></para>", false, ""},
        {"<br/>", false, "|"},
    };
    QVTextView& view = open(QStringLiteral("<r>^</r>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inserted);
        view.setString(QStringLiteral("<r></r>"));
        const QString text = QString::fromUtf8(c.inserted);
        view.changeTextInRangeReplacementString(Range{3, 0}, text);
        view.setSelectedRange(Range{3, quint64(text.size())});
        const Range range = view.selectionRangeForInsertedStringRangeSelectElementName(
            Range{3, quint64(text.size())}, c.selectElementName);
        ASSERT_NE(range.location, platform::NotFound);
        if (QString::fromUtf8(c.selected) == QStringLiteral("|"))
            EXPECT_EQ(range, (Range{3 + quint64(text.size()), 0}));
        else
            EXPECT_EQ(view.string().mid(qsizetype(range.location), qsizetype(range.length)),
                      QString::fromUtf8(c.selected));
    }
    EXPECT_EQ(QVTextView::rangeOfExpressionInString(QStringLiteral("("), QStringLiteral("a")).location,
              platform::NotFound);
}

}  // namespace
