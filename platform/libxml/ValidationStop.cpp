/*
 * Keeps a per-thread stack of stop predicates, linked through the scope objects themselves, so
 * scopes must end in reverse order of opening.
 */
#include "platform/libxml/ValidationStop.h"

namespace platform::libxml {

namespace {

thread_local ValidationStop* innermost = nullptr;

}  // namespace

ValidationStop::ValidationStop(std::function<bool()> shouldStop)
    : m_shouldStop(std::move(shouldStop)), m_outer(innermost)
{
    innermost = this;
}

ValidationStop::~ValidationStop()
{
    innermost = m_outer;
}

bool ValidationStop::requested()
{
    // An empty predicate counts as no request.
    return innermost && innermost->m_shouldStop && innermost->m_shouldStop();
}

}  // namespace platform::libxml
