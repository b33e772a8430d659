// The stand-in for the platform's undo manager: a stack of undo groups and a stack of redo
// groups, each group a list of actions that reverse the changes registered in it.
//
// - registerUndo adds an action to the open group. With groupsByEvent (the default), a
//   registration outside any group opens one that closes when control returns to the event
//   loop, so everything one event changes undoes as one step.
// - undo runs the newest undo group's actions, last registered first; what they register
//   while undoing forms the matching redo group. redo is the mirror image. A registration
//   outside undo and redo clears the redo stack.
// - beginUndoGrouping/endUndoGrouping nest; only the outermost pair makes a group.
// - The clean state marks one point of the history (the text as saved): isClean() holds
//   whenever undo and redo have brought the history back to it. Every group carries the
//   state it leads to; a group recorded while undoing or redoing leads to the state of the
//   group being replayed, a new group to a state of its own. A point dropped with the redo
//   stack can never be reached again.
//
// Threads: the main thread (groups close through its event loop).
#pragma once

#include <QObject>

#include <functional>
#include <limits>
#include <vector>

namespace platform {

class UndoManager {
public:
    using Action = std::function<void()>;

    UndoManager() = default;
    virtual ~UndoManager() = default;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void registerUndo(Action action);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    virtual void undo();
    virtual void redo();
    bool canUndo() const { return !m_undoStack.empty(); }
    bool canRedo() const { return !m_redoStack.empty(); }
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }
    size_t undoGroupCount() const { return m_undoStack.size(); }
    size_t redoGroupCount() const { return m_redoStack.size(); }

    // Registrations are dropped while disabled (calls nest).
    void disableUndoRegistration() { ++m_registrationDisabled; }
    void enableUndoRegistration()
    {
        if (m_registrationDisabled > 0)
            --m_registrationDisabled;
    }
    bool isUndoRegistrationEnabled() const { return m_registrationDisabled == 0; }

    // Empties both stacks; the history is clean afterwards only if it was clean before.
    virtual void removeAllActions();

    // The present point of the history becomes the clean one.
    virtual void setClean();
    bool isClean() const { return currentState() == m_cleanState; }
    // Called with isClean() whenever it changes (the document's "edited" flag follows it).
    void setCleanChangedHandler(std::function<void(bool clean)> handler) { m_cleanChanged = std::move(handler); }

private:
    static constexpr quint64 NoState = std::numeric_limits<quint64>::max();

    struct Group {
        std::vector<Action> actions;
        quint64 state = 0;  // the point of the history this group leads to
    };

    // Runs the newest group of `from`; what it registers goes to `to`.
    void replay(std::vector<Group>& from, bool& flag);
    void closeEventGroup();
    quint64 currentState() const { return m_undoStack.empty() ? 0 : m_undoStack.back().state; }
    void noteCleanState();

    std::vector<Group> m_undoStack;  // newest last
    std::vector<Group> m_redoStack;  // newest last
    Group m_openGroup;
    int m_groupingLevel = 0;
    bool m_groupsByEvent = true;
    bool m_eventGroupOpen = false;  // the open group was opened by a registration
    bool m_undoing = false;
    bool m_redoing = false;
    int m_registrationDisabled = 0;
    quint64 m_replayedState = 0;  // the state of the group being undone or redone
    quint64 m_nextState = 0;
    quint64 m_cleanState = 0;     // 0: the empty history; NoState: a point out of reach
    bool m_wasClean = true;
    std::function<void(bool)> m_cleanChanged;
    QObject m_context;  // scopes the event-loop call that closes an event group
};

}  // namespace platform
