// The window's indent and wrap settings: inference from the text, the pop-up's items and
// what choosing them does to the text.
#include "WindowTestSupport.h"

#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using WindowTest::WindowFixture;

namespace {

// Opens document windows on short XML texts and checks the indent size, soft tabs and wrapping
// that the text view ends up with. SetUp stores a size of 5 with soft tabs in the preferences
// before a window opens, so a 5 in a result means that the text decided nothing. The tests then
// find menu items by title, trigger them as a user would, and compare both the checked items and
// the resulting text. The last test uses the same fixture for input-method composition and the
// markup timer.
class IndentSettingsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A size no inference gives, so that "unchanged" shows.
        preferences->setIndentSize(5);
        preferences->setUseSoftTabs(true);
    }
    // Walks the menu anew on each call, because choosing a size can add items. It returns null for
    // a title that is not there, and the tests trigger the result directly, so a renamed menu item
    // must be renamed here too.
    QAction* item(QVDocumentWindowController& controller, const QString& title)
    {
        for (QAction* action : controller.indentPopup()->menu()->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
    // Lists the menu in order without its separators and marks a checked item with a star, so one
    // list comparison covers titles, order and check marks: a checked size of 2 reads "2*".
    QStringList titles(QVDocumentWindowController& controller)
    {
        QStringList result;
        for (QAction* action : controller.indentPopup()->menu()->actions())
            if (!action->isSeparator())
                result.append(action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
        return result;
    }
};

}  // namespace

TEST_F(IndentSettingsTest, InferredFromTheFirstIndentedNode)
{
    struct Case {
        const char* name;
        QString text;
        quint64 size;
        bool softTabs;
    };
    // The expected sizes follow from depth as well as spaces: in the recursion case <b> stands two
    // levels down behind six spaces, so one level is 6 / 2 = 3. A tab clears soft tabs but gives
    // no size, so 5 stays. In the 50,000 case the attribute alone fills that span, so the indented
    // <a/> comes too late to count. The unindented comment expects 4, which sets it apart from the
    // cases that keep the stored 5.
    const Case cases[] = {
        {"four spaces", "<r>\n    <a/>\n</r>", 4, true},
        {"the first child decides", "<r>\n  <a>\n      <b/>\n  </a>\n</r>", 2, true},
        {"a tab turns soft tabs off", "<r>\n\t<a/>\n</r>", 5, false},
        {"recursion into an unindented child", "<r>\n<a>\n      <b/>\n</a>\n</r>", 3, true},
        {"a node at the top level", "<r/>\n<!-- c -->", 5, true},
        {"an unindented comment", "<r>\n<!-- c -->\n</r>", 4, true},
        {"one line", "<r><a/></r>", 5, true},
        {"only the first 50,000 characters",
         QStringLiteral("<r a='") + QString(50000, QLatin1Char('x')) + QStringLiteral("'>\n  <a/>\n</r>"), 5, true},
        {"CR LF", "<r>\r\n   <a/>\r\n</r>", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVDocumentWindowController& controller = openWindow(c.text);
        EXPECT_EQ(controller.textView()->indentSize(), c.size);
        EXPECT_EQ(controller.textView()->usesSoftTabs(), c.softTabs);
        EXPECT_EQ(controller.textView()->string(), c.text);  // inferring changes no character
    }
    // Settings of the document's own are kept, not inferred.
    controllers.push_back(std::make_unique<QVDocumentWindowController>(nullptr, false));
    controllers.back()->setFileContents(QStringLiteral("<r>\n    <a/>\n</r>"));
    // The text would infer 4 with soft tabs, so 3 with hard tabs can come from this call alone. It
    // is made before window() is first asked for.
    controllers.back()->setDocumentIndentSettings(3, false);
    controllers.back()->window();
    EXPECT_EQ(controllers.back()->textView()->indentSize(), 3u);
    EXPECT_FALSE(controllers.back()->textView()->usesSoftTabs());
}

TEST_F(IndentSettingsTest, PopupItemsAndOtherSizes)
{
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<r>\n  <a/>\n</r>"));
    EXPECT_EQ(titles(controller),
              (QStringList{"2*", "4", "5", "8", "Soft Tabs*", "Other...", "Don't Wrap Lines",
                           "Wrap Lines at Character Boundaries*", "Wrap Lines at Word Boundaries"}));
    EXPECT_EQ(controller.indentPopup()->text(), QStringLiteral("2"));

    // "Other...": 0, a negative number or no number change nothing; 3 adds an item in order.
    for (const char* entry : {"0", "-1", "x"}) {
        // Triggering the item changes no size and leaves it unchecked. The size is read when the
        // field itself is passed to qvIndentSelectionChanged as the sender.
        item(controller, QStringLiteral("Other..."))->trigger();
        EXPECT_FALSE(item(controller, QStringLiteral("Other..."))->isChecked());
        controller.tabSizeField()->setText(QString::fromLatin1(entry));
        controller.qvIndentSelectionChanged(controller.tabSizeField());
        EXPECT_EQ(controller.textView()->indentSize(), 2u);
    }
    controller.tabSizeField()->setText(QStringLiteral("3"));
    controller.qvIndentSelectionChanged(controller.tabSizeField());
    EXPECT_EQ(titles(controller).mid(0, 5), (QStringList{"2", "3*", "4", "5", "8"}));
    // Soft tabs are on here, so the new size also rewrites the text, from two spaces to three.
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r>\n   <a/>\n</r>"));

    item(controller, QStringLiteral("Wrap Lines at Word Boundaries"))->trigger();
    EXPECT_TRUE(controller.textView()->wordWrap());
    // With 3 added there are five sizes, then Soft Tabs and Other..., so the wrap items begin at
    // index 7. They exclude one another: checking one clears the last.
    EXPECT_EQ(
        titles(controller).mid(7),
        (QStringList{"Don't Wrap Lines", "Wrap Lines at Character Boundaries", "Wrap Lines at Word Boundaries*"}));
    item(controller, QStringLiteral("Don't Wrap Lines"))->trigger();
    EXPECT_FALSE(controller.textView()->lineWrap());
    EXPECT_EQ(controller.textView()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(IndentSettingsTest, ChangingTheSizeReIndentsOnlyWithSoftTabs)
{
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<r>\n\t<a/>\n</r>"));
    ASSERT_FALSE(controller.textView()->usesSoftTabs());
    item(controller, QStringLiteral("8"))->trigger();
    // The tab in the text turned soft tabs off, so the size 8 changes how wide a tab is shown but
    // no character, and the document stays unedited.
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r>\n\t<a/>\n</r>"));
    EXPECT_FALSE(controller.isDocumentEdited());
    // Soft Tabs from the pop-up always re-indents, as one undo step.
    item(controller, QStringLiteral("Soft Tabs"))->trigger();
    EXPECT_TRUE(controller.textView()->usesSoftTabs());
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r>\n        <a/>\n</r>"));
    item(controller, QStringLiteral("2"))->trigger();
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r>\n  <a/>\n</r>"));
    // One undo goes back from two spaces to eight and not to the tab, so the size change is an
    // undo step apart from the Soft Tabs one.
    controller.textView()->textViewUndoManager()->undo();
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r>\n        <a/>\n</r>"));
}

// Composing text is Qt's, never the document's: nothing is marked up until it is committed,
// and the commit is one change.
TEST_F(IndentSettingsTest, ComposingSchedulesNoMarkup)
{
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<r></r>"));
    QVTextView& view = *controller.textView();
    // The caret goes between the two tags, and pending events run before the timer is first looked
    // at, so that opening the window leaves nothing scheduled.
    view.setSelectedRange(platform::Range{3, 0});
    QCoreApplication::processEvents();
    // The timer pointer may be null, which counts as nothing scheduled.
    const auto scheduled = [&] {
        const QTimer* timer = controller.markupExchange()->markupTimer();
        return timer && timer->isActive();
    };
    ASSERT_FALSE(scheduled());
    QInputMethodEvent preedit(QStringLiteral("e"), {});
    QApplication::sendEvent(&view, &preedit);
    EXPECT_TRUE(controller.hasMarkedText());
    EXPECT_FALSE(scheduled());
    EXPECT_FALSE(controller.isDocumentEdited());
    // An event with an empty preedit string ends the composition, and its commit string is what
    // enters the document.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00E9"));
    QApplication::sendEvent(&view, &commit);
    EXPECT_FALSE(controller.hasMarkedText());
    EXPECT_TRUE(scheduled());
    EXPECT_EQ(view.string(), QStringLiteral("<r>\u00E9</r>"));
    view.textViewUndoManager()->undo();
    EXPECT_EQ(view.string(), QStringLiteral("<r></r>"));
}
