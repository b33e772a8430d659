// Keyboard movement and find/replace: moves end undo steps and flash the bracket passed,
// Home and End keep to the logical line, Backspace removes empty pairs, and replacing all
// matches is one undo step.
#include "LiveMarkupTestSupport.h"

#include "app/Editor/QVFindReplacePanel.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVFindBuffer.h"

#include <QTextBlock>
#include <QTextLayout>

using platform::Range;
using QuorvelTest::setWithCaret;
using QuorvelTest::withCaret;

namespace {

// Records what a replace-all asks of the window.
class ProgressController : public QVTextViewWindowController {
public:
    void setCursorLocationForIndexLineColumn(quint64, quint64, quint64) override {}
    void setSelectedNode(const QVXMLRef<QVXMLNode>&) override {}
    void setSynchronousActivityLabel(const QString& label) override { calls << QStringLiteral("label ") + label; }
    void synchronousActivityDidProgressToStageOf(double stage, double stages) override
    {
        calls << QStringLiteral("progress %1/%2").arg(stage).arg(stages);
    }
    void disableAutomaticMarkup() override { calls << QStringLiteral("markup off"); }
    void enableAutomaticMarkup(bool now) override { calls << QStringLiteral("markup on %1").arg(now); }
    QStringList calls;
};

class MovementTest : public QuorvelTest::EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        QVBeep::setRinger([] {});
        QVBeep::resetCount();
    }
    void TearDown() override { QVBeep::setRinger(nullptr); }
    void show(const QString& text)
    {
        view = std::make_unique<QVTextView>();
        view->resize(300, 200);
        view->setQVDocumentWindowController(&controller);
        setWithCaret(*view, text);
    }
    size_t undoSteps() { return view->textViewUndoManager()->undoGroupCount(); }
    ProgressController controller;
    std::unique_ptr<QVTextView> view;
};

}  // namespace

// Typing, an arrow key and typing again are two undo steps; the move passes no bracket here.
TEST_F(MovementTest, MovesEndUndoStepsAndFlashTheBracketPassed)
{
    show(QStringLiteral("<a>|</a>"));
    QTest::keyClicks(view.get(), QStringLiteral("xy"));
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClicks(view.get(), QStringLiteral("z"));
    EXPECT_EQ(withCaret(*view), QStringLiteral("<a>xz|y</a>"));
    EXPECT_EQ(undoSteps(), 2u);
    view->textViewUndoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("<a>xy</a>"));

    // Left onto a ">" flashes the "<" of its tag; Right over a "(" flashes its ")" (the
    // partner first, then the bracket passed).
    struct Case {
        const char* text;
        Qt::Key key;
        std::vector<Range> flashed;
    };
    const Case cases[] = {
        {"<a>|x</a>", Qt::Key_Left, {Range{0, 1}, Range{2, 1}}},
        {"f|(a[1])", Qt::Key_Right, {Range{6, 1}, Range{1, 1}}},
        {"f(a[1]|)", Qt::Key_Right, {Range{1, 1}, Range{6, 1}}},
        {"f(a[|1])", Qt::Key_Left, {Range{5, 1}, Range{3, 1}}},
        {"ab|c", Qt::Key_Left, {}},
        {"|(x)", Qt::Key_Left, {}},  // no move, no flash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        show(QString::fromUtf8(c.text));
        QTest::keyClick(view.get(), c.key);
        EXPECT_EQ(view->flashedRanges(), c.flashed);
    }
}

// Home and End go to the ends of the logical line even when it wraps; with Shift they select.
TEST_F(MovementTest, HomeAndEndKeepToTheLogicalLine)
{
    const QString line = QStringLiteral("word ").repeated(60);
    show(QStringLiteral("<a>\n") + line + QStringLiteral("|\n</a>"));
    view->show();
    QCoreApplication::processEvents();
    ASSERT_GT(view->document()->findBlockByNumber(1).layout()->lineCount(), 2);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(view->selectedRange(), (Range{4, 0}));
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedRange(), (Range{4, quint64(line.size())}));
    view->setSelectedRange(Range{10, 0});
    view->selectLine();
    EXPECT_EQ(view->selectedRange(), (Range{4, quint64(line.size()) + 1}));
}

// Backspace inside an empty pair removes both characters in one undo step; elsewhere one.
// Deleting joins the typing before it.
TEST_F(MovementTest, BackspaceRemovesEmptyPairs)
{
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"<|>", "|"},          {"a<|>b", "a|b"},   {"<a|>", "<|>"},  {"x=\"|\"", "x=|"},
        {"f(|)", "f|"},        {"[|]", "|"},       {"{|}", "|"},     {"'|'", "|"},
        {"(|x)", "|x)"},       {"|()", "|()"},     {"()|", "(|"},    {"a\r\n|b", "a|b"},
        {"\U0001F600|x", "|x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        show(QString::fromUtf8(c.before));
        const QString text = view->string();
        view->breakUndoCoalescing();
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        EXPECT_EQ(withCaret(*view), QString::fromUtf8(c.after));
        view->textViewUndoManager()->undo();
        EXPECT_EQ(view->string(), text);
    }
    show(QStringLiteral("<a>|</a>"));
    QTest::keyClicks(view.get(), QStringLiteral("(x"));
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Backspace);  // "(" and its automatic ")"
    EXPECT_EQ(withCaret(*view), QStringLiteral("<a>|</a>"));
    EXPECT_EQ(undoSteps(), 3u);  // the typing, then each Backspace: it ends the open group
}

// Replace All is one change and one undo step, made with automatic markup off and a
// "Replacing..." progress; regular expressions are ICU's, with groups in the replacement.
TEST_F(MovementTest, ReplaceAllIsOneUndoStep)
{
    show(QStringLiteral("|<a>cat</a><b>Cat</b><c>category</c>\r\n<d>cat</d>"));
    QVFindReplacePanel* panel = view->findPanel();
    panel->setFindString(QStringLiteral("cat"));
    panel->setReplaceString(QStringLiteral("dog"));
    view->performFindPanelAction(QVFindReplacePanel::ReplaceAll);
    EXPECT_EQ(view->string(), QStringLiteral("<a>dog</a><b>Cat</b><c>dogegory</c>\r\n<d>dog</d>"));
    EXPECT_EQ(panel->statusText(), QStringLiteral("3 replaced"));
    EXPECT_EQ(controller.calls, (QStringList{QStringLiteral("markup off"), QStringLiteral("label Replacing..."),
                                             QStringLiteral("progress -1/-1"), QStringLiteral("markup on 1"),
                                             QStringLiteral("progress 0/0")}));
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(QVFindBuffer::sharedFindBuffer().string(), QStringLiteral("cat"));
    view->textViewUndoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("<a>cat</a><b>Cat</b><c>category</c>\r\n<d>cat</d>"));

    panel->setOptions({true, true});
    panel->setFindString(QStringLiteral("<(\\w)>c(a)t"));
    panel->setReplaceString(QStringLiteral("<$1>$2\\$"));
    view->performFindPanelAction(QVFindReplacePanel::ReplaceAll);
    EXPECT_EQ(view->string(), QStringLiteral("<a>a$</a><b>a$</b><c>a$egory</c>\r\n<d>a$</d>"));
    view->textViewUndoManager()->undo();

    // In the selection only; a bad expression changes nothing and says why.
    view->setSelectedRange(Range{10, 14});
    panel->setOptions({true, false});
    panel->setFindString(QStringLiteral("CAT"));
    panel->setReplaceString(QStringLiteral("x"));
    view->performFindPanelAction(QVFindReplacePanel::ReplaceAllInSelection);
    EXPECT_EQ(view->string(), QStringLiteral("<a>cat</a><b>x</b><c>category</c>\r\n<d>cat</d>"));
    EXPECT_EQ(view->selectedRange(), (Range{10, 12}));
    panel->setOptions({false, true});
    panel->setFindString(QStringLiteral("(unclosed"));
    view->performFindPanelAction(QVFindReplacePanel::ReplaceAll);
    EXPECT_TRUE(panel->statusText().startsWith(QStringLiteral("Invalid regular expression")));
    EXPECT_EQ(view->string(), QStringLiteral("<a>cat</a><b>x</b><c>category</c>\r\n<d>cat</d>"));
    EXPECT_EQ(QVBeep::count(), 1u);
}

// Next and Previous select matches and wrap around; Replace changes only a selected match.
TEST_F(MovementTest, FindNextPreviousAndReplace)
{
    show(QStringLiteral("a1 b2 a3 |b4"));
    QVFindReplacePanel* panel = view->findPanel();
    panel->setOptions({false, true});
    panel->setFindString(QStringLiteral("a\\d"));
    panel->setReplaceString(QStringLiteral("[$0]"));
    view->performFindPanelAction(QVFindReplacePanel::NextMatch);  // wraps to the start
    EXPECT_EQ(view->selectedRange(), (Range{0, 2}));
    view->performFindPanelAction(QVFindReplacePanel::NextMatch);
    EXPECT_EQ(view->selectedRange(), (Range{6, 2}));
    view->performFindPanelAction(QVFindReplacePanel::PreviousMatch);
    EXPECT_EQ(view->selectedRange(), (Range{0, 2}));
    view->performFindPanelAction(QVFindReplacePanel::ReplaceAndFind);
    EXPECT_EQ(view->string(), QStringLiteral("[a1] b2 a3 b4"));
    EXPECT_EQ(view->selectedRange(), (Range{8, 2}));
    view->setSelectedRange(Range{5, 2});  // "b2" is no match
    view->performFindPanelAction(QVFindReplacePanel::Replace);
    EXPECT_EQ(view->string(), QStringLiteral("[a1] b2 a3 b4"));
    EXPECT_EQ(QVBeep::count(), 1u);
    panel->setWrapsAround(false);
    view->setSelectedRange(Range{10, 0});
    view->performFindPanelAction(QVFindReplacePanel::NextMatch);
    EXPECT_EQ(panel->statusText(), QStringLiteral("Not found"));
    // "Use Selection for Find" fills the shared find buffer.
    view->setSelectedRange(Range{5, 2});
    view->performFindPanelAction(QVFindReplacePanel::SetFindString);
    EXPECT_EQ(QVFindBuffer::sharedFindBuffer().string(), QStringLiteral("b2"));
    EXPECT_EQ(panel->findString(), QStringLiteral("b2"));
}
