// One undo group of a text view: the steps recorded between two breaks, each the closure
// that reverses one change. Undoing the group runs them last recorded first, so that every
// step finds the text as it was just after the change it reverses.
//
// Threads: the main thread.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QVMultiStepInvocations {
public:
    using Invocation = std::function<void()>;

    void addInvocation(Invocation invocation) { m_invocations.push_back(std::move(invocation)); }
    // Runs every step, last recorded first.
    void applyInvocations();
    size_t count() const { return m_invocations.size(); }
    // "[QVMultiStepInvocations/0x... invocations: n]"
    QString description() const;

private:
    std::vector<Invocation> m_invocations;
};
