/*
 * Collects undo actions into groups and files each finished group on the undo or the redo stack.
 * endUndoGrouping numbers a group and picks its stack from the flags that replay sets. Undo and
 * redo share replay, which runs one group inside a new grouping, so what its actions register
 * becomes the opposite step.
 */
#include "platform/UndoManager.h"

#include <QTimer>

namespace platform {

void UndoManager::registerUndo(Action action)
{
    if (!isUndoRegistrationEnabled() || !action)
        return;
    if (m_groupingLevel == 0) {
        if (!m_groupsByEvent) {
            // Outside any group: the action is a group of its own.
            beginUndoGrouping();
            m_openGroup.actions.push_back(std::move(action));
            endUndoGrouping();
            return;
        }
        beginUndoGrouping();
        m_eventGroupOpen = true;
        QTimer::singleShot(0, &m_context, [this] { closeEventGroup(); });
    }
    m_openGroup.actions.push_back(std::move(action));
}

void UndoManager::closeEventGroup()
{
    if (m_eventGroupOpen && m_groupingLevel == 1)
        endUndoGrouping();
    m_eventGroupOpen = false;
}

void UndoManager::beginUndoGrouping()
{
    ++m_groupingLevel;
}

void UndoManager::endUndoGrouping()
{
    if (m_groupingLevel == 0 || --m_groupingLevel > 0)
        return;
    m_eventGroupOpen = false;
    if (m_openGroup.actions.empty())
        return;
    // With edits numbered 1 and 2, undoing 2 leaves state 1 current and files the redo group as 2;
    // redoing it restores 2, so a clean mark set there holds again.
    m_openGroup.state = m_undoing || m_redoing ? m_replayedState : ++m_nextState;
    if (m_undoing) {
        m_redoStack.push_back(std::move(m_openGroup));
    } else {
        if (!m_redoing)
            m_redoStack.clear();
        m_undoStack.push_back(std::move(m_openGroup));
    }
    m_openGroup = Group();
    noteCleanState();
}

void UndoManager::replay(std::vector<Group>& from, bool& flag)
{
    closeEventGroup();
    if (from.empty() || m_groupingLevel > 0)
        return;
    Group group = std::move(from.back());
    from.pop_back();
    flag = true;
    m_replayedState = group.state;
    // Holds the level above 0, so registrations open no event group. The flag must stay set
    // through endUndoGrouping, which reads it to choose the stack.
    beginUndoGrouping();
    for (auto action = group.actions.rbegin(); action != group.actions.rend(); ++action)
        (*action)();
    endUndoGrouping();
    flag = false;
    // Needed when the actions registered nothing, since endUndoGrouping then returns before its
    // own check.
    noteCleanState();
}

void UndoManager::undo()
{
    replay(m_undoStack, m_undoing);
}

void UndoManager::redo()
{
    replay(m_redoStack, m_redoing);
}

void UndoManager::removeAllActions()
{
    const bool clean = isClean();
    m_undoStack.clear();
    m_redoStack.clear();
    m_openGroup = Group();
    m_groupingLevel = 0;
    m_eventGroupOpen = false;
    // An empty undo stack has state 0, so a clean history stays clean.
    m_cleanState = clean ? 0 : NoState;
    noteCleanState();
}

void UndoManager::setClean()
{
    m_cleanState = currentState();
    noteCleanState();
}

void UndoManager::noteCleanState()
{
    const bool clean = isClean();
    if (clean == m_wasClean)
        return;
    m_wasClean = clean;
    if (m_cleanChanged)
        m_cleanChanged(clean);
}

}  // namespace platform
