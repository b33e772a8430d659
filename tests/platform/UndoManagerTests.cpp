#include "platform/UndoManager.h"

#include "common/TestEnvironment.h"

#include <QCoreApplication>

#include <vector>

#include <gtest/gtest.h>

using platform::UndoManager;

namespace {

// A value whose every change registers its own reversal, as text views do.
struct Counter {
    UndoManager& undo;
    int value = 0;
    void set(int v)
    {
        const int old = value;
        undo.registerUndo([this, old] { set(old); });
        value = v;
    }
};

}  // namespace

TEST(UndoManager, GroupsUndoAndRedoAsOneStep)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Counter counter{undo};
    undo.beginUndoGrouping();
    counter.set(1);
    counter.set(2);
    undo.endUndoGrouping();
    counter.set(3);
    ASSERT_EQ(undo.undoGroupCount(), 2u);
    undo.undo();
    EXPECT_EQ(counter.value, 2);
    undo.undo();
    EXPECT_EQ(counter.value, 0);  // both steps of the group, last first
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(counter.value, 2);
    EXPECT_EQ(undo.redoGroupCount(), 1u);
    // A new change forgets what could be redone.
    counter.set(9);
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, GroupsByEvent)
{
    UndoManager undo;
    Counter counter{undo};
    counter.set(1);
    counter.set(2);
    QCoreApplication::processEvents();
    counter.set(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.undoGroupCount(), 2u);
    undo.undo();
    EXPECT_EQ(counter.value, 2);
    undo.undo();
    EXPECT_EQ(counter.value, 0);
}

TEST(UndoManager, NothingIsRecordedWhileDisabled)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Counter counter{undo};
    undo.disableUndoRegistration();
    counter.set(1);
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.canUndo());
    counter.set(2);
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
}

// The clean point follows the history through undo and redo, and is lost with a redo stack
// that a new change drops.
TEST(UndoManager, CleanStateFollowsTheHistory)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    std::vector<bool> reported;
    undo.setCleanChangedHandler([&](bool clean) { reported.push_back(clean); });
    Counter counter{undo};
    EXPECT_TRUE(undo.isClean());
    counter.set(1);
    counter.set(2);
    undo.setClean();  // saved at 2
    EXPECT_TRUE(undo.isClean());
    undo.undo();
    EXPECT_FALSE(undo.isClean());
    undo.redo();
    EXPECT_TRUE(undo.isClean());  // the redo's new group leads back to the saved point
    undo.undo();
    undo.undo();
    undo.redo();
    undo.redo();
    EXPECT_TRUE(undo.isClean());
    counter.set(3);
    undo.undo();
    EXPECT_TRUE(undo.isClean());
    EXPECT_EQ(reported, (std::vector<bool>{false, true, false, true, false, true, false, true}));

    undo.undo();
    counter.set(7);  // the saved point was on the redo stack: out of reach now
    undo.undo();
    EXPECT_FALSE(undo.isClean());
    undo.removeAllActions();
    EXPECT_FALSE(undo.isClean());
    undo.setClean();
    undo.removeAllActions();
    EXPECT_TRUE(undo.isClean());
}
