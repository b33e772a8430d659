/*
 * Undo manager that can gather several steps into one undo entry. A step announced through
 * prepareWithMultiStepInvocationTarget joins the open group or starts a new one; any other step is
 * registered on its own. undo, redo and setClean end the open group before they do their work, so
 * later steps do not join it. Two stacks of weak references keep track of the groups for undo and
 * redo, while the registered actions own them.
 */
#include "app/Editor/QVTextViewUndoManager.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/Format.h"

#include <algorithm>

QVTextViewUndoManager::QVTextViewUndoManager()
{
    setGroupsByEvent(false);
}

QVTextViewUndoManager& QVTextViewUndoManager::prepareWithMultiStepInvocationTarget(const void* target)
{
    m_preparedForMultiStepUndo = true;
    m_currentTarget = target;
    return *this;
}

void QVTextViewUndoManager::forwardInvocation(Action step)
{
    if (!m_preparedForMultiStepUndo) {
        registerUndo(std::move(step));
        return;
    }
    // The announcement counts for one step only, so each further step of a group must be prepared
    // again.
    m_preparedForMultiStepUndo = false;
    recordStep(std::move(step));
}

void QVTextViewUndoManager::recordStep(Action step)
{
    if (!isUndoRegistrationEnabled() || !step)
        return;
    if (m_currentMultiStepInvocations) {
        m_currentMultiStepInvocations->addInvocation(std::move(step));
        return;
    }
    auto group = std::make_shared<QVMultiStepInvocations>();
    group->addInvocation(std::move(step));
    // A plain pointer without ownership: the group lives as long as the action registered below.
    m_currentMultiStepInvocations = group.get();
    beginUndoGrouping();
    // Registered once, with the first step. Steps added later are replayed too, because the action
    // shares the group and does not copy it.
    registerUndo([group] { group->applyInvocations(); });
    endUndoGrouping();
    // Steps recorded during an undo are what redo will replay.
    push(isUndoing() ? m_multiStepRedoStack : m_multiStepUndoStack, group);
}

void QVTextViewUndoManager::undo()
{
    endActiveUndoGroup();
    platform::UndoManager::undo();
    moveNewest(m_multiStepUndoStack, m_multiStepRedoStack);
    // Ends the group that the undo itself has recorded, so that the next edit starts its own.
    endActiveUndoGroup();
}

void QVTextViewUndoManager::redo()
{
    endActiveUndoGroup();
    platform::UndoManager::redo();
    moveNewest(m_multiStepRedoStack, m_multiStepUndoStack);
    endActiveUndoGroup();
}

void QVTextViewUndoManager::removeAllActions()
{
    m_multiStepUndoStack.clear();
    m_multiStepRedoStack.clear();
    endActiveUndoGroup();
    platform::UndoManager::removeAllActions();
}

void QVTextViewUndoManager::removeAllActionsWithTarget(const void*)
{
    QVReportInternalError("-[QVTextViewUndoManager removeAllActionsWithTarget: has not yet been implemented!");
}

void QVTextViewUndoManager::setClean()
{
    endActiveUndoGroup();
    platform::UndoManager::setClean();
}

void QVTextViewUndoManager::moveNewest(Stack& from, Stack& to)
{
    if (from.empty())
        return;
    // If the group is already gone, its entry is dropped and nothing moves.
    const std::shared_ptr<QVMultiStepInvocations> group = from.back().lock();
    from.pop_back();
    if (group)
        push(to, group);
}

void QVTextViewUndoManager::push(Stack& stack, const std::shared_ptr<QVMultiStepInvocations>& group)
{
    // Clears out groups whose actions have been discarded, so the stack does not grow with dead
    // entries.
    std::erase_if(stack, [](const std::weak_ptr<QVMultiStepInvocations>& entry) { return entry.expired(); });
    stack.push_back(group);
}

size_t QVTextViewUndoManager::live(const Stack& stack)
{
    return size_t(std::count_if(stack.begin(), stack.end(), [](const auto& entry) { return !entry.expired(); }));
}

QString QVTextViewUndoManager::describe(const Stack& stack)
{
    QStringList groups;
    for (const auto& entry : stack) {
        if (const auto group = entry.lock())
            groups << group->description();
    }
    return QLatin1Char('(') + groups.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString QVTextViewUndoManager::description() const
{
    return platform::format("[%@/%p multiStepUndoStack: %@; multiStepRedoStack: %@]",
                            QStringLiteral("QVTextViewUndoManager"), static_cast<const void*>(this),
                            describe(m_multiStepUndoStack), describe(m_multiStepRedoStack));
}
