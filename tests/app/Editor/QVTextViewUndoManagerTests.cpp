#include "app/Editor/QVTextViewUndoManager.h"

#include <gtest/gtest.h>

namespace {

// A list whose every append registers its removal as a step, as the text view's changes do.
struct Log {
    QVTextViewUndoManager& undo;
    QString text;
    void append(QChar c)
    {
        text += c;
        undo.prepareWithMultiStepInvocationTarget(this).forwardInvocation([this] { removeLast(); });
    }
    void removeLast()
    {
        const QChar c = text.back();
        text.chop(1);
        undo.prepareWithMultiStepInvocationTarget(this).forwardInvocation([this, c] { append(c); });
    }
};

}  // namespace

TEST(QVTextViewUndoManager, StepsBetweenBreaksUndoAsOneActionInReverse)
{
    QVTextViewUndoManager undo;
    Log log{undo};
    log.append(u'a');
    log.append(u'b');
    log.append(u'c');  // last first: c, b, a come off in that order
    EXPECT_EQ(undo.undoGroupCount(), 1u);
    undo.undo();
    EXPECT_EQ(log.text, QString());
    EXPECT_EQ(undo.redoGroupCount(), 1u);
    undo.redo();  // one action again
    EXPECT_EQ(log.text, QStringLiteral("abc"));
    EXPECT_FALSE(undo.canRedo());

    log.append(u'd');  // joins no group: redo closed it
    log.append(u'e');
    undo.endActiveUndoGroup();
    log.append(u'f');
    EXPECT_EQ(undo.undoGroupCount(), 3u);
    undo.undo();
    EXPECT_EQ(log.text, QStringLiteral("abcde"));
    undo.undo();
    EXPECT_EQ(log.text, QStringLiteral("abc"));
    EXPECT_EQ(undo.multiStepRedoCount(), 2u);
    EXPECT_TRUE(undo.description().startsWith(QStringLiteral("[QVTextViewUndoManager/0x")));
    EXPECT_TRUE(undo.description().contains(QStringLiteral("multiStepRedoStack: ([QVMultiStepInvocations/0x")));
}

TEST(QVTextViewUndoManager, UnpreparedActionsAndEmptyStacks)
{
    QVTextViewUndoManager undo;
    int value = 0;
    undo.forwardInvocation([&] { value = 1; });  // not prepared: a plain action, no group
    EXPECT_EQ(undo.undoGroupCount(), 1u);
    EXPECT_EQ(undo.multiStepUndoCount(), 0u);
    undo.undo();  // the multi-step stack is empty: the plain action runs all the same
    EXPECT_EQ(value, 1);
    undo.undo();  // nothing at all to undo
    EXPECT_FALSE(undo.canUndo());

    Log log{undo};
    log.append(u'x');
    undo.removeAllActions();
    log.append(u'y');  // the group closed: a new one
    EXPECT_EQ(undo.undoGroupCount(), 1u);
    undo.undo();
    EXPECT_EQ(log.text, QStringLiteral("x"));

    // The saved point ends the group, so typing after a save undoes back to it.
    log.append(u'1');
    undo.setClean();
    log.append(u'2');
    EXPECT_FALSE(undo.isClean());
    undo.undo();
    EXPECT_EQ(log.text, QStringLiteral("x1"));
    EXPECT_TRUE(undo.isClean());
}
