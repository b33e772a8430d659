#include "app/Editor/QVTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

using platform::Range;

namespace {

struct Editor {
    explicit Editor(const QString& text) : view(nullptr, text) { view.resize(400, 300); }
    void type(const QString& keys) { QTest::keyClicks(&view, keys); }
    void undo() { QTest::keySequence(&view, QKeySequence::Undo); }
    void redo() { QTest::keySequence(&view, QKeySequence::Redo); }
    QVTextViewUndoManager& manager() { return *view.textViewUndoManager(); }
    QVTextView view;
};

}  // namespace

// Typing joins one undo step until the caret is moved, Backspace is pressed or a command breaks it;
// undoing and redoing never depend on the event loop.
TEST(QVTextViewUndo, StepsAreGroupedByBreaks)
{
    Editor e(QStringLiteral("<a>\r\n</a>"));
    e.view.setSelectedRange(Range{5, 0});
    e.type(QStringLiteral("abc"));
    QTest::keyClick(&e.view, Qt::Key_Backspace);
    QTest::keyClick(&e.view, Qt::Key_Left);  // a caret move ends the step
    e.type(QStringLiteral("X"));
    EXPECT_EQ(e.view.string(), QStringLiteral("<a>\r\naXb</a>"));
    EXPECT_EQ(e.manager().undoGroupCount(), 3u);  // Backspace ends the open group, as a move does
    e.undo();
    EXPECT_EQ(e.view.string(), QStringLiteral("<a>\r\nab</a>"));
    EXPECT_EQ(e.view.selectedRange(), (Range{6, 0}));
    e.undo();
    EXPECT_EQ(e.view.string(), QStringLiteral("<a>\r\nabc</a>"));
    e.undo();
    EXPECT_EQ(e.view.string(), QStringLiteral("<a>\r\n</a>"));
    EXPECT_EQ(e.view.selectedRange(), (Range{5, 0}));
    e.redo();  // the whole first step, as one action
    EXPECT_EQ(e.view.string(), QStringLiteral("<a>\r\nabc</a>"));
    EXPECT_EQ(e.manager().redoGroupCount(), 2u);
    e.redo();
    EXPECT_EQ(e.view.string(), QStringLiteral("<a>\r\nab</a>"));
    e.redo();
    EXPECT_EQ(e.view.string(), QStringLiteral("<a>\r\naXb</a>"));
    EXPECT_FALSE(e.manager().canRedo());

    // Shift alone does not break a word typed with capitals; a click does.
    Editor f(QStringLiteral("<a/>"));
    f.view.setSelectedRange(Range{0, 0});
    QTest::keyClick(&f.view, Qt::Key_Shift);
    f.type(QStringLiteral("Ab"));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    f.view.setSelectedRange(Range{0, 0});
    f.type(QStringLiteral("C"));
    EXPECT_EQ(f.manager().undoGroupCount(), 2u);
}

// A paste is an undo step of its own, and a replaced selection comes back selected.
TEST(QVTextViewUndo, ReplacementsRestoreTextAndSelection)
{
    Editor e(QStringLiteral("0123456789abcdef"));
    e.view.setSelectedRange(Range{10, 3});
    ASSERT_TRUE(e.view.changeTextInRangeReplacementString(Range{10, 3}, QStringLiteral("WXYZ")));
    e.undo();
    EXPECT_EQ(e.view.string(), QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(e.view.selectedRange(), (Range{10, 3}));

    e.view.setSelectedRange(Range{2, 0});
    e.type(QStringLiteral("t"));
    QApplication::clipboard()->setText(QStringLiteral("p\r\nq"));
    e.view.setSelectedRange(Range{4, 2});
    QTest::keySequence(&e.view, QKeySequence::Paste);
    e.type(QStringLiteral("u"));
    EXPECT_EQ(e.view.string(), QStringLiteral("01t2p\r\nqu56789abcdef"));
    e.undo();  // the typing after the paste
    EXPECT_EQ(e.view.string(), QStringLiteral("01t2p\r\nq56789abcdef"));
    e.undo();  // the paste, with the selection it replaced
    EXPECT_EQ(e.view.string(), QStringLiteral("01t2345678 9abcdef").remove(u' '));
    EXPECT_EQ(e.view.selectedRange(), (Range{4, 2}));
    e.undo();
    EXPECT_EQ(e.view.string(), QStringLiteral("0123456789abcdef"));
    EXPECT_FALSE(e.manager().canUndo());
}

// Several ranges in one change: undone first range first, each restored where it was.
TEST(QVTextViewUndo, ChangesOfSeveralRanges)
{
    Editor e(QStringLiteral("a\r\nbb\r\nccc"));
    e.view.setSelectedRange(Range{1, 0});
    ASSERT_TRUE(e.view.changeTextInRangesReplacementStrings({Range{7, 3}, Range{0, 1}, Range{3, 2}},
                                                            {QStringLiteral("Z"), QStringLiteral("XX"), QString()}));
    EXPECT_EQ(e.view.string(), QStringLiteral("XX\r\n\r\nZ"));
    e.undo();
    EXPECT_EQ(e.view.string(), QStringLiteral("a\r\nbb\r\nccc"));
    EXPECT_EQ(e.view.selectedRange(), (Range{1, 0}));
    e.redo();
    EXPECT_EQ(e.view.string(), QStringLiteral("XX\r\n\r\nZ"));
}

// A companion change registered without an undo of its own (the engine makes it again when
// the user's change is undone) records its shift, and the user's undo step lands where its
// text now is.
TEST(QVTextViewUndo, CompanionShiftsMoveLaterUndoSteps)
{
    Editor e(QStringLiteral("<ab>0123456789</ab>"));
    e.view.setSelectedRange(Range{14, 0});
    e.type(QStringLiteral("!"));  // the user's change, at 14
    ASSERT_TRUE(e.view.changeTextInRangeReplacementStringRegisterUndoAction(Range{1, 2}, QStringLiteral("abc"), false));
    EXPECT_EQ(e.view.string(), QStringLiteral("<abc>0123456789!</ab>"));
    e.undo();
    // The companion stays (its undo only recorded +1 at 1); the user's "!" went from 15.
    EXPECT_EQ(e.view.string(), QStringLiteral("<abc>0123456789</ab>"));
    EXPECT_EQ(e.view.adjustedRangeForRange(QVMakeRange(14, 1)).location, 14u);  // the log is cleared

    // The decided form of a companion (a partner tag renamed by the edit engine): one more
    // step of the user's group, undone and redone with it.
    Editor f(QStringLiteral("<ab>x</ab>"));
    f.view.setSelectedRange(Range{3, 0});
    f.type(QStringLiteral("c"));
    ASSERT_TRUE(f.view.changeTextInRangeReplacementString(Range{8, 2}, QStringLiteral("abc")));
    EXPECT_EQ(f.view.string(), QStringLiteral("<abc>x</abc>"));
    f.undo();
    EXPECT_EQ(f.view.string(), QStringLiteral("<ab>x</ab>"));
    EXPECT_EQ(f.view.selectedRange(), (Range{3, 0}));
    f.redo();
    EXPECT_EQ(f.view.string(), QStringLiteral("<abc>x</abc>"));
    EXPECT_FALSE(f.manager().canRedo());
}

TEST(QVTextViewUndo, RefusedChangesAndTheEditedFlag)
{
    Editor e(QStringLiteral("a\rb"));
    bool edited = false;
    e.manager().setCleanChangedHandler([&](bool clean) { edited = !clean; });
    e.view.setSelectedRange(Range{2, 0});
    e.type(QStringLiteral("x"));
    EXPECT_TRUE(edited);
    e.manager().setClean();  // saved
    EXPECT_FALSE(edited);
    e.type(QStringLiteral("y"));
    EXPECT_TRUE(edited);
    e.undo();
    EXPECT_FALSE(edited);
    EXPECT_EQ(e.view.string(), QStringLiteral("a\rxb"));
    // A refused change registers nothing.
    e.view.setReadOnly(true);
    const size_t groups = e.manager().undoGroupCount();
    EXPECT_FALSE(e.view.changeTextInRangeReplacementString(Range{0, 1}, QStringLiteral("z")));
    EXPECT_FALSE(e.view.shouldChangeTextInRangeReplacementString(Range{0, 1}, QStringLiteral("z")));
    EXPECT_EQ(e.manager().undoGroupCount(), groups);
    EXPECT_EQ(e.manager().redoGroupCount(), 1u);
}
