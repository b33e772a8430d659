// Indentation from the node tree: the rule by node kind for soft and hard tabs, re-indenting
// ranges as one undo step with progress, the caret's place, and texts already indented.
#include "LiveMarkupTestSupport.h"

#include "app/Editor/QVTextViewWindowController.h"

using platform::Range;
using QuorvelTest::setWithCaret;
using QuorvelTest::withCaret;

namespace {

// Records what re-indenting tells the window.
class RecordingController : public QVTextViewWindowController {
public:
    void setCursorLocationForIndexLineColumn(quint64, quint64, quint64) override {}
    void setSelectedNode(const QVXMLRef<QVXMLNode>&) override {}
    void setSynchronousActivityLabel(const QString& label) override { labels.append(label); }
    void synchronousActivityDidProgressToStageOf(double stage, double stages) override
    {
        progress.emplace_back(stage, stages);
    }
    // Both switches and the validation request go into one list, so a test can check their order
    // as well as their presence.
    void disableAutomaticMarkup() override { events.append(QStringLiteral("off")); }
    void enableAutomaticMarkup(bool now) override
    {
        events.append(now ? QStringLiteral("on now") : QStringLiteral("on"));
    }
    void scheduleDocumentValidationOrSchemaDerivation() override { events.append(QStringLiteral("validate")); }
    QStringList labels;
    QStringList events;
    std::vector<std::pair<double, double>> progress;
};

class IndentationTest : public QuorvelTest::EditorFixture {
protected:
    // Builds a new view for each text. The settings come before the text, and the markup comes
    // last because it works on the text already in the view. Without a caret mark, the caret goes
    // to the end.
    QVTextView& show(const QString& text, bool softTabs = true, quint64 size = 4)
    {
        // The markup refers to the view, so it must go before the old view is replaced. The member
        // order below gives the same sequence when the fixture is destroyed.
        live.reset();
        view = std::make_unique<QVTextView>();
        view->resize(500, 300);
        view->setIndentSize(size);
        view->setSoftTabs(softTabs);
        setWithCaret(*view, text.contains(QLatin1Char('|')) ? text : text + QLatin1Char('|'));
        live = std::make_unique<QuorvelTest::LiveMarkup>(*view);
        return *view;
    }
    std::unique_ptr<QVTextView> view;
    std::unique_ptr<QuorvelTest::LiveMarkup> live;
};

}  // namespace

TEST_F(IndentationTest, EveryLineByItsNode)
{
    struct Case {
        const char* name;
        bool softTabs;
        const char* text;
        const char* expected;
    };
    // The indent size is 4. Text inside <a> inside <r> is two levels deep and gets 8 spaces or two
    // tabs. A continued attribute lines up with the first one: 4 for the level plus 3 for "<a "
    // makes 7 spaces, or one tab and three spaces with hard tabs. The second comment line gets 4
    // plus 5 for "<!-- ", so 9. CDATA content is left alone because its spaces are part of the
    // data.
    const Case cases[] = {
        {"elements, soft", true, "<r>\n<a>\nx\n</a>\n</r>", "<r>\n    <a>\n        x\n    </a>\n</r>"},
        {"elements, hard", false, "<r>\n<a>\nx\n</a>\n</r>", "<r>\n\t<a>\n\t\tx\n\t</a>\n</r>"},
        {"over-indented lines come back", true, "<r>\n          <a/>\n  </r>", "<r>\n    <a/>\n</r>"},
        {"attribute continuation, soft", true, "<r>\n<a b='1'\nc='2'/>\n</r>",
         "<r>\n    <a b='1'\n       c='2'/>\n</r>"},
        {"attribute continuation, hard", false, "<r>\n<a b='1'\nc='2'/>\n</r>", "<r>\n\t<a b='1'\n\t   c='2'/>\n</r>"},
        {"multi-line comment", true, "<r>\n<!-- one\ntwo -->\n</r>", "<r>\n    <!-- one\n         two -->\n</r>"},
        {"CDATA lines kept", true, "<r>\n<![CDATA[a\n  b]]>\n</r>", "<r>\n    <![CDATA[a\n  b]]>\n</r>"},
        {"prolog at 0, CR LF kept", true, "<?xml version=\"1.0\"?>\r\n  <r>\r\n<a/>\r\n</r>",
         "<?xml version=\"1.0\"?>\r\n<r>\r\n    <a/>\r\n</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(QString::fromUtf8(c.text), c.softTabs).indentAll();
        EXPECT_EQ(view->string(), QString::fromUtf8(c.expected));
    }
}

TEST_F(IndentationTest, IndentingAllIsOneUndoStepWithProgressAndCorrectTextIsNoStep)
{
    const QString flat = QStringLiteral("<r>\n<a>\n<b/>\n</a>\n</r>");
    const QString indented = QStringLiteral("<r>\n    <a>\n        <b/>\n    </a>\n</r>");
    show(flat);
    RecordingController controller;
    view->setQVDocumentWindowController(&controller);
    view->indentAll();
    EXPECT_EQ(view->string(), indented);
    EXPECT_EQ(controller.labels, QStringList{QStringLiteral("Indenting...")});
    // Automatic markup is off while the lines change, then comes back with the immediate flag set,
    // and validation is requested last.
    EXPECT_EQ(controller.events, (QStringList{"off", "on now", "validate"}));
    // The first report and the last two are checked separately, so there must be three for them to
    // be distinct. How many come between is left open.
    ASSERT_GE(controller.progress.size(), 3u);
    EXPECT_EQ(controller.progress[0], (std::pair<double, double>(1, 1)));
    EXPECT_EQ(controller.progress[controller.progress.size() - 2], (std::pair<double, double>(-1, -1)));
    EXPECT_EQ(controller.progress.back(), (std::pair<double, double>(0, 0)));

    // Three lines were changed, yet a single undo must restore them all.
    view->textViewUndoManager()->undo();
    EXPECT_EQ(view->string(), flat);
    view->textViewUndoManager()->redo();
    EXPECT_EQ(view->string(), indented);

    // Already right: nothing changes, nothing to undo, automatic markup untouched.
    show(indented);
    // The controller is used again with a new view, so the events of the first run must go first.
    controller.events.clear();
    view->setQVDocumentWindowController(&controller);
    view->indentAll();
    EXPECT_EQ(view->string(), indented);
    EXPECT_FALSE(view->textViewUndoManager()->canUndo());
    EXPECT_TRUE(controller.events.isEmpty());
    // The view belongs to the fixture and outlives this local controller, so the pointer is
    // cleared before the controller is destroyed.
    view->setQVDocumentWindowController(nullptr);
}

TEST_F(IndentationTest, SelectionFollowsItsLine)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // In the second case the caret stays between the same characters: its offset goes from 8 to 10
    // as the indentation grows from 2 to 4. In the third, <a/> stays unindented because only the
    // caret's line is handled.
    const Case cases[] = {
        {"caret in the indentation goes to its end", "<r>\n |  <a/>\n</r>", "<r>\n    |<a/>\n</r>"},
        {"caret after it keeps its place", "<r>\n  <a|/>\n</r>", "<r>\n    <a|/>\n</r>"},
        {"other lines stay", "<r>\n<a/>\n  <b|/>\n</r>", "<r>\n<a/>\n    <b|/>\n</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(QString::fromUtf8(c.text)).indentCurrentSelection();
        EXPECT_EQ(withCaret(*view), QString::fromUtf8(c.expected));
    }
    // A selection over several lines keeps its start and grows by its lines' changes.
    show(QStringLiteral("<r>\n<a/>\n<b/>\n</r>"));
    // Offsets 4 to 14 cover both element lines with their line breaks and stop where </r> starts.
    // Each line gains 4 spaces, so the length grows from 10 to 18 while the start stays at 4.
    view->setSelectedRange(Range{4, 10});
    view->indentCurrentSelection();
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\n[    <a/>\n    <b/>\n]</r>"));
}

TEST_F(IndentationTest, WrapAndTabSettings)
{
    show(QStringLiteral("<r/>"));
    view->setIndentSize(2);
    // The tab stop follows the indent size, measured in spaces of the view's own font, so a hard
    // tab is as wide as one soft indent.
    EXPECT_EQ(view->tabStopDistance(), 2 * view->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // Before word wrap is turned on, a line may break inside a word. Afterwards that happens only
    // where no word boundary fits.
    EXPECT_EQ(view->wordWrapMode(), QTextOption::WrapAnywhere);
    view->setWordWrap(true);
    EXPECT_EQ(view->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setLineWrap(false);
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    view->setLineWrap(true);
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}
