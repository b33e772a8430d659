// A stop request for the validation running on this thread. The markup thread installs one
// around a validation with a predicate that says whether a newer edit made the work stale;
// a validation that walks the tree in steps (DTDValidator) asks between steps and ends early,
// so that the newest request never waits for a stale validation to finish.
//
// Scopes nest: the innermost one on a thread answers. Without one nothing ever stops.
//
// Threads: per thread (the installed scope is thread-local); the predicate is called on the
// thread that installed it and must be cheap (an atomic read).
#pragma once

#include <functional>

namespace platform::libxml {

class ValidationStop {
public:
    explicit ValidationStop(std::function<bool()> shouldStop);
    ~ValidationStop();
    ValidationStop(const ValidationStop&) = delete;
    ValidationStop& operator=(const ValidationStop&) = delete;

    // Whether the innermost scope of this thread asks the running validation to stop.
    static bool requested();

private:
    std::function<bool()> m_shouldStop;
    ValidationStop* m_outer;
};

}  // namespace platform::libxml
