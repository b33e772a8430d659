// Visiting every member of a model list in order, as the *Accept() walks of the pattern
// model do. The list must not change during the walk: a visit that adds or removes members
// is a programming error, which is reported through the internal-error route and ends the
// walk (the rest of the list is not visited). The walk holds the list and the member being
// visited, so a visit that drops them does not pull them from under it.
#pragma once

#include <cstddef>
#include <memory>

// Reports the mutation of a list walked by `operation` (an internal error; never throws).
void TRReportListMutation(const char* operation);

template <typename List, typename Visit>
void TRWalkList(const std::shared_ptr<List>& list, Visit&& visit, const char* operation)
{
    if (!list)
        return;
    const std::shared_ptr<List> held = list;
    const std::size_t count = held->size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto member = (*held)[i];
        if (member)
            visit(*member);
        if (held->size() != count) {
            TRReportListMutation(operation);
            return;
        }
    }
}
