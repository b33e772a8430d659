#include "platform/UndoManager.h"

#include "common/TestEnvironment.h"

#include <QCoreApplication>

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
