#include "app/Editor/QVMultiStepInvocations.h"

#include "platform/Format.h"

void QVMultiStepInvocations::applyInvocations()
{
    // A step may record new steps (the redo of what it undoes) in another group, never in
    // this one: the list does not change while it runs.
    const std::vector<Invocation> invocations = m_invocations;
    for (auto step = invocations.rbegin(); step != invocations.rend(); ++step)
        (*step)();
}

QString QVMultiStepInvocations::description() const
{
    return platform::format("[%@/%p invocations: %lu]", QStringLiteral("QVMultiStepInvocations"),
                            static_cast<const void*>(this), quint64(m_invocations.size()));
}
