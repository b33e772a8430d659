// The undo manager of a text view (and of its document): everything recorded between two
// breaks undoes as one action.
//
// A change registers its reversal as steps: prepareWithMultiStepInvocationTarget(target)
// followed by forwardInvocation(step). The first step after a break opens a group
// (QVMultiStepInvocations) and registers one action on the base manager that replays the
// group; later steps join the open group until endActiveUndoGroup, undo, redo or
// removeAllActions closes it. Undoing replays the group last step first; the steps that the
// replay records (the redo of each step) open a group of their own, which becomes the redo
// action, so a redo is again one action.
//
// The base manager's event grouping is off: only breaks end a group. Its clean state is what
// the document's "edited" flag follows; marking the present point clean also closes the open
// group, so that what is typed after a save never joins the saved group.
//
// A partner tag renamed by the edit engine is registered like any change, so it is one more
// step of the user's group; the engine asks isUndoing()/isRedoing() and does not rename it
// again while a group is replayed.
//
// A forwardInvocation without a preceding prepare is a plain action of the base manager,
// outside any group.
//
// The base manager's actions own the groups; the two stacks below only follow them (an
// entry whose group the base manager has dropped is pruned), for the description and the
// tests.
//
// Threads: the main thread.
#pragma once

#include "app/Editor/QVMultiStepInvocations.h"
#include "platform/UndoManager.h"

#include <memory>
#include <vector>

class QVTextViewUndoManager : public platform::UndoManager {
public:
    QVTextViewUndoManager();

    // The next forwardInvocation is a step of `target` (not owned, not dereferenced).
    QVTextViewUndoManager& prepareWithMultiStepInvocationTarget(const void* target);
    void forwardInvocation(Action step);
    // The next step opens a new group.
    void endActiveUndoGroup() { m_currentMultiStepInvocations = nullptr; }
    bool hasOpenGroup() const { return m_currentMultiStepInvocations != nullptr; }

    void undo() override;
    void redo() override;
    void removeAllActions() override;
    // Not supported: steps are closures without a target. Reported as an internal error.
    void removeAllActionsWithTarget(const void* target);
    void setClean() override;

    // Groups still reachable through undo and through redo.
    size_t multiStepUndoCount() const { return live(m_multiStepUndoStack); }
    size_t multiStepRedoCount() const { return live(m_multiStepRedoStack); }
    QString description() const;

private:
    using Stack = std::vector<std::weak_ptr<QVMultiStepInvocations>>;

    void recordStep(Action step);
    static void moveNewest(Stack& from, Stack& to);
    static void push(Stack& stack, const std::shared_ptr<QVMultiStepInvocations>& group);
    static size_t live(const Stack& stack);
    static QString describe(const Stack& stack);

    Stack m_multiStepUndoStack;  // groups recorded while not undoing, newest last
    Stack m_multiStepRedoStack;  // groups recorded while undoing, newest last
    bool m_preparedForMultiStepUndo = false;
    const void* m_currentTarget = nullptr;                           // not owned
    QVMultiStepInvocations* m_currentMultiStepInvocations = nullptr;  // owned by a base action
};
